#include "sheets/Table.h"

#include <QCoreApplication>
#include <algorithm>

namespace sheets {

int Table::columnCount() const {
    qsizetype widest = 0;
    for (const Row& row : rows)
        widest = std::max(widest, row.size());
    return int(widest);
}

QVariant Table::cell(int row, int column) const {
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return {};
    return rows[row][column];
}

namespace {
bool empty(const QVariant& cell) {
    return !cell.isValid() || (cell.typeId() == QMetaType::QString && cell.toString().isEmpty());
}
} // namespace

void trimRow(Row& row) {
    while (!row.isEmpty() && empty(row.last()))
        row.removeLast();
    for (QVariant& cell : row)
        if (empty(cell))
            cell = QVariant();
}

void trimTable(Table& table) {
    for (Row& row : table.rows)
        trimRow(row);
    while (!table.rows.isEmpty() && table.rows.last().isEmpty())
        table.rows.removeLast();
}

int chooseSheet(const QStringList& names, const QString& wanted) {
    if (names.isEmpty())
        throw Unreadable(QCoreApplication::translate("sheets", "Le classeur ne contient aucune feuille."));
    if (wanted.isEmpty())
        return 0;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    throw Unreadable(
        QCoreApplication::translate("sheets", "Le classeur ne contient pas de feuille « %1 ».").arg(wanted));
}

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace sheets
