#pragma once

class SnapshotRegistry;

// The due list, the plans window, the readings window of a vehicle, the completion marked by
// hand and the part chooser of a plan, for the snapshot mode.
void registerPlanningSnapshots(SnapshotRegistry& registry);
