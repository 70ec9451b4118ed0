#pragma once

#include "dataaccess/Dataset.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace kit {

// The progress of long work done on the user-interface thread, as a scope. Nothing shows
// while the work is short; once it has run for more than 200 ms a modal dialog shows how far
// it is, with "Annuler". step() keeps the window painted (it lets events through at most
// every 50 ms: only paint and timer events until the dialog is up, so the user cannot start
// anything else meanwhile) and tells whether the user cancelled. The dialog closes when the
// object dies.
class ProgressDisplay {
public:
    // total: units of work to do, or -1 when unknown (the dialog then shows the count done).
    ProgressDisplay(QWidget* parent, const QString& label, int total = -1);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // done: units of work done so far (-1 when the work cannot be counted, as it waits for
    // another thread). Cheap enough to call for every unit. False once the user has cancelled:
    // the work should stop and leave things as they were.
    bool step(int done);
    bool wasCancelled() const { return cancelled_; }

    // A fetch progress reporting to this display, for Dataset::setFetchProgress; it must not
    // outlive the display (watch() takes care of that).
    da::FetchProgress fetchProgress();
    // Reports the dataset's fetches to this display for as long as the display lives.
    void watch(da::Dataset& dataset);

    static constexpr qint64 kShowAfterMs = 200;
    static constexpr qint64 kEventIntervalMs = 50;

private:
    void showDialog();

    QPointer<QWidget> parent_;
    QString label_;
    int total_;
    QElapsedTimer clock_;
    qint64 lastEvents_ = 0;
    QPointer<QProgressDialog> dialog_;
    bool cancelled_ = false;
    QList<QPointer<da::Dataset>> watched_;
};

} // namespace kit
