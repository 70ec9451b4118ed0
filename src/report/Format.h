#pragma once

#include <QLocale>
#include <QString>
#include <QVariant>

namespace report {

// Display of one value with a display format, in the program's locale (kit/ProgramLocale.h):
// numbers "0.00", "#,##0.00", "0", "#,##0.00 DA" (text before and after the pattern kept) or
// "%2.2f" / "%2.2n"; dates "dd/mm/yyyy" (also "dd/MM/yyyy"). No format: dates as dd/MM/yyyy,
// whole numbers without decimals, other numbers as they are. Null shows nothing. Numbers are
// rounded half away from zero on the decimal number they stand for (kit/Money.h).
QString formatValue(const QVariant& value, const QString& format, const QLocale& locale = QLocale());

// The decimals a number format shows at most (2 for "#,##0.00 DA", "%2.2n"); -1 when the
// format is not a number format. Values shown and totals are rounded to them.
int numberFormatDecimals(const QString& format);

// The same number pattern in spreadsheet notation ("#,##0.00"), empty when the format is not
// a number format.
QString spreadsheetNumberFormat(const QString& format);

} // namespace report
