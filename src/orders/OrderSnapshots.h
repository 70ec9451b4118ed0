#pragma once

class SnapshotRegistry;

// The repair order entry in its three states, the picking window and the order register, for
// the snapshot mode.
void registerOrderSnapshots(SnapshotRegistry& registry);
