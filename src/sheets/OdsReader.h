#pragma once

#include "sheets/Table.h"

namespace sheets {

// Reads one table of an OpenDocument spreadsheet (.ods): the first, or the one named.
// Repeated rows and cells are expanded only where something follows them, so the endless
// empty rows an office program writes after the data cost nothing.
Table readOds(const QString& path, const QString& sheet = {});

} // namespace sheets
