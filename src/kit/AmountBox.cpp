/*
 * A number box for amounts that shows at least two decimals and words its refusal messages as
 * amounts; the malformed-input message gives 1234567.89 as an example in the current locale's
 * format.
 */
#include "kit/AmountBox.h"

#include "kit/NumberFormat.h"

namespace kit {

AmountBox::AmountBox(QWidget* parent) : NumberBox(parent) {
    setMinimumDecimals(2);
}

QString AmountBox::refusedKeyMessage() const {
    return tr("Un montant ne prend que des chiffres, ses séparateurs et le signe moins.");
}

QString AmountBox::malformedMessage(const QString& typed) const {
    return tr("« %1 » n'est pas un montant. Tapez un nombre comme %2.")
        .arg(typed, QLocale().toString(1234567.89, 'f', 2));
}

QString AmountBox::tooManyDigitsMessage() const {
    // maxSignificantDigits is inherited from NumberBox.
    return tr("Ce montant a trop de chiffres pour être enregistré tel qu'il est tapé (%1 chiffres au plus).")
        .arg(maxSignificantDigits);
}

} // namespace kit
