#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace kit {

// Display formats of amounts and quantities: "0.00" gives two decimals with the locale's
// decimal separator, "#,##0.00" adds the locale's thousands separator, "0" a whole number.
// A "#" after the point is a decimal written only when it is not a trailing zero: "0.###"
// writes 2, 2,5 and 0,125. A value is rounded to the format's decimals half away from zero, as
// the decimal number it stands for (kit/Money.h): 5800.205 shows "5800,21". An empty format
// leaves a value as the locale writes it.
QString formatNumber(double value, const QString& format, const QLocale& locale = QLocale());
// A cell's text: numbers through the format; without one, a decimal number with the locale's
// decimal separator and every decimal it has (2,5) and other values as they are; null as "".
QString formatValue(const QVariant& value, const QString& format, const QLocale& locale = QLocale());
bool isNumeric(const QVariant& value);

// formatNumber for a whole column of values: the format is read once, and the system
// locale, which answers every question through a lock, is replaced by its plain twin when
// that writes the same texts.
class NumberShaper {
public:
    NumberShaper(const QString& format, const QLocale& locale = QLocale());
    QString operator()(double value) const;

private:
    QLocale locale_;
    int leastDecimals_ = 0;
    int mostDecimals_ = 0;
    bool plain_ = false; // no format: the locale's own writing
};

// A double holds fifteen significant digits exactly: a longer number would be stored as
// another number than the one typed.
constexpr int maxSignificantDigits = 15;

// A number as typed in a box, read the way the locale writes numbers: its decimal separator,
// its thousands separator in groups of three (a space standing for a space-like separator),
// a leading minus sign. Where the decimal separator is not the point, a lone point is read as
// the decimal separator too (the keypad's key).
struct TypedNumber {
    enum class Status { Blank, Valid, Malformed, TooManyDigits };
    Status status = Status::Blank;
    double value = 0;
    int decimals = 0; // decimals typed, trailing zeros left out
};
TypedNumber readNumber(const QString& typed, const QLocale& locale = QLocale());
// How many decimals show a value exactly (to fifteen significant digits), at least minimum.
int decimalsToShow(double value, int minimum);

} // namespace kit
