#include "dataaccess/Dataset.h"

#include "dataaccess/DbError.h"

namespace da {

Dataset::Dataset(Connection* connection, const QString& name, const QString& sql, QObject* parent)
    : QAbstractTableModel(parent), connection_(connection), name_(name), sql_(sql) {
    setObjectName(name);
    if (connection)
        connect(connection, &Connection::aboutToClose, this, &Dataset::onConnectionClosing);
}

Dataset::Dataset(const QString& name, const QStringList& fields, QObject* parent)
    : QAbstractTableModel(parent), name_(name) {
    setObjectName(name);
    setFields(fields);
    open_ = true;
}

void Dataset::setSql(const QString& sql) {
    sql_ = sql;
}

void Dataset::setParam(const QString& name, const QVariant& value) {
    params_.insert(name, value);
}

QVariant Dataset::param(const QString& name) const {
    return params_.value(name);
}

void Dataset::clearParams() {
    params_.clear();
}

void Dataset::setKeyFields(const QStringList& fields) {
    keyFields_ = fields;
}

void Dataset::open() {
    if (!connection_)
        return;
    load(connection_->select(sql_, params_), 0);
}

void Dataset::close() {
    if (!open_ && rows_.isEmpty())
        return;
    beginResetModel();
    rows_.clear();
    open_ = false;
    endResetModel();
    if (current_ != -1) {
        current_ = -1;
        emit currentRowChanged(-1);
    }
    emit closed();
}

void Dataset::onConnectionClosing() {
    if (connection_)
        close();
}

void Dataset::refresh() {
    if (!connection_)
        return;
    const QVariantHash key = keyOf(current_);
    const ResultSet result = connection_->select(sql_, params_);
    int preferred = 0;
    if (!key.isEmpty()) {
        // Find the row again by its key in the fresh result.
        QVector<int> keyColumns;
        for (auto it = key.cbegin(); it != key.cend(); ++it)
            keyColumns << int(result.fields.indexOf(it.key()));
        for (int r = 0; r < result.rows.size(); ++r) {
            bool same = true;
            int k = 0;
            for (auto it = key.cbegin(); it != key.cend() && same; ++it, ++k)
                same = keyColumns[k] >= 0 && result.rows[r][keyColumns[k]] == it.value();
            if (same) {
                preferred = r;
                break;
            }
        }
    }
    load(result, preferred);
}

void Dataset::refreshCurrentRow() {
    // Reading the whole set again is the one way that is right for every SQL text.
    refresh();
}

void Dataset::load(const ResultSet& result, int preferredRow) {
    beginResetModel();
    if (result.fields != fields_)
        assignFields(result.fields);
    rows_ = result.rows;
    open_ = true;
    const int previous = current_;
    current_ = rows_.isEmpty() ? -1 : qBound(0, preferredRow, int(rows_.size()) - 1);
    endResetModel();
    emit opened();
    // Announced even when the index is the same: the row under it may be another one.
    Q_UNUSED(previous);
    emit currentRowChanged(current_);
}

QVariantHash Dataset::keyOf(int row) const {
    QVariantHash key;
    if (row < 0 || row >= rows_.size() || fields_.isEmpty())
        return key;
    const QStringList keys = keyFields_.isEmpty() ? QStringList{fields_.first()} : keyFields_;
    for (const QString& field : keys) {
        const int index = fieldIndex(field);
        if (index >= 0)
            key.insert(field, rows_[row][index]);
    }
    return key;
}

int Dataset::fieldIndex(const QString& field) const {
    auto it = fieldIndex_.constFind(field);
    if (it != fieldIndex_.constEnd())
        return *it;
    // Field names are upper case in the database; callers may write them otherwise.
    it = fieldIndex_.constFind(field.toUpper());
    return it != fieldIndex_.constEnd() ? *it : -1;
}

QVariant Dataset::value(int row, int field) const {
    if (row < 0 || row >= rows_.size() || field < 0 || field >= rows_[row].size())
        return {};
    return rows_[row][field];
}

QVariant Dataset::value(int row, const QString& field) const {
    return value(row, fieldIndex(field));
}

void Dataset::setCurrentRow(int row) {
    const int bounded = rows_.isEmpty() ? -1 : qBound(0, row, int(rows_.size()) - 1);
    if (bounded == current_)
        return;
    current_ = bounded;
    emit currentRowChanged(current_);
}

QVariant Dataset::field(const QString& name) const {
    return value(current_, name);
}

QString Dataset::text(const QString& name) const {
    const QVariant v = field(name);
    return v.isNull() ? QString() : v.toString();
}

int Dataset::find(const QVariantHash& values) const {
    QVector<QPair<int, QVariant>> wanted;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int index = fieldIndex(it.key());
        if (index < 0)
            return -1;
        wanted.append({index, it.value()});
    }
    for (int r = 0; r < rows_.size(); ++r) {
        bool same = true;
        for (const auto& [index, v] : wanted) {
            const QVariant& have = rows_[r][index];
            if (have.isNull() != v.isNull() ||
                (!v.isNull() && have != v && have.toString() != v.toString())) {
                same = false;
                break;
            }
        }
        if (same)
            return r;
    }
    return -1;
}

bool Dataset::locate(const QVariantHash& values) {
    const int row = find(values);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

void Dataset::setFields(const QStringList& fields) {
    beginResetModel();
    assignFields(fields);
    endResetModel();
}

// Inside a reset already begun: a second one would nest.
void Dataset::assignFields(const QStringList& fields) {
    fields_ = fields;
    fieldIndex_.clear();
    for (int i = 0; i < fields_.size(); ++i)
        fieldIndex_.insert(fields_[i], i);
    for (Row& row : rows_)
        row.resize(fields_.size());
}

int Dataset::appendRow(const Row& row) {
    const int index = int(rows_.size());
    beginInsertRows({}, index, index);
    Row copy = row;
    copy.resize(fields_.size());
    rows_.append(copy);
    open_ = true;
    endInsertRows();
    if (current_ < 0)
        setCurrentRow(index);
    return index;
}

void Dataset::setValue(int row, const QString& field, const QVariant& value) {
    const int column = fieldIndex(field);
    if (row < 0 || row >= rows_.size() || column < 0)
        return;
    rows_[row][column] = value;
    emit dataChanged(index(row, column), index(row, column));
}

void Dataset::removeRowAt(int row) {
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    endRemoveRows();
    const int next = rows_.isEmpty() ? -1 : qMin(row, int(rows_.size()) - 1);
    current_ = -2; // force the announcement
    setCurrentRow(next);
}

void Dataset::clearRows() {
    beginResetModel();
    rows_.clear();
    endResetModel();
    setCurrentRow(-1);
}

int Dataset::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int Dataset::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fields_.size());
}

QVariant Dataset::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value(index.row(), index.column());
    return {};
}

QVariant Dataset::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < fields_.size())
        return fields_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace da
