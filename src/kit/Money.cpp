#include "kit/Money.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace kit {

namespace {

constexpr qint64 kMaxUnits = 100'000'000'000'000'000; // 10^17
constexpr int kMaxDecimals = 9;

constexpr qint64 powerOfTen(int exponent) {
    qint64 power = 1;
    for (int i = 0; i < exponent; ++i)
        power *= 10;
    return power;
}

// The value's fifteen significant digits as a whole number, and the power of ten they stand
// under: 5800.205 gives 580020500000000 and -11.
struct DecimalDigits {
    bool negative = false;
    qint64 digits = 0;
    int exponent = 0;
};

DecimalDigits decimalDigits(double value) {
    // "d.dddddddddddddde±x": the shortest correct rounding of the binary value to 15 digits.
    char text[32];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    DecimalDigits result;
    if (error != std::errc())
        return result;
    const char* p = text;
    if (*p == '-') {
        result.negative = true;
        ++p;
    }
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            result.digits = result.digits * 10 + (*p - '0');
    int exponent = 0;
    std::from_chars(p + 1 < end && p[1] == '+' ? p + 2 : p + 1, end, exponent);
    result.exponent = exponent - 14;
    return result;
}

// The slow path: rounding done on the decimal digits themselves.
std::optional<qint64> roundedDecimal(double value, int decimals) {
    const DecimalDigits number = decimalDigits(value);
    const int shift = number.exponent + decimals; // units = digits * 10^shift
    qint64 units = 0;
    if (shift >= 0) {
        if (shift > 17 || number.digits > kMaxUnits / powerOfTen(shift))
            return std::nullopt;
        units = number.digits * powerOfTen(shift);
    } else if (shift >= -15) {
        const qint64 divisor = powerOfTen(-shift);
        units = number.digits / divisor;
        if (2 * (number.digits % divisor) >= divisor) // a half goes away from zero
            ++units;
    }
    // Below -15 the digits (fewer than 10^15) stay under half a unit: the value rounds to zero.
    if (units > kMaxUnits)
        return std::nullopt;
    return number.negative ? -units : units;
}

} // namespace

std::optional<qint64> roundedUnits(double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0 || decimals > kMaxDecimals)
        return std::nullopt;
    const double scaled = value * double(powerOfTen(decimals));
    const double magnitude = std::abs(scaled);
    if (!(magnitude <= double(kMaxUnits)))
        return std::nullopt;
    // Reading the value back to fifteen digits moves it by less than 10^-14 of itself: unless
    // the scaled value lies that close to a half, rounding it directly gives the same result.
    const double fraction = magnitude - std::floor(magnitude);
    if (std::abs(fraction - 0.5) > magnitude * 1e-14 + 1e-9) {
        const qint64 units = qint64(std::floor(magnitude)) + (fraction > 0.5 ? 1 : 0);
        return scaled < 0 ? -units : units;
    }
    return roundedDecimal(value, decimals);
}

double roundedValue(double value, int decimals) {
    const std::optional<qint64> units = roundedUnits(value, decimals);
    if (!units)
        return value;
    const double rounded = double(*units) / double(powerOfTen(decimals));
    return rounded == 0 ? 0.0 : rounded; // never -0
}

int formatDecimals(const QString& format) {
    if (format.isEmpty())
        return -1;
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : std::min(kMaxDecimals, int(format.size() - point - 1));
}

Money Money::fromStored(double amount) {
    const std::optional<qint64> cents = roundedUnits(amount, kDecimals);
    return cents ? fromCents(*cents) : invalid();
}

QString Money::toString(const QLocale& locale, bool grouped) const {
    if (!valid_)
        return {};
    QLocale shaped = locale;
    shaped.setNumberOptions(grouped ? QLocale::NumberOptions(QLocale::DefaultNumberOptions)
                                    : QLocale::NumberOptions(QLocale::OmitGroupSeparator));
    const qint64 whole = (cents_ < 0 ? -cents_ : cents_) / 100;
    const int fraction = int((cents_ < 0 ? -cents_ : cents_) % 100);
    return (cents_ < 0 ? locale.negativeSign() : QString()) + shaped.toString(whole) + locale.decimalPoint() +
           QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
}

Money& Money::operator+=(Money other) {
    qint64 sum = 0;
    valid_ = valid_ && other.valid_ && !__builtin_add_overflow(cents_, other.cents_, &sum);
    cents_ = valid_ ? sum : 0;
    return *this;
}

Money& Money::operator-=(Money other) {
    return *this += -other;
}

} // namespace kit
