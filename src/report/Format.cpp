/*
 * Turns one value into display text under a display format and a locale. Numbers go through a
 * NumberPattern read from the format, either printf style ("%2.2n") or picture style ("#,##0.00
 * DA"), and fall back to a plain rendering when there is none. Dates, date-times, times, booleans
 * and byte arrays each have their own rule, and any other value is its own text. Parsed patterns
 * and the grouped and ungrouped copies of the locale are kept per thread, so a repeated format
 * costs one string comparison.
 */
#include "report/Format.h"

#include "kit/Money.h"
#include "report/Expression.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <cmath>
#include <optional>

namespace report {

namespace {

// Invalid means the format is not a number format. minDecimals are always printed; decimals beyond
// them, up to maxDecimals, only when they are not trailing zeros.
struct NumberPattern {
    bool valid = false;
    QString prefix, suffix;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
};

// "#,##0.00 DA" -> pattern; "%2.2n" -> two decimals with thousands.
NumberPattern parseNumberPattern(const QString& format) {
    NumberPattern pattern;
    // Only the part before the first ';' counts; later sections are ignored.
    const QString section = format.section(QLatin1Char(';'), 0, 0);
    if (section.startsWith(QLatin1Char('%'))) {
        const QChar kind = section.isEmpty() ? QChar() : section.back().toLower();
        if (kind != QLatin1Char('f') && kind != QLatin1Char('n') && kind != QLatin1Char('g') &&
            kind != QLatin1Char('m'))
            return pattern;
        const int dot = section.indexOf(QLatin1Char('.'));
        // The decimals are the digits between the dot and the last character: "%2.2n" has its dot
        // at 2 and size 5, so mid(3, 1) is "2". Without a dot two decimals are shown. Minimum and
        // maximum are equal, so trailing zeros stay.
        pattern.minDecimals = dot < 0 ? 2 : section.mid(dot + 1, section.size() - dot - 2).toInt();
        pattern.maxDecimals = pattern.minDecimals;
        pattern.thousands = kind == QLatin1Char('n') || kind == QLatin1Char('m');
        pattern.valid = true;
        return pattern;
    }
    // first and last bound the run of pattern characters. Whatever lies between them is the core;
    // what comes before and after is kept as prefix and suffix, so "#,##0.00 DA" gives core
    // "#,##0.00" and suffix " DA".
    int first = -1, last = -1;
    for (int i = 0; i < section.size(); ++i)
        if (QStringLiteral("0#,.").contains(section[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    if (first < 0)
        return pattern;
    const QString core = section.mid(first, last - first + 1);
    // A run of only ',' and '.' holds no digit place, so it is not a number pattern.
    if (!core.contains(QLatin1Char('0')) && !core.contains(QLatin1Char('#')))
        return pattern;
    pattern.prefix = section.left(first);
    pattern.suffix = section.mid(last + 1);
    const int dot = core.indexOf(QLatin1Char('.'));
    const QString integral = dot < 0 ? core : core.left(dot);
    const QString decimals = dot < 0 ? QString() : core.mid(dot + 1);
    // Only a ',' before the dot asks for grouping. In the decimals, '0' places are required and
    // '#' places optional: "0.0#" gives 1 and 2.
    pattern.thousands = integral.contains(QLatin1Char(','));
    pattern.minDecimals = int(decimals.count(QLatin1Char('0')));
    pattern.maxDecimals = pattern.minDecimals + int(decimals.count(QLatin1Char('#')));
    pattern.valid = true;
    return pattern;
}

// A report formats every value of a column with the same few formats: each is read once, and
// the one used last is found again without hashing it.
const NumberPattern& numberPattern(const QString& format) {
    // One cache per thread, so threads never share it; it is emptied once it holds more than 256
    // formats. The returned reference is lastPattern, which the next call on the same thread
    // overwrites.
    thread_local QHash<QString, NumberPattern> known;
    thread_local QString lastFormat;
    thread_local NumberPattern lastPattern;
    if (format == lastFormat && !lastFormat.isNull())
        return lastPattern;
    auto it = known.constFind(format);
    if (it == known.constEnd()) {
        if (known.size() > 256)
            known.clear();
        it = known.insert(format, parseNumberPattern(format));
    }
    lastFormat = format;
    // A copy, so the returned reference stays valid when a later call clears the hash or inserts
    // into it.
    lastPattern = *it;
    return lastPattern;
}

// The locale with or without its thousands separator: made once per locale rather than for
// every number (setting the options copies the locale's data).
const QLocale& numberLocale(const QLocale& locale, bool thousands) {
    // Only the last locale is kept, and a call with another locale rebuilds all three copies.
    // grouped has every number option cleared, so it shows the group separator even when the given
    // locale omits it.
    struct Variants {
        QLocale base;
        QLocale grouped;
        QLocale plain;
    };
    thread_local std::optional<Variants> variants;
    if (!variants || !(variants->base == locale)) {
        variants.emplace(Variants{locale, locale, locale});
        variants->grouped.setNumberOptions(QLocale::NumberOptions());
        variants->plain.setNumberOptions(QLocale::OmitGroupSeparator);
    }
    return thousands ? variants->grouped : variants->plain;
}

// "dd/MM/yyyy", written directly for the years the four digits hold.
QString dayMonthYear(const QDate& date) {
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    // Invalid dates and years outside 1 to 9999 go through QDate::toString. The others are written
    // digit by digit, so day 7 of month 3 starts with "07/03/".
    if (!date.isValid() || year < 1 || year > 9999)
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    const char16_t text[10] = {
        char16_t(u'0' + day / 10),    char16_t(u'0' + day % 10),        u'/',
        char16_t(u'0' + month / 10),  char16_t(u'0' + month % 10),      u'/',
        char16_t(u'0' + year / 1000), char16_t(u'0' + year / 100 % 10), char16_t(u'0' + year / 10 % 10),
        char16_t(u'0' + year % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

bool looksLikeDateFormat(const QString& format) {
    // Only a 'd' or a 'y', in either case, makes a format a date format; otherwise dates keep
    // their default display.
    return format.contains(QLatin1Char('d'), Qt::CaseInsensitive) ||
           format.contains(QLatin1Char('y'), Qt::CaseInsensitive);
}

// Pascal style "dd/mm/yyyy hh:nn" to Qt's "dd/MM/yyyy hh:mm".
QString qtDateFormat(const QString& format) {
    // Each lowercase 'm' becomes Qt's month 'M' and each 'n' becomes Qt's minute 'm'. An uppercase
    // 'M' is left alone, so "dd/MM/yyyy" passes through unchanged.
    QString result;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('m'))
            result += QLatin1Char('M');
        else if (c == QLatin1Char('n'))
            result += QLatin1Char('m');
        else
            result += c;
    }
    return result;
}

QString formatNumber(double number, const NumberPattern& pattern, const QLocale& locale) {
    // Prints with maxDecimals, then drops trailing zeros beyond minDecimals, and the decimal point
    // too when no decimals remain: "0.0#" turns 2.50 into "2.5", and "0.##" turns 3.00 into "3".
    const QLocale& numbers = numberLocale(locale, pattern.thousands);
    // Half away from zero on the decimal number the value stands for: 5800.205 shows 5800.21.
    double rounded = kit::roundedValue(number, pattern.maxDecimals);
    if (rounded == 0)
        rounded = 0; // never "-0.00"
    QString text = numbers.toString(rounded, 'f', pattern.maxDecimals);
    if (pattern.maxDecimals > pattern.minDecimals) {
        const QString point = numbers.decimalPoint();
        int keep = int(text.size());
        int decimalsLeft = pattern.maxDecimals;
        while (decimalsLeft > pattern.minDecimals && text[keep - 1] == QLatin1Char('0')) {
            --keep;
            --decimalsLeft;
        }
        text.truncate(keep);
        if (decimalsLeft == 0 && text.endsWith(point))
            text.chop(point.size());
    }
    return pattern.prefix + text + pattern.suffix;
}

// Integral types print with QString::number through toLongLong, with no locale separators. NaN and
// infinity show nothing. A whole double below 1e15 prints as an integer (12.0 gives "12"); other
// doubles get 15 significant digits in the ungrouped locale.
QString plainNumber(const QVariant& value, const QLocale& locale) {
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float)
        return QString::number(value.toLongLong());
    const double number = value.toDouble();
    if (std::isnan(number) || std::isinf(number))
        return {};
    const QLocale& plain = numberLocale(locale, false);
    if (number == std::trunc(number) && std::abs(number) < 1e15)
        return plain.toString(qlonglong(number));
    return plain.toString(number, 'g', 15);
}

} // namespace

// Null or invalid values show nothing. The format applies to a date only when it looks like a date
// format, and to a number only when it parses as a number pattern. Times always show hh:mm and
// booleans True or False, whatever the format.
QString formatValue(const QVariant& value, const QString& format, const QLocale& locale) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate& date = *static_cast<const QDate*>(value.constData());
        if (format.isEmpty() || !looksLikeDateFormat(format))
            return dayMonthYear(date);
        const QString qtFormat = qtDateFormat(format);
        return qtFormat == QLatin1String("dd/MM/yyyy") ? dayMonthYear(date) : date.toString(qtFormat);
    }
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        // With no date format, a date-time at midnight shows its date only; any other time adds
        // hh:mm.
        if (format.isEmpty() || !looksLikeDateFormat(format))
            return moment.time() == QTime(0, 0) ? moment.date().toString(QStringLiteral("dd/MM/yyyy"))
                                                : moment.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
        return moment.toString(qtDateFormat(format));
    }
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("hh:mm"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        break;
    }
    if (isNumber(value)) {
        if (!format.isEmpty())
            if (const NumberPattern& pattern = numberPattern(format); pattern.valid)
                return formatNumber(value.toDouble(), pattern, locale);
        return plainNumber(value, locale);
    }
    return value.toString();
}

int numberFormatDecimals(const QString& format) {
    const NumberPattern& pattern = numberPattern(format);
    return pattern.valid ? pattern.maxDecimals : -1;
}

QString spreadsheetNumberFormat(const QString& format) {
    const NumberPattern& pattern = numberPattern(format);
    if (!pattern.valid)
        return {};
    // Prefix and suffix are dropped and the integral part is rebuilt as "#,##0" or "0": "%2.2n"
    // gives "#,##0.00", "0.0#" gives "0.0#", and a pattern with no decimals gives no point.
    QString text = pattern.thousands ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (pattern.maxDecimals > 0)
        text += QLatin1Char('.') + QString(pattern.minDecimals, QLatin1Char('0')) +
                QString(pattern.maxDecimals - pattern.minDecimals, QLatin1Char('#'));
    return text;
}

} // namespace report
