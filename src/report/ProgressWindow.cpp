/*
 * Feeds a job's progress reports to the kit's progress display, remaking the display whenever the
 * total changes.
 */
#include "report/ProgressWindow.h"

#include "kit/ProgressDisplay.h"

namespace report {

ProgressWindow::ProgressWindow(QWidget* parent, const QString& label) : parent_(parent), label_(label) {}

ProgressWindow::~ProgressWindow() = default;

Progress ProgressWindow::progress() {
    return [this](int done, int total) { return report(done, total); };
}

bool ProgressWindow::report(int done, int total) {
    if (cancelled_)
        return false;
    if (!display_ || total != total_) { // a job that goes on with another amount of work
        display_.reset();
        display_ = std::make_unique<kit::ProgressDisplay>(parent_, label_, total);
        total_ = total;
    }
    // A refused step is remembered, so the job sees false now and at every later call.
    cancelled_ = !display_->step(done);
    return !cancelled_;
}

} // namespace report
