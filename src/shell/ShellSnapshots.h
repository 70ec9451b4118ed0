#pragma once

class SnapshotRegistry;

// The shell's windows (main window, splash, login, working folders, options, archive, users)
// for the snapshot mode.
void registerShellSnapshots(SnapshotRegistry& registry);
