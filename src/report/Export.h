#pragma once

#include "report/PreparedReport.h"
#include "report/Progress.h"

#include <QString>

namespace report {

// Writes every page as PDF (vector text with embedded fonts, pictures as scaled down before).
// An existing file is replaced once the whole document is written; nothing is opened
// afterwards. False with `error` set when the file cannot be written, false with `error`
// empty when `progress` (counting pages) stopped the work: then nothing is written.
bool exportPdf(const PreparedReport& report, const QString& path, QString* error = nullptr,
               const Progress& progress = {});

// Writes the texts of every page into one worksheet, page furniture left out: columns from the
// left and right edges of the data rows' texts (and their widths from those texts), rows from
// the texts' tops, page after page. A text spanning several columns (a title, a group head, a
// label) is written in cells merged over them; each text keeps cells of its own. A text
// showing one number or date becomes a typed cell with its display format, a number rounded
// as it is printed. An existing file is replaced once the whole workbook is written; failure
// and cancellation as for the PDF.
bool exportXlsx(const PreparedReport& report, const QString& path, QString* error = nullptr,
                const Progress& progress = {});

} // namespace report
