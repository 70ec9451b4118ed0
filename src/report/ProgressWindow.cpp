#include "report/ProgressWindow.h"

#include <QProgressDialog>

namespace report {

ProgressWindow::ProgressWindow(QWidget* parent, const QString& label)
    : dialog_(new QProgressDialog(label, QStringLiteral("Annuler"), 0, 100, parent)) {
    dialog_->setObjectName(QStringLiteral("reportProgress"));
    dialog_->setWindowTitle(QStringLiteral("Etat"));
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setMinimumDuration(kDelayMs);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setValue(0); // the delay counts from here
}

ProgressWindow::~ProgressWindow() {
    if (dialog_) {
        dialog_->close();
        delete dialog_.data();
    }
}

Progress ProgressWindow::progress() {
    return [dialog = dialog_](int done, int total) {
        if (!dialog)
            return false;
        if (total > 0 && dialog->maximum() != total)
            dialog->setMaximum(total);
        // A modal progress dialog lets events through here: the window is repainted and the
        // "Annuler" button answers.
        dialog->setValue(std::min(done, dialog->maximum()));
        return !dialog->wasCanceled();
    };
}

QProgressDialog* ProgressWindow::dialog() const {
    return dialog_;
}

bool ProgressWindow::wasCancelled() const {
    return dialog_ && dialog_->wasCanceled();
}

} // namespace report
