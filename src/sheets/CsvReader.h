#pragma once

#include "sheets/Table.h"

#include <QByteArray>

namespace sheets {

// Text decoding of a CSV file: UTF-8 (with or without its byte-order mark), UTF-16 with its
// mark (Excel's "Unicode text"), and otherwise Windows-1252, which is what office programs on
// French Windows write when the bytes are not valid UTF-8.
QString decodeText(const QByteArray& bytes);

// The field separator of a CSV text: ';', ',' or tab, whichever splits the header line most
// (outside quotes); ';' when none does.
QChar detectSeparator(const QString& text);

// Splits CSV text into rows: quoted fields may hold separators, doubled quotes and line breaks.
Table parseCsv(const QString& text, QChar separator);

Table readCsv(const QByteArray& bytes);

} // namespace sheets
