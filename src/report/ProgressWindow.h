#pragma once

#include "report/Progress.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

namespace kit {
class ProgressDisplay;
}

namespace report {

// The progress of one report job (preparing, printing, exporting) shown through the kit's
// progress display: nothing for a short job, a modal window with "Annuler" once it has lasted
// 200 ms. The display is made at the first report of progress, when the amount of work is
// known. It closes when the object goes.
//
//   ProgressWindow window(this, QStringLiteral("Export PDF en cours..."));
//   report.exportPdf(path, window.progress());
class ProgressWindow {
public:
    ProgressWindow(QWidget* parent, const QString& label);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Valid as long as the window object lives.
    Progress progress();
    bool wasCancelled() const { return cancelled_; }

private:
    bool report(int done, int total);

    QPointer<QWidget> parent_;
    QString label_;
    std::unique_ptr<kit::ProgressDisplay> display_;
    int total_ = -1;
    bool cancelled_ = false;
};

} // namespace report
