#pragma once

#include "core/Snapshot.h"

#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class TMenu_principale;
class QWidget;

// The session every window is shown in for a snapshot: a temporary site holding the sample
// working folder (the current directory while it lives), the main window as after an
// administrator's login, and the registry of every window that exists.
class SnapshotSession {
public:
    explicit SnapshotSession(const QString& organisation = {});
    ~SnapshotSession();
    SnapshotSession(const SnapshotSession&) = delete;
    SnapshotSession& operator=(const SnapshotSession&) = delete;

    // Empty when the session is ready; otherwise why the sample site could not be made.
    const QString& problem() const { return problem_; }
    TMenu_principale& mainWindow() const { return *main_; }
    const SnapshotRegistry& registry() const { return registry_; }

    // Creates the entry's window, shows it (at `size` when it is valid, as a window of that
    // screen would be) and lets it settle; nullptr with `problem` set when it cannot be made.
    std::unique_ptr<QWidget> show(const SnapshotEntry& entry, QSize size, QString* problem) const;

    // Lets posted events and layouts run.
    static void settle();

private:
    QTemporaryDir siteDir_;
    QString problem_;
    std::unique_ptr<TMenu_principale> main_;
    SnapshotRegistry registry_;
};

// Snapshot mode: every registered window rendered to <outputDir>/<class>.png (at `size` when it
// is valid), then the report templates. Returns the program's exit code.
int runSnapshotMode(const QString& outputDir, const QString& organisation, QSize size = {});
