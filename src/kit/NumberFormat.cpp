#include "kit/NumberFormat.h"

#include <QDate>

namespace kit {

QString formatNumber(double value, const QString& format, const QLocale& locale) {
    if (format.isEmpty())
        return locale.toString(value);
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
    QLocale shaped = locale;
    shaped.setNumberOptions(format.contains(QLatin1Char(','))
                                ? QLocale::NumberOptions(QLocale::DefaultNumberOptions)
                                : QLocale::NumberOptions(QLocale::OmitGroupSeparator));
    return shaped.toString(value, 'f', decimals);
}

bool isNumeric(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString formatValue(const QVariant& value, const QString& format, const QLocale& locale) {
    if (value.isNull())
        return {};
    if (!format.isEmpty() && isNumeric(value))
        return formatNumber(value.toDouble(), format, locale);
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return value.toString();
}

} // namespace kit
