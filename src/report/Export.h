#pragma once

#include "report/PreparedReport.h"

#include <QString>

namespace report {

// Writes every page as PDF (vector text with embedded fonts, pictures as scaled down before).
// An existing file is replaced; nothing is opened afterwards.
bool exportPdf(const PreparedReport& report, const QString& path, QString* error = nullptr);

// Writes the texts of every page into one worksheet: columns from the objects' left and right
// edges, rows from their tops, page after page. A text showing one number or date becomes a
// typed cell with its display format. An existing file is replaced.
bool exportXlsx(const PreparedReport& report, const QString& path, QString* error = nullptr);

} // namespace report
