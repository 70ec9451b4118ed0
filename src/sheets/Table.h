#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <stdexcept>

namespace sheets {

// One row of cells. A cell is an invalid QVariant when empty, otherwise a QString, a double,
// a bool, a QDate, a QDateTime or a QTime, as the file typed it (CSV cells are always text).
using Row = QVector<QVariant>;

// What a reader found in one sheet of a file. Trailing empty cells of a row and trailing
// empty rows are dropped, so files saved by different programs compare equal.
struct Table {
    QStringList sheetNames; // every sheet of the workbook, in order (one unnamed for CSV)
    QString sheetName;      // the sheet that was read
    QVector<Row> rows;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const;
    // Empty past the end of a row or of the table.
    QVariant cell(int row, int column) const;
};

// Why a file could not be read, in words for the user.
class Unreadable : public std::runtime_error {
public:
    explicit Unreadable(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Whether a cell holds a number of any of Qt's number types.
bool isNumber(const QVariant& value);

// Shared by the readers: drops trailing empties and returns the cleaned row.
void trimRow(Row& row);
void trimTable(Table& table);

// Picks the sheet to read among names: the first when wanted is empty, else the one named
// so (case ignored). Throws Unreadable when there is no such sheet.
int chooseSheet(const QStringList& names, const QString& wanted);

} // namespace sheets
