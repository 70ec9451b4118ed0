#pragma once

#include "sheets/Table.h"

#include <QString>
#include <QVector>
#include <memory>

namespace sheets {

// One column of a written sheet: its heading and how its numbers are shown.
struct WrittenColumn {
    QString caption;
    // A number format of the lists: "0.00", "#,##0.00", "0"; any other text (or none) leaves
    // numbers as stored. Dates, times and texts take their own formats whatever this says.
    QString numberFormat = {};
};

// Writes one sheet of rows into a new XLSX workbook, row after row, holding only the current
// row in memory, so a list of hundreds of thousands of rows costs no more than a short one.
// Cells keep their types (as sheets::read gives them back): numbers, booleans, QDate,
// QDateTime and QTime as dates and times with a date format, everything else as text (cut at
// the 32,767 characters a cell can hold); an invalid QVariant leaves the cell empty.
// The heading row is bold and stays in view while scrolling, with a filter button per column.
//
// The workbook is written beside the target under a reserved name and takes the target's
// place only when finish() succeeds: a writer destroyed before (cancelled work, an error)
// leaves nothing behind, and an existing file with that name stays as it was.
class XlsxWriter {
public:
    // Reserves the file at once; check ok() before adding rows.
    XlsxWriter(const QString& path, const QString& sheetName, const QVector<WrittenColumn>& columns);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // False once something failed; error() then says why, in French.
    bool ok() const;
    QString error() const;

    // Cells past the last column are dropped. False (and nothing more written) when the
    // writer has failed or the sheet is full.
    bool addRow(const Row& row);
    int rowsWritten() const;

    // Closes the workbook and puts it in the target's place. False with error() set when the
    // file could not be written; the target is then as it was.
    bool finish();
    // finish() in its two steps. close() writes the workbook out under the reserved name (the
    // long part on a large sheet, which may run on another thread: nothing else may use the
    // writer meanwhile); commit() then puts it in the target's place.
    bool close();
    bool commit();

    // Data rows a sheet can hold under its heading row.
    static constexpr int kMaxRows = 1048575;
    // The longest text a cell holds.
    static constexpr int kMaxText = 32767;

    // A sheet name Excel accepts made from a caption: no []:*?/\, no apostrophe at either
    // end, 31 characters at most, never empty.
    static QString sheetNameFor(const QString& caption);

private:
    struct State;
    std::unique_ptr<State> d;
};

// Writes a whole table at once; false with `error` set (in French) when the file could not
// be written.
bool writeXlsx(const QString& path, const QString& sheetName, const QVector<WrittenColumn>& columns,
               const QVector<Row>& rows, QString* error = nullptr);

} // namespace sheets
