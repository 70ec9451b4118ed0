#include "kit/AmountBox.h"

#include "kit/FocusLook.h"
#include "kit/NumberFormat.h"

#include <QRegularExpressionValidator>

namespace kit {

AmountBox::AmountBox(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Digits, one decimal separator of either kind, an optional minus sign.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9 \\x00A0\\x202F]*[.,]?[0-9]*")), this));
    applyFocusLook(this, FocusLook::Entry);
}

bool AmountBox::parse(double& amount) const {
    if (given_ && text() == givenText_) {
        amount = *given_;
        return true;
    }
    QString typed = text().trimmed();
    typed.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F));
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    amount = typed.toDouble(&ok);
    return ok;
}

double AmountBox::amount() const {
    double value = 0;
    return parse(value) ? value : 0;
}

void AmountBox::setAmount(double amount) {
    setText(formatNumber(amount, QStringLiteral("0.00")));
    given_ = amount;
    givenText_ = text();
}

QVariant AmountBox::value() const {
    double v = 0;
    return parse(v) ? QVariant(v) : QVariant(QMetaType::fromType<double>());
}

void AmountBox::setValue(const QVariant& value) {
    if (value.isNull())
        clear();
    else
        setAmount(value.toDouble());
}

void AmountBox::focusOutEvent(QFocusEvent* event) {
    double v = 0;
    if (parse(v))
        setAmount(v);
    QLineEdit::focusOutEvent(event);
}

} // namespace kit
