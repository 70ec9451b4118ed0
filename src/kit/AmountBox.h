#pragma once

#include "kit/NumberBox.h"

namespace kit {

// An amount: a number box shown with at least two decimals, whose messages speak of amounts.
class AmountBox : public NumberBox {
    Q_OBJECT
public:
    explicit AmountBox(QWidget* parent = nullptr);

    double amount() const { return number(); } // 0 when blank or refused
    void setAmount(double amount) { setNumber(amount); }

    QString refusedKeyMessage() const override;

protected:
    QString malformedMessage(const QString& typed) const override;
    QString tooManyDigitsMessage() const override;
};

} // namespace kit
