#include "shell/Snapshot.h"

void registerShellSnapshots(SnapshotRegistry&) {}
