#pragma once

class SnapshotRegistry;

// The journal window, filled from the sample folder's journal.
void registerJournalSnapshots(SnapshotRegistry& registry);
