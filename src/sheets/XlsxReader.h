#pragma once

#include "sheets/Table.h"

namespace sheets {

// Reads one sheet of an Office Open XML workbook (.xlsx): the first, or the one named.
// Numbers shown with a date or time format come back as QDate, QTime or QDateTime.
Table readXlsx(const QString& path, const QString& sheet = {});

// Zero-based column of a cell reference such as "AB12"; -1 when it has no letters.
int columnOfReference(QStringView reference);

} // namespace sheets
