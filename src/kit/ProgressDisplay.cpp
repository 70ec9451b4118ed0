/*
 * Times the work from construction. step() lets events through at most once per interval, creates
 * the dialog only after the delay, and keeps a cancellation once it is seen. Datasets given to
 * watch() report through step(), and the destructor removes their callbacks before deleting the
 * dialog.
 */
#include "kit/ProgressDisplay.h"

#include <QCoreApplication>
#include <QLocale>
#include <QProgressDialog>
#include <QWidget>

namespace kit {

ProgressDisplay::ProgressDisplay(QWidget* parent, const QString& label, int total)
    : parent_(parent), label_(label), total_(total) {
    clock_.start();
}

ProgressDisplay::~ProgressDisplay() {
    // A watched dataset that has been destroyed meanwhile is skipped; the others get an empty
    // progress, so that no callback into this object remains.
    for (const QPointer<da::Dataset>& dataset : std::as_const(watched_))
        if (dataset)
            dataset->setFetchProgress({});
    // data() is null when the dialog was never shown or was destroyed with its parent, and
    // deleting null does nothing.
    delete dialog_.data();
}

bool ProgressDisplay::step(int done) {
    if (cancelled_)
        return false;
    const qint64 now = clock_.elapsed();
    // No step() call within 50 ms of the last event pass does any work: a call at 30 ms returns at
    // once, one at 60 ms lets events through, and one at 210 ms also shows the dialog.
    if (now - lastEvents_ < kEventIntervalMs)
        return true;
    lastEvents_ = now;
    if (!dialog_ && now >= kShowAfterMs)
        showDialog();
    if (dialog_) {
        // With a known total, the bar value is clamped into range; without one, the label shows
        // the count, and a count of -1 leaves the label as it is.
        if (total_ > 0)
            dialog_->setValue(qBound(0, done, total_));
        else if (done >= 0)
            dialog_->setLabelText(label_ + '\n' + QLocale().toString(done));
    }
    // Until the dialog is up, nothing the user does may start other work meanwhile.
    QCoreApplication::processEvents(dialog_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    if (dialog_ && dialog_->wasCanceled())
        cancelled_ = true;
    return !cancelled_;
}

void ProgressDisplay::showDialog() {
    // A total of -1 gives the range 0 to 0, which a progress bar shows as busy rather than as a
    // fraction.
    dialog_ = new QProgressDialog(label_, QObject::tr("Annuler"), 0, qMax(0, total_), parent_);
    dialog_->setObjectName(QStringLiteral("ProgressDisplay"));
    dialog_->setWindowTitle(parent_ ? parent_->window()->windowTitle() : QCoreApplication::applicationName());
    dialog_->setWindowModality(Qt::ApplicationModal);
    // Reaching the maximum neither hides nor resets the dialog. It stays until the destructor, and
    // the delay before showing it is handled by step(), so the dialog's own minimum duration is 0.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    dialog_->setMinimumDuration(0);
    dialog_->show();
}

da::FetchProgress ProgressDisplay::fetchProgress() {
    // The function captures this, so it must not be called after the display is gone.
    return [this](int rows) { return step(rows); };
}

void ProgressDisplay::watch(da::Dataset& dataset) {
    dataset.setFetchProgress(fetchProgress());
    watched_ << &dataset;
}

} // namespace kit
