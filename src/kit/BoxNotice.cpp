/*
 * Notices travel through a property on the widget and a deferred tooltip. showBoxNotice stores the
 * text on the box at once, then shows it under the box and sends a status tip once control is back
 * in the event loop. typedBy tells what text a key would insert, and ReadOnlyKeys, attached by
 * noticeKeysWhileReadOnly, uses it to speak up when a read-only box is typed into.
 */
#include "kit/BoxNotice.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

namespace kit {

namespace {
constexpr const char* noticeProperty = "kitBoxNotice";
constexpr int noticeMilliseconds = 5000;

// Says so when a key would change the text of a read-only box.
class ReadOnlyKeys : public QObject {
public:
    // Parented to the box, so the filter is deleted along with it.
    explicit ReadOnlyKeys(QLineEdit* box) : QObject(box), box_(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !box_->isReadOnly())
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const bool erases =
            key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete || key.matches(QKeySequence::Cut);
        if (erases || !typedBy(key).isEmpty())
            showBoxNotice(box_,
                          QCoreApplication::translate("kit", "Cette case ne peut pas être changée ici."));
        // The key still goes on to the box, which refuses it itself as read-only.
        return false;
    }

private:
    QLineEdit* box_;
};
} // namespace

void showBoxNotice(QWidget* box, const QString& text) {
    if (!box)
        return;
    // Stored before the delay, so boxNotice already returns it during the same edit.
    box->setProperty(noticeProperty, text);
    // Shown once the edit that caused it is over: a validator calls this in the middle of one.
    QTimer::singleShot(0, box, [box = QPointer<QWidget>(box), text] {
        // Nothing is shown for a box that was deleted or hidden before the zero-delay timer ran.
        if (!box || !box->isVisible())
            return;
        QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), text, box, QRect(),
                           noticeMilliseconds);
        QStatusTipEvent tip(text);
        // An unhandled status tip climbs through the parent widgets until a main window shows it
        // on its status bar.
        QCoreApplication::sendEvent(box, &tip);
    });
}

QString boxNotice(const QWidget* box) {
    return box ? box->property(noticeProperty).toString() : QString();
}

QString typedBy(const QKeyEvent& event) {
    if (event.matches(QKeySequence::Paste))
        return QGuiApplication::clipboard()->text();
    // Paste is checked first, so Ctrl+V still counts while Ctrl+C inserts nothing.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    const QString text = event.text();
    // Enter, Tab and Backspace carry control characters such as "\r", "\t" and "\b", so they type
    // nothing.
    for (const QChar c : text)
        if (!c.isPrint())
            return {};
    return text;
}

void noticeKeysWhileReadOnly(QLineEdit* box) {
    new ReadOnlyKeys(box);
}

} // namespace kit
