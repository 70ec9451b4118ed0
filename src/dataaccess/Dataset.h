#pragma once

#include "dataaccess/Connection.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace da {

// A named set of rows held in memory: either the result of an SQL text with :named
// parameters (opening fetches every row at once, so no read keeps a transaction open), or a
// set filled by the program itself. It has a current row, announced on every change, and
// serves as an item model for grids and lookups (raw values under Qt::EditRole).
class Dataset : public QAbstractTableModel {
    Q_OBJECT
public:
    // A query dataset over the connection.
    Dataset(Connection* connection, const QString& name, const QString& sql = {}, QObject* parent = nullptr);
    // An in-memory dataset with the given fields.
    Dataset(const QString& name, const QStringList& fields, QObject* parent = nullptr);

    QString name() const { return name_; }
    Connection* connection() const { return connection_; }

    void setSql(const QString& sql);
    QString sql() const { return sql_; }
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams();

    // Fields that identify a row; refresh() keeps the current row by them. Default: the first field.
    void setKeyFields(const QStringList& fields);

    void open();
    void close();
    bool isOpen() const { return open_; }
    // Same SQL and parameters again, keeping the current row by key where it still exists.
    void refresh();
    // Reads the current row again by its key; a row gone from the database is dropped.
    void refreshCurrentRow();

    QStringList fieldNames() const { return fields_; }
    int fieldIndex(const QString& field) const;
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }
    int count() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }

    QVariant value(int row, int field) const;
    QVariant value(int row, const QString& field) const;
    const Row& rowAt(int row) const { return rows_.at(row); }

    // The current row: -1 when the set is empty.
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    void first() { setCurrentRow(rows_.isEmpty() ? -1 : 0); }
    void last() { setCurrentRow(int(rows_.size()) - 1); }
    QVariant field(const QString& name) const; // value in the current row (null when none)
    QString text(const QString& name) const;   // the same as text; null gives ""

    // Makes the first row whose fields equal the given values current; false when none does.
    bool locate(const QVariantHash& values);
    bool locate(const QString& field, const QVariant& value) { return locate(QVariantHash{{field, value}}); }
    int find(const QVariantHash& values) const;

    // Rows written by the program itself (in-memory sets and one-row report sets).
    void setFields(const QStringList& fields);
    int appendRow(const Row& row = {});
    void setValue(int row, const QString& field, const QVariant& value);
    void removeRowAt(int row);
    void clearRows();

    // Item model.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void currentRowChanged(int row);
    void opened();
    void closed();

private:
    void load(const ResultSet& result, int preferredRow);
    void assignFields(const QStringList& fields);
    QVariantHash keyOf(int row) const;
    void onConnectionClosing();

    QPointer<Connection> connection_;
    QString name_;
    QString sql_;
    QVariantHash params_;
    QStringList keyFields_;
    QStringList fields_;
    QHash<QString, int> fieldIndex_;
    QVector<Row> rows_;
    int current_ = -1;
    bool open_ = false;
};

} // namespace da
