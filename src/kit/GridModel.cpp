#include "kit/GridModel.h"

#include "kit/NumberFormat.h"
#include "kit/SearchText.h"

namespace kit {

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::setSource(da::Dataset* dataset) {
    if (source_)
        source_->disconnect(this);
    source_ = dataset;
    if (dataset) {
        connect(dataset, &QAbstractItemModel::modelReset, this, &GridModel::sourceChanged);
        connect(dataset, &QAbstractItemModel::rowsInserted, this, &GridModel::sourceChanged);
        connect(dataset, &QAbstractItemModel::rowsRemoved, this, &GridModel::sourceChanged);
        connect(dataset, &QAbstractItemModel::layoutChanged, this, &GridModel::sourceChanged);
        connect(dataset, &QAbstractItemModel::dataChanged, this, &GridModel::sourceChanged);
    }
    sourceChanged();
}

void GridModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    mapFields();
    searchText_.clear();
    endResetModel();
    rebuild();
}

int GridModel::columnOf(const QString& field) const {
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void GridModel::setColumnVisible(int column, bool visible) {
    if (column < 0 || column >= columns_.size() || columns_[column].visible == visible)
        return;
    columns_[column].visible = visible;
    // What can be searched changed with what can be seen.
    searchText_.clear();
    if (!filterText_.isEmpty())
        rebuild();
}

void GridModel::setFilterText(const QString& text) {
    if (text == filterText_)
        return;
    filterText_ = text;
    rebuild();
}

int GridModel::sourceRow(int row) const {
    if (row < 0 || row >= rows_.size())
        return -1;
    return rows_[row];
}

int GridModel::rowOf(int sourceRow) const {
    if (sourceRow < 0)
        return -1;
    if (!filtered_)
        return sourceRow < rows_.size() ? sourceRow : -1;
    // Matching rows keep the source order, so the list is sorted.
    const auto it = std::lower_bound(rows_.cbegin(), rows_.cend(), sourceRow);
    return it != rows_.cend() && *it == sourceRow ? int(it - rows_.cbegin()) : -1;
}

QString GridModel::displayText(int sourceRow, int column) const {
    if (!source_ || column < 0 || column >= columns_.size())
        return {};
    return formatValue(source_->value(sourceRow, fieldOfColumn_[column]), columns_[column].format);
}

void GridModel::mapFields() {
    fieldOfColumn_.clear();
    for (const GridColumn& column : columns_)
        fieldOfColumn_ << (source_ ? source_->fieldIndex(column.field) : -1);
}

void GridModel::sourceChanged() {
    mapFields();
    searchText_.clear();
    rebuild();
}

bool GridModel::matches(int sourceRow, const QString& folded) const {
    if (searchText_.size() != source_->count()) {
        searchText_.resize(source_->count());
        searchText_.fill(QString());
    }
    QString& text = searchText_[sourceRow];
    if (text.isNull()) {
        QStringList parts;
        for (int c = 0; c < columns_.size(); ++c)
            if (columns_[c].visible)
                parts << displayText(sourceRow, c);
        // A separator that nobody types keeps a match from spanning two cells.
        text = foldForSearch(parts.join(QChar(0x1f)));
    }
    return text.contains(folded);
}

void GridModel::rebuild() {
    beginResetModel();
    rows_.clear();
    const int count = source_ ? source_->count() : 0;
    const QString folded = foldForSearch(filterText_.trimmed());
    filtered_ = !folded.isEmpty();
    rows_.reserve(count);
    for (int r = 0; r < count; ++r)
        if (!filtered_ || matches(r, folded))
            rows_ << r;
    endResetModel();
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !source_)
        return {};
    const int row = sourceRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return displayText(row, index.column());
    case Qt::EditRole:
        return source_->value(row, fieldOfColumn_[index.column()]);
    case Qt::TextAlignmentRole: {
        const bool number = isNumeric(source_->value(row, fieldOfColumn_[index.column()]));
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_[section].caption;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString(); // the row indicator draws itself
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace kit
