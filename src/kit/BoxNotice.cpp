#include "kit/BoxNotice.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace kit {

namespace {
constexpr const char* noticeProperty = "kitBoxNotice";
constexpr int noticeMilliseconds = 5000;
} // namespace

void showBoxNotice(QWidget* box, const QString& text) {
    if (!box)
        return;
    box->setProperty(noticeProperty, text);
    // Shown once the edit that caused it is over: a validator calls this in the middle of one.
    QTimer::singleShot(0, box, [box = QPointer<QWidget>(box), text] {
        if (!box || !box->isVisible())
            return;
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), text, box, QRect(),
                           noticeMilliseconds);
        QStatusTipEvent tip(text);
        QCoreApplication::sendEvent(box, &tip);
    });
}

QString boxNotice(const QWidget* box) {
    return box ? box->property(noticeProperty).toString() : QString();
}

} // namespace kit
