#include "kit/FocusLook.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

namespace kit {

namespace {

// A lookup's look is set through its palette while it has the focus: a style sheet would
// take over the whole drawing of a non-editable drop-down and lose its text.
class LookupFocusLook : public QObject {
public:
    explicit LookupFocusLook(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusIn) {
            normalPalette_ = widget->palette();
            normalFont_ = widget->font();
            QPalette focused = normalPalette_;
            for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
                focused.setColor(QPalette::Active, role, Qt::black);
            for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText})
                focused.setColor(QPalette::Active, role, Qt::yellow);
            QFont bold = normalFont_;
            bold.setBold(true);
            widget->setPalette(focused);
            widget->setFont(bold);
        } else if (event->type() == QEvent::FocusOut) {
            widget->setPalette(normalPalette_);
            widget->setFont(normalFont_);
        }
        return false;
    }

private:
    QPalette normalPalette_;
    QFont normalFont_;
};

} // namespace

void applyFocusLook(QWidget* widget, FocusLook look) {
    if (look == FocusLook::Lookup) {
        new LookupFocusLook(widget);
        return;
    }
    const char* type = qobject_cast<QComboBox*>(widget) ? "QComboBox" : "QLineEdit";
    // A box of a disabled panel still shows its value plainly.
    widget->setStyleSheet(
        QStringLiteral("%1:focus { background-color: #FFFFC8; color: black; font-weight: bold; "
                       "border: 2px solid #0D3359; } %1:disabled { color: #1E1E1E; }")
            .arg(QLatin1String(type)));
}

} // namespace kit
