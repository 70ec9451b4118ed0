#pragma once

#include <QLocale>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace kit {

// Amounts are stored as doubles, which hold a typed amount such as 5800.205 as the nearest binary
// value, 5800.20499999…: rounding that binary value would give 5800.20 where the user expects
// 5800.21. These read a stored value back as the decimal number it stands for (its fifteen
// significant digits, all a double keeps exactly) and round that number half away from zero.
//
// The value rounded to `decimals` decimals (0 to 9), in units of 10^-decimals: 580021 for
// (5800.205, 2), -580021 for (-5800.205, 2). Nothing for a value that is not finite or whose
// units would pass 10^17.
std::optional<qint64> roundedUnits(double value, int decimals);
// The same rounding as the double nearest to the result (5800.21); a value roundedUnits() cannot
// take is returned as it is.
double roundedValue(double value, int decimals);
// The decimals a list's number format shows: 2 for "0.00" and "#,##0.00", 0 for "0"; -1 for no
// format (numbers shown as they are).
int formatDecimals(const QString& format);

// An amount of money to the cent, held as a whole number of cents, so that sums are exact and
// every total is the sum of the amounts as shown:
//
//   kit::Money total;
//   for (double stored : lineAmounts)
//       total += kit::Money::fromStored(stored); // each line as printed, 5800.205 -> 5800.21
//   box->setAmount(total.toDouble());
//
// An amount that cannot be held (a stored value that is not finite or is beyond 10^15, or a sum
// that overflows) is invalid, and so is every sum it enters.
class Money {
public:
    static constexpr int kDecimals = 2;

    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents, true); }
    // A stored amount rounded to the cent, half away from zero, as the decimal amount it stands for.
    static Money fromStored(double amount);
    static Money invalid() { return Money(0, false); }

    bool isValid() const { return valid_; }
    qint64 cents() const { return cents_; }
    // The double nearest to the amount: 5800.21 for 580021 cents.
    double toDouble() const { return double(cents_) / 100.0; }
    // "5800,21" in a French locale; with `grouped`, the locale's thousands separator as well.
    // Empty for an invalid amount.
    QString toString(const QLocale& locale = QLocale(), bool grouped = false) const;

    Money& operator+=(Money other);
    Money& operator-=(Money other);
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }
    Money operator-() const { return valid_ ? Money(-cents_, true) : invalid(); }
    friend bool operator==(Money a, Money b) = default;

private:
    constexpr Money(qint64 cents, bool valid) : cents_(cents), valid_(valid) {}

    qint64 cents_ = 0;
    bool valid_ = true;
};

} // namespace kit
