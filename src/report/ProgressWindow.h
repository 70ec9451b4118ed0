#pragma once

#include "report/Progress.h"

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace report {

// The window of a long report job (preparing, printing, exporting): modal, it appears only
// once the job has lasted about 200 ms, and its "Annuler" button stops the job through the
// progress callback. It closes when the object goes.
//
//   ProgressWindow window(this, QStringLiteral("Export PDF en cours..."));
//   report.exportPdf(path, window.progress());
class ProgressWindow {
public:
    static constexpr int kDelayMs = 200;

    ProgressWindow(QWidget* parent, const QString& label);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    Progress progress();
    bool wasCancelled() const;
    QProgressDialog* dialog() const;

private:
    QPointer<QProgressDialog> dialog_;
};

} // namespace report
