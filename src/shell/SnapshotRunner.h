#pragma once

#include <QString>

// Snapshot mode: a temporary site with the sample working folder, the main window as after an
// administrator's login, then every registered window rendered to <outputDir>/<class>.png.
// Returns the program's exit code.
int runSnapshotMode(const QString& outputDir, const QString& organisation);
