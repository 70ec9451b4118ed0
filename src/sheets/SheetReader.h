#pragma once

#include "sheets/Table.h"

namespace sheets {

// What reading a file gave: the table, or why it could not be read (in French, for the user).
struct ReadResult {
    Table table;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Reads a spreadsheet whatever office program made it: XLSX, ODS, XLS or CSV (also .txt).
// The kind is told by the file's first bytes, the extension deciding between the zip
// formats and for text. sheet names the sheet to read; empty means the first. Never throws.
ReadResult read(const QString& path, const QString& sheet = {});

} // namespace sheets
