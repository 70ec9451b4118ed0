#pragma once

class SnapshotRegistry;

// The repair order entry in its three states and the picking window, for the snapshot mode.
void registerOrderSnapshots(SnapshotRegistry& registry);
