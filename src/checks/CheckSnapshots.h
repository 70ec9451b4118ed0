#pragma once

class SnapshotRegistry;

// The checks window, run over the sample folder, for the snapshot mode.
void registerCheckSnapshots(SnapshotRegistry& registry);
