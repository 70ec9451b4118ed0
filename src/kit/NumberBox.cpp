/*
 * A right-aligned line edit for numbers: its key filter lets through digits, separators and, when
 * takesMinus() allows, a minus sign, while readNumber() decides whether the whole text is a
 * number. setNumber() records the value given and the exact text it produced, and for as long as
 * the box still holds that text, read() answers the given value instead of parsing the text again.
 * On leaving the box, a readable text is rewritten with its own decimals or the minimum, whichever
 * is more, and an unreadable one is kept and explained in a notice. Callers check problem() before
 * saving.
 */
#include "kit/NumberBox.h"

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
    explicit NumberCharacters(NumberBox* box) : QValidator(box), box_(box) {}
    // The whole input is checked, not only the last key, so pasted text is filtered as well. A
    // text that passes is reported Intermediate, never Acceptable.
    State validate(QString& input, int&) const override {
        const QLocale locale;
        const bool negative = box_->takesMinus();
        for (const QChar c : input) {
            // Either the ASCII hyphen or any character of the locale's own negative sign counts as
            // a minus.
            const bool minus = c == u'-' || locale.negativeSign().contains(c);
            // Point, comma, space, no-break space and narrow no-break space are always let in, so
            // a number written the way another locale writes it, or typed with the keypad point,
            // can be entered and then read.
            const bool allowed = (c >= u'0' && c <= u'9') || QStringLiteral("., \u00A0\u202F").contains(c) ||
                                 locale.groupSeparator().contains(c) || locale.decimalPoint().contains(c) ||
                                 (minus && negative);
            if (!allowed) {
                // Returning Invalid makes the line edit reject the edit, so the text stays as it
                // was while the notice explains why.
                showBoxNotice(box_, box_->refusedKeyMessage());
                return Invalid;
            }
        }
        return Intermediate;
    }

private:
    NumberBox* box_;
};

// The format "0.00": the locale's decimal separator, no thousands separator.
QString shown(double value, int decimals) {
    QLocale locale;
    // Only the group separator is left out; the decimal separator is the locale's, so shown(2.5,
    // 1) gives "2,5" in French.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', decimals);
}

} // namespace

NumberBox::NumberBox(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumberCharacters(this));
    applyFocusLook(this, FocusLook::Entry);
    noticeKeysWhileReadOnly(this);
}

void NumberBox::setMinimumDecimals(int decimals) {
    // A negative minimum is taken as 0.
    minimumDecimals_ = std::max(0, decimals);
}

void NumberBox::setNegativeAllowed(bool allowed) {
    negativeAllowed_ = allowed;
}

bool NumberBox::takesMinus() const {
    // A negative given value lets the minus through even where it is not allowed, so the stored
    // sign can still be typed back.
    return negativeAllowed_ || (given_ && *given_ < 0);
}

TypedNumber NumberBox::read() const {
    // The shown text can hold fewer digits than the value: 0.1 + 0.2 is shown as "0,3", yet read()
    // returns the given double unchanged, with decimals 0.
    if (given_ && text() == givenText_)
        return {TypedNumber::Status::Valid, *given_, 0};
    return readNumber(text());
}

double NumberBox::number() const {
    const TypedNumber typed = read();
    return typed.status == TypedNumber::Status::Valid ? typed.value : 0;
}

void NumberBox::setNumber(double number) {
    // Given first: the text set goes through the box's check of keys, which must take its sign.
    given_ = number;
    // Every decimal needed at fifteen significant digits, but at least the minimum: 2.5 with a
    // minimum of 2 gives "2,50".
    setText(shown(number, decimalsToShow(number, minimumDecimals_)));
    // Taken after setText(), so the comparisons in read() and focusOutEvent() are made against the
    // exact text the box holds.
    givenText_ = text();
}

QVariant NumberBox::value() const {
    const TypedNumber typed = read();
    return typed.status == TypedNumber::Status::Valid ? QVariant(typed.value)
                                                      : QVariant(QMetaType::fromType<double>());
}

void NumberBox::setValue(const QVariant& value) {
    // clear() leaves given_ set, but the empty text no longer equals givenText_, so read() reads
    // the text, which is blank.
    if (value.isNull())
        clear();
    else
        setNumber(value.toDouble());
}

QString NumberBox::refusedKeyMessage() const {
    return negativeAllowed_ ? tr("Cette case ne prend que des chiffres, leurs séparateurs et le signe moins.")
                            : tr("Cette case ne prend que des chiffres et leurs séparateurs.");
}

QString NumberBox::malformedMessage(const QString& typed) const {
    // The example number goes through shown(), so its decimal separator is the one the user must
    // type.
    return tr("« %1 » n'est pas un nombre. Tapez un nombre comme %2.").arg(typed, shown(2.5, 1));
}

QString NumberBox::tooManyDigitsMessage() const {
    return tr("Ce nombre a trop de chiffres pour être enregistré tel qu'il est tapé (%1 chiffres au plus).")
        .arg(maxSignificantDigits);
}

QString NumberBox::problem() const {
    // Blank and Valid both give an empty problem, so a blank box never stops a save.
    switch (read().status) {
    case TypedNumber::Status::Malformed:
        return malformedMessage(text().trimmed());
    case TypedNumber::Status::TooManyDigits:
        return tooManyDigitsMessage();
    default:
        return {};
    }
}

void NumberBox::focusOutEvent(QFocusEvent* event) {
    // A value given and left untouched stays shown as it was given.
    if (!given_ || text() != givenText_) {
        // In French with a minimum of 2, "1234.5" reads as 1234.5 with one decimal and is
        // rewritten as "1234,50".
        const TypedNumber typed = readNumber(text());
        if (typed.status == TypedNumber::Status::Valid)
            setText(shown(typed.value, std::max(minimumDecimals_, typed.decimals)));
        else if (typed.status != TypedNumber::Status::Blank)
            showBoxNotice(this, problem());
    }
    // Called after the text is rewritten, so the line edit's own focus-out handling still runs.
    QLineEdit::focusOutEvent(event);
}

} // namespace kit
