/*
 * Turns doubles into text for a display format, and typed text back into numbers. formatNumber()
 * and NumberShaper both take their fewest and most decimals from what follows the format's point,
 * turn grouping on when the format contains a comma, round through roundedValue() and trim
 * trailing zeros with withDecimals(). readNumber() turns space-like separators into the locale's
 * own and takes a lone keypad point as the decimal separator. It then checks the text against the
 * locale's shape and refuses more than fifteen significant digits before converting.
 * decimalsToShow() finds how many decimals the fifteen-digit reading of a double needs.
 */
#include "kit/NumberFormat.h"

#include "kit/Money.h"
#include "sheets/Table.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <tuple>
#include <utility>

namespace kit {

namespace {

// The decimals a format writes: "0.00" two, "0.0##" one to three.
std::pair<int, int> decimalsOf(const QString& format) {
    // Only the first point counts; the '0's after it are the decimals always written, and every
    // character after it is a possible decimal: "#,##0.00" gives {2, 2}, and "0", with no point,
    // gives {0, 0}.
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    if (point < 0)
        return {0, 0};
    const QStringView decimals = QStringView(format).mid(point + 1);
    return {int(decimals.count(u'0')), int(decimals.size())};
}

// The value with `most` decimals, its trailing zeros left out down to `least` decimals.
QString withDecimals(const QLocale& locale, double value, int least, int most) {
    // The value is written with the most decimals, and zero digits are chopped off the end until
    // only the fewest remain. In French with least 0 and most 3, 2.5 gives "2,500", then "2,5"; 2
    // gives "2,000", then "2,", and then "2" once the bare separator is dropped.
    QString text = locale.toString(value, 'f', most);
    if (most == least)
        return text;
    const QString point = locale.decimalPoint();
    const QString zero = locale.zeroDigit();
    const qsizetype at = text.lastIndexOf(point);
    // A text without the decimal separator has nothing to trim.
    if (at < 0)
        return text;
    // Sizes are counted in string lengths because the locale's separator and zero digit are
    // strings, which may be longer than one unit.
    const qsizetype kept = at + point.size() + qsizetype(least) * zero.size();
    while (text.size() > kept && text.endsWith(zero))
        text.chop(zero.size());
    if (least == 0 && text.endsWith(point))
        text.chop(point.size());
    return text;
}

} // namespace

QString formatNumber(double value, const QString& format, const QLocale& locale) {
    // An empty format writes the value through the locale's default conversion, with no rounding
    // of its own.
    if (format.isEmpty())
        return locale.toString(value);
    const auto [least, most] = decimalsOf(format);
    QLocale shaped = locale;
    // A comma anywhere in the format turns grouping on; without one the group separator is left
    // out.
    shaped.setNumberOptions(format.contains(QLatin1Char(','))
                                ? QLocale::NumberOptions(QLocale::DefaultNumberOptions)
                                : QLocale::NumberOptions(QLocale::OmitGroupSeparator));
    // The value is rounded first, half away from zero on its decimal reading, so 5800.205 with
    // "0.00" becomes 5800.21 and is written "5800,21" in French.
    return withDecimals(shaped, roundedValue(value, most), least, most);
}

NumberShaper::NumberShaper(const QString& format, const QLocale& locale) : locale_(locale) {
    plain_ = format.isEmpty();
    std::tie(leastDecimals_, mostDecimals_) = decimalsOf(format);
    if (!plain_)
        locale_.setNumberOptions(format.contains(QLatin1Char(','))
                                     ? QLocale::NumberOptions(QLocale::DefaultNumberOptions)
                                     : QLocale::NumberOptions(QLocale::OmitGroupSeparator));
    // The twin is built from the same language, script and territory and gets the same number
    // options. It replaces the given locale only if it writes each of the samples exactly as
    // formatNumber() writes them with the given locale; the first difference keeps the given
    // locale.
    QLocale twin(locale.language(), locale.script(), locale.territory());
    twin.setNumberOptions(locale_.numberOptions());
    // The samples cover zero, negative values, grouped values in the millions and beyond, and a
    // very small and a very large magnitude.
    for (const double sample : {0.0, -0.5, 7.25, -1234567.891, 98765432109.5, 1e-7, 12345.678e10}) {
        const QString expected = formatNumber(sample, format, locale);
        if ((plain_ ? twin.toString(sample)
                    : withDecimals(twin, roundedValue(sample, mostDecimals_), leastDecimals_,
                                   mostDecimals_)) != expected)
            return;
    }
    locale_ = twin;
}

QString NumberShaper::operator()(double value) const {
    // These are the same steps as formatNumber(), but the format is not read again and the locale
    // is not copied for each value.
    return plain_ ? locale_.toString(value)
                  : withDecimals(locale_, roundedValue(value, mostDecimals_), leastDecimals_, mostDecimals_);
}

namespace {

// The locale without its thousands separator, made once for a column of cells rather than for
// each (setting the options copies the locale's data).
const QLocale& withoutGroups(const QLocale& locale) {
    // There is one cache per thread, so threads never share it. shaped remembers which locale
    // plain was made from, and plain is rebuilt only when a different locale comes in. The
    // returned reference stays valid until this thread next calls with a different locale.
    thread_local QLocale shaped;
    thread_local QLocale plain;
    // The second test covers the first call: both statics start as the default QLocale, so shaped
    // may already equal the locale while plain has never been given the option.
    if (!(shaped == locale) || !(plain.numberOptions() & QLocale::OmitGroupSeparator)) {
        shaped = locale;
        plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
    }
    return plain;
}

} // namespace

bool isNumeric(const QVariant& value) {
    return sheets::isNumber(value);
}

QString formatValue(const QVariant& value, const QString& format, const QLocale& locale) {
    // A null value gives an empty text before any type is looked at.
    if (value.isNull())
        return {};
    if (!format.isEmpty() && isNumeric(value))
        return formatNumber(value.toDouble(), format, locale);
    // A quantity of 2.5 reads 2,5 beside amounts written 3086,40: the locale's decimal separator,
    // every decimal the value has, no thousands separator (as "0.00" shows amounts).
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double number = value.toDouble();
        // Every decimal the value has at fifteen significant digits, and none forced: 2.5 gives
        // "2,5" and 3.0 gives "3".
        return withoutGroups(locale).toString(number, 'f', decimalsToShow(number, 0));
    }
    // Dates are written day/month/year whatever the locale.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return value.toString();
}

namespace {

bool isSpaceLike(QStringView separator) {
    // The three characters a space-like group separator is recognised by: the plain space, the
    // no-break space and the narrow no-break space.
    return separator == u" " || separator == u"\u00A0" || separator == u"\u202F";
}

// The number's shape in that locale: digits grouped by three with the group separator or not
// grouped at all, then the decimal separator and decimals.
bool hasLocaleShape(const QString& text, const QLocale& locale) {
    // The separators and sign are escaped because a character such as "." means something in a
    // regular expression.
    const QString group = QRegularExpression::escape(locale.groupSeparator());
    const QString point = QRegularExpression::escape(locale.decimalPoint());
    const QString minus = QRegularExpression::escape(locale.negativeSign());
    // The pattern takes an optional minus, either the locale's sign or the hyphen. The whole part
    // is either groups of three after a first group of one to three digits, or plain digits, and
    // the decimal separator may follow with any number of digits. Every part is optional, so the
    // extra digit test refuses texts such as "-" or ",".
    const QRegularExpression shape(
        QStringLiteral("^(?:%1|-)?(?:[0-9]{1,3}(?:%2[0-9]{3})+|[0-9]+)?(?:%3[0-9]*)?$")
            .arg(minus, group, point));
    return shape.match(text).hasMatch() && text.contains(QRegularExpression(QStringLiteral("[0-9]")));
}

int significantDigits(const QString& text, const QLocale& locale, int& decimals) {
    // The whole part loses its group separators and sign. The fraction loses its trailing zeros,
    // and then the joined digits lose their leading zeros. "0,00120" gives "0" and "0012", so 2
    // significant digits and 4 decimals.
    const qsizetype point = text.indexOf(locale.decimalPoint());
    QString whole = point < 0 ? text : text.left(point);
    QString fraction = point < 0 ? QString() : text.mid(point + locale.decimalPoint().size());
    whole.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    decimals = int(fraction.size());
    QString digits = whole + fraction;
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    return int(digits.size());
}

} // namespace

TypedNumber readNumber(const QString& typed, const QLocale& locale) {
    TypedNumber result;
    // A text that is empty once trimmed keeps the default Blank status.
    QString text = typed.trimmed();
    if (text.isEmpty())
        return result;
    // When the locale groups with a space-like character, any of the three spaces typed is turned
    // into the locale's own, so the shape test accepts "1 234" typed with an ordinary space.
    if (isSpaceLike(locale.groupSeparator())) {
        for (QChar space : {QChar(u' '), QChar(0x00A0), QChar(0x202F)})
            text.replace(space, locale.groupSeparator());
    }
    if (!hasLocaleShape(text, locale)) {
        // A point is taken as the decimal separator only if the locale uses it for neither role,
        // the text has no decimal separator yet, and the point occurs exactly once. In French,
        // "2.5" becomes "2,5", while "1.234.5" stays malformed.
        const bool pointIsFree = locale.decimalPoint() != QStringLiteral(".") &&
                                 locale.groupSeparator() != QStringLiteral(".") &&
                                 !text.contains(locale.decimalPoint());
        if (pointIsFree && text.count(QLatin1Char('.')) == 1)
            text.replace(QLatin1Char('.'), locale.decimalPoint());
        if (!hasLocaleShape(text, locale)) {
            result.status = TypedNumber::Status::Malformed;
            return result;
        }
    }
    // Digits are counted before converting: "1234567890123456" has 16 significant digits and is
    // refused, even though a conversion would succeed.
    if (significantDigits(text, locale, result.decimals) > maxSignificantDigits) {
        result.status = TypedNumber::Status::TooManyDigits;
        return result;
    }
    bool ok = false;
    // The status is Valid only when the normalised text converts and the result is finite; any
    // other result is Malformed.
    result.value = locale.toDouble(text, &ok);
    result.status =
        ok && std::isfinite(result.value) ? TypedNumber::Status::Valid : TypedNumber::Status::Malformed;
    return result;
}

int decimalsToShow(double value, int minimum) {
    // A non-finite value has no decimals of its own, so the minimum is returned.
    if (!std::isfinite(value))
        return minimum;
    // Fifteen significant digits, then the shortest text that reads back as that value. Both
    // conversions round exactly; without a QString they cost little when a list shows
    // thousands of amounts.
    char text[512]; // the longest fixed text of a double, 1e308 or 1e-308, fits
    // The value is first rounded to fifteen significant digits and read back: 0.1 + 0.2 gives
    // "0.3", which reads back as the double nearest 0.3. The shortest fixed text of that double is
    // "0.3", so 1 decimal. For 1e-7, the first text is "1e-07" and the fixed one is "0.0000001",
    // so 7 decimals.
    const std::to_chars_result rounded =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, maxSignificantDigits);
    double held = 0;
    std::from_chars(text, rounded.ptr, held);
    const std::to_chars_result exact =
        std::to_chars(text, text + sizeof text, held, std::chars_format::fixed);
    const char* point = std::find(text, exact.ptr, '.');
    // A fixed text without a point is a whole number: 0 decimals.
    const int decimals = point == exact.ptr ? 0 : int(exact.ptr - point - 1);
    return std::max(minimum, decimals);
}

} // namespace kit
