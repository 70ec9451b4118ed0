#pragma once

#include <QString>

namespace kit {

class Grid;
class ProgressDisplay;

// What writing a grid to a workbook did.
struct GridExportResult {
    enum class Status { Written, Cancelled, Failed };
    Status status = Status::Failed;
    int rows = 0;  // rows written (Written only)
    QString error; // why, in French (Failed only)
};

// Writes what the grid shows to an XLSX workbook at path: the rows left by its filters, in the
// order shown, and its shown columns in their visual order under their captions, with the
// dataset's typed values (numbers in their column's format, dates as dates). The sheet is
// named after sheetName. With a progress display (counting rows, then the compression), the user
// may cancel: then, as on a failure,
// no file is left and an existing one keeps its content. A change of the dataset during the
// work stops it the same way.
GridExportResult exportGrid(const Grid& grid, const QString& path, const QString& sheetName,
                            ProgressDisplay* progress = nullptr);

// The units of a progress display that the compression of the workbook takes after its rows:
// a display for an export of n rows counts n + exportCompressionShare(n).
int exportCompressionShare(int rows);

// The file name offered for an export: the caption and today's date, without the characters
// file systems refuse.
QString exportFileName(const QString& caption);

} // namespace kit
