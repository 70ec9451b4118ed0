#include "kit/HostPanel.h"

#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace kit {

HostPanel::HostPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

void HostPanel::display(QWidget* screen) {
    if (!screen)
        return;
    if (screen_) {
        screen_->close();
        release();
    }
    screen_ = screen;
    // A window class becomes a plain child of the panel.
    screen->setParent(this, Qt::Widget);
    layout()->addWidget(screen);
    screen->installEventFilter(this);
    show();
    screen->show();
    screen->setFocus();
}

bool HostPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == screen_ && event->type() == QEvent::Hide && screen_->isHidden()) {
        // Hidden by itself (close, done, hide), not merely along with a hidden parent. The
        // screen is still inside its own handler: let it finish before taking it out.
        QTimer::singleShot(0, this, [this, closing = screen_] {
            if (closing == screen_)
                release();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void HostPanel::release() {
    QWidget* closing = screen_;
    if (!closing)
        return;
    screen_.clear();
    closing->removeEventFilter(this);
    layout()->removeWidget(closing);
    closing->hide();
    closing->deleteLater();
    hide();
    emit screenClosed();
}

} // namespace kit
