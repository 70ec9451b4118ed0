#include "shell/Snapshot.h"

void registerReportSnapshots(SnapshotRegistry&) {}
