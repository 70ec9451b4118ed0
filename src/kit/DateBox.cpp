#include "kit/DateBox.h"

#include "kit/FocusLook.h"

namespace kit {

namespace {
const QString dateFormat = QStringLiteral("dd/MM/yyyy");
}

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("99/99/9999;_"));
    applyFocusLook(this, FocusLook::Entry);
}

QDate DateBox::date() const {
    return QDate::fromString(text(), dateFormat);
}

void DateBox::setDate(const QDate& date) {
    if (date.isValid())
        setText(date.toString(dateFormat));
    else
        clear();
}

QVariant DateBox::value() const {
    const QDate d = date();
    return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
}

bool DateBox::isBlank() const {
    QString digits = text();
    digits.remove(QLatin1Char('/'));
    return digits.trimmed().isEmpty();
}

} // namespace kit
