#include "kit/AmountBox.h"

#include "kit/BoxNotice.h"
#include "kit/FocusLook.h"
#include "kit/NumberFormat.h"

#include <QValidator>

namespace kit {

namespace {

// Lets through what a number of any locale is written with; whether the whole reads as a
// number is decided when the box is left or saved, with a message when it does not.
class NumberCharacters : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        const QLocale locale;
        for (const QChar c : input) {
            const bool allowed = (c >= u'0' && c <= u'9') || QStringLiteral(".,- \u00A0\u202F").contains(c) ||
                                 locale.groupSeparator().contains(c) || locale.decimalPoint().contains(c) ||
                                 locale.negativeSign().contains(c);
            if (!allowed) {
                if (auto* box = qobject_cast<QWidget*>(parent()))
                    showBoxNotice(box,
                                  AmountBox::tr("Un montant ne prend que des chiffres, ses séparateurs et "
                                                "le signe moins."));
                return Invalid;
            }
        }
        return Intermediate;
    }
};

// The format "0.00": the locale's decimal separator, no thousands separator.
QString shown(double value, int decimals) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

} // namespace

AmountBox::AmountBox(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumberCharacters(this));
    applyFocusLook(this, FocusLook::Entry);
}

TypedNumber AmountBox::read() const {
    if (given_ && text() == givenText_)
        return {TypedNumber::Status::Valid, *given_, 0};
    return readNumber(text());
}

double AmountBox::amount() const {
    const TypedNumber typed = read();
    return typed.status == TypedNumber::Status::Valid ? typed.value : 0;
}

void AmountBox::setAmount(double amount) {
    setText(shown(amount, decimalsToShow(amount, 2)));
    given_ = amount;
    givenText_ = text();
}

QVariant AmountBox::value() const {
    const TypedNumber typed = read();
    return typed.status == TypedNumber::Status::Valid ? QVariant(typed.value)
                                                      : QVariant(QMetaType::fromType<double>());
}

void AmountBox::setValue(const QVariant& value) {
    if (value.isNull())
        clear();
    else
        setAmount(value.toDouble());
}

QString AmountBox::problem() const {
    const TypedNumber typed = read();
    const QLocale locale;
    switch (typed.status) {
    case TypedNumber::Status::Malformed:
        return tr("« %1 » n'est pas un montant. Tapez un nombre comme %2.")
            .arg(text().trimmed(), locale.toString(1234567.89, 'f', 2));
    case TypedNumber::Status::TooManyDigits:
        return tr("Ce montant a trop de chiffres pour être enregistré tel qu'il est tapé "
                  "(%1 chiffres au plus).")
            .arg(maxSignificantDigits);
    default:
        return {};
    }
}

AmountBox* AmountBox::firstRefused(QWidget* within) {
    if (!within)
        return nullptr;
    for (AmountBox* box : within->findChildren<AmountBox*>()) {
        if (!box->isReadOnly() && box->isEnabled() && !box->problem().isEmpty())
            return box;
    }
    return nullptr;
}

void AmountBox::focusOutEvent(QFocusEvent* event) {
    // An amount given and left untouched stays shown as it was given.
    if (!given_ || text() != givenText_) {
        const TypedNumber typed = readNumber(text());
        if (typed.status == TypedNumber::Status::Valid)
            setText(shown(typed.value, std::max(2, typed.decimals)));
        else if (typed.status != TypedNumber::Status::Blank)
            showBoxNotice(this, problem());
    }
    QLineEdit::focusOutEvent(event);
}

} // namespace kit
