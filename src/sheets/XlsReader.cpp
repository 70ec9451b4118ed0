#include "sheets/XlsReader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <freexl.h>

namespace sheets {

namespace {

constexpr unsigned kMaxRows = 1048576;

QString unreadable() {
    return QCoreApplication::translate("sheets",
                                       "Le classeur Excel 97-2003 est endommagé ou protégé : il ne peut "
                                       "pas être lu.");
}

// Closes the workbook whatever way the reading ends.
class Handle {
public:
    explicit Handle(const QString& path) {
        if (freexl_open(QFile::encodeName(path).constData(), &handle_) != FREEXL_OK) {
            if (handle_)
                freexl_close(handle_);
            handle_ = nullptr;
            throw Unreadable(unreadable());
        }
    }
    ~Handle() { freexl_close(handle_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    const void* get() const { return handle_; }

private:
    const void* handle_ = nullptr;
};

QVariant cellValue(const FreeXL_CellValue& cell) {
    switch (cell.type) {
    case FREEXL_CELL_INT:
        return double(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return cell.value.double_value;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(cell.value.text_value);
    case FREEXL_CELL_DATE:
        return QDate::fromString(QString::fromLatin1(cell.value.text_value), Qt::ISODate);
    case FREEXL_CELL_DATETIME: {
        const QDateTime moment = QDateTime::fromString(QString::fromLatin1(cell.value.text_value),
                                                       QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return moment.time() == QTime(0, 0) ? QVariant(moment.date()) : QVariant(moment);
    }
    case FREEXL_CELL_TIME:
        return QTime::fromString(QString::fromLatin1(cell.value.text_value), QStringLiteral("HH:mm:ss"));
    default:
        return {};
    }
}

} // namespace

Table readXls(const QString& path, const QString& sheet) {
    Handle workbook(path);
    unsigned count = 0;
    if (freexl_get_info(workbook.get(), FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw Unreadable(unreadable());
    Table table;
    for (unsigned i = 0; i < count && i < 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(workbook.get(), static_cast<unsigned short>(i), &name) != FREEXL_OK)
            throw Unreadable(unreadable());
        table.sheetNames << QString::fromUtf8(name);
    }
    const int chosen = chooseSheet(table.sheetNames, sheet);
    table.sheetName = table.sheetNames[chosen];
    unsigned rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(workbook.get(), static_cast<unsigned short>(chosen)) != FREEXL_OK ||
        freexl_worksheet_dimensions(workbook.get(), &rows, &columns) != FREEXL_OK)
        throw Unreadable(unreadable());
    rows = std::min(rows, kMaxRows);
    table.rows.resize(rows);
    for (unsigned r = 0; r < rows; ++r) {
        Row& row = table.rows[r];
        row.resize(columns);
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            if (freexl_get_cell_value(workbook.get(), r, c, &cell) == FREEXL_OK)
                row[c] = cellValue(cell);
        }
        trimRow(row);
    }
    trimTable(table);
    return table;
}

} // namespace sheets
