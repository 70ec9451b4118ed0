#pragma once

class SnapshotRegistry;

// The reference screens, and the company identity and bank screens, for the snapshot mode.
void registerReferenceSnapshots(SnapshotRegistry& registry);
void registerCompanySnapshots(SnapshotRegistry& registry);
