#include "shell/Snapshot.h"

void registerReferenceSnapshots(SnapshotRegistry&) {}
