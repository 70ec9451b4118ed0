#pragma once

#include "sheets/Table.h"

namespace sheets {

// Reads one sheet of a legacy Excel workbook (.xls, BIFF 5 to 8): the first, or the one named.
Table readXls(const QString& path, const QString& sheet = {});

} // namespace sheets
