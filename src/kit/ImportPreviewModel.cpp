/*
 * Holds the dry run's rows and shows them as a table of three fixed columns followed by one column
 * per field, each field's value read from the row by its key. Every setter wraps its change in a
 * model reset. In rejected-only mode, shownRow maps a grid line through rejected_, which
 * listRejected rebuilds after each change of rows or mode.
 */
#include "kit/ImportPreviewModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

namespace kit {

ImportPreviewModel::ImportPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void ImportPreviewModel::setFields(const QList<ImportField>& fields) {
    beginResetModel();
    fields_ = fields;
    endResetModel();
}

void ImportPreviewModel::setRows(QVector<ImportRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    // Counting the accepted rows once per load lets rejectedCount() be the rest of rows_.
    accepted_ =
        int(std::count_if(rows_.cbegin(), rows_.cend(), [](const ImportRow& row) { return row.accepted(); }));
    listRejected();
    endResetModel();
}

void ImportPreviewModel::setRejectedOnly(bool only) {
    // An unchanged mode returns early, so the view is not reset for nothing.
    if (only == rejectedOnly_)
        return;
    beginResetModel();
    rejectedOnly_ = only;
    listRejected();
    endResetModel();
}

void ImportPreviewModel::listRejected() {
    rejected_.clear();
    // Outside rejected-only mode the index list stays empty, and shownRow uses the grid line
    // directly.
    if (!rejectedOnly_)
        return;
    for (int r = 0; r < rows_.size(); ++r)
        if (!rows_[r].accepted())
            rejected_.append(r);
}

const ImportRow& ImportPreviewModel::shownRow(int row) const {
    return rows_[rejectedOnly_ ? rejected_[row] : row];
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return int(rejectedOnly_ ? rejected_.size() : rows_.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FirstFieldColumn + int(fields_.size());
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ImportRow& row = shownRow(index.row());
    if (role == Qt::ForegroundRole)
        return row.accepted() ? QVariant() : QVariant(QBrush(QColor(0xB0, 0x00, 0x00)));
    if (role == Qt::ToolTipRole)
        return row.message.isEmpty() ? QVariant() : QVariant(row.message);
    if (role == Qt::TextAlignmentRole && index.column() == LineColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case LineColumn:
        return row.line;
    case VerdictColumn:
        return row.accepted() ? tr("Accepté") : tr("Rejeté");
    case MessageColumn:
        return row.message;
    default:
        // Columns past MessageColumn are fields: column 3 shows fields_[0], read from the row by
        // its key.
        return row.text(fields_[index.column() - FirstFieldColumn].key);
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Anything but horizontal display text within range falls back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case LineColumn:
        return tr("Ligne");
    case VerdictColumn:
        return tr("Résultat");
    case MessageColumn:
        return tr("Message");
    default:
        return fields_[section - FirstFieldColumn].caption;
    }
}

} // namespace kit
