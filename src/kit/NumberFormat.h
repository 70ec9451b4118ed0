#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace kit {

// Display formats of amounts and quantities: "0.00" gives two decimals with the locale's
// decimal separator, "#,##0.00" adds the locale's thousands separator, "0" a whole number.
// An empty format leaves a value as the locale writes it.
QString formatNumber(double value, const QString& format, const QLocale& locale = QLocale());
// A cell's text: numbers through the format, other values as they are, null as "".
QString formatValue(const QVariant& value, const QString& format, const QLocale& locale = QLocale());
bool isNumeric(const QVariant& value);

} // namespace kit
