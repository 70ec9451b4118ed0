#pragma once

#include "dataaccess/ColumnStore.h"
#include "dataaccess/Connection.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <optional>

namespace da {

// Told how many rows a fetch has read so far, about every 50 ms while it runs; returning
// false cancels the fetch.
using FetchProgress = std::function<bool(int rowsFetched)>;

// A named set of rows held in memory: either the result of an SQL text with :named
// parameters (opening fetches every row at once, so no read keeps a transaction open), or a
// set filled by the program itself. It has a current row, announced on every change, and
// serves as an item model for grids and lookups (raw values under Qt::EditRole).
//
// Model signals: a load (open, refresh), close() and clearRows() reset the model once; every
// other change says exactly what changed: rows inserted (appendRow, refreshKey of a new row),
// rows removed (removeRowAt, a re-read row gone from the database), dataChanged (setValue, a
// re-read row).
//
// Field names are checked: asking for a field the set does not have is a programming error
// (an assertion in debug builds, DbError otherwise), never a silent null. Use hasField() for
// fields that may be missing. Before the first load, while no field is known, names are not
// checked and every value is null.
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

    // Fields that identify a row: refresh() keeps the current row by them and refreshRow()
    // re-reads a row by them. Default: the first field.
    void setKeyFields(const QStringList& fields);
    QStringList keyFields() const;
    // The SQL that reads one row again, taking the key fields as :named parameters (with the
    // dataset's own parameters too). Without it a row is read through the dataset's SQL,
    // filtered on the key fields.
    void setRowSql(const QString& sql) { rowSql_ = sql; }
    QString rowSql() const { return rowSql_; }

    // Called during every fetch of this dataset (open, refresh); see FetchProgress.
    void setFetchProgress(FetchProgress progress) { progress_ = std::move(progress); }

    // Fetches every row. Returns false when the fetch progress cancelled it: the dataset then
    // holds exactly what it held before (rows, fields, current row) and nothing is signalled.
    // Database errors throw DbError and leave the dataset as it was too.
    bool open();
    void close();
    bool isOpen() const { return open_; }
    // Same SQL and parameters again, keeping the current row by key where it still exists.
    // Returns false when cancelled, as open().
    bool refresh();
    // Re-reads that row by its key fields and updates it in place (dataChanged); a row gone
    // from the database, or no longer within the dataset's SQL, is removed (rowsRemoved) and
    // false is returned.
    bool refreshRow(int row);
    // Re-reads the row with that key (field name -> value): updates it when held, appends it
    // (rowsInserted) when new in the database, removes it when gone. Returns its row index,
    // -1 when gone. A dataset not yet open is opened instead.
    int refreshKey(const QVariantHash& key);
    // refreshRow() of the current row.
    void refreshCurrentRow();
    // Takes rows already read (on another connection, in another thread) as its own, in one
    // reset; the first row becomes current.
    void assign(const QStringList& fields, ColumnStore store);

    QStringList fieldNames() const { return fields_; }
    // -1 when there is no such field (no error: for probing).
    int fieldIndex(const QString& field) const;
    bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }
    int count() const { return store_.rowCount(); }
    bool isEmpty() const { return store_.rowCount() == 0; }

    // A row or a column index outside the set gives null.
    QVariant value(int row, int field) const;
    // All the values of one field as they are stored; copying it is cheap (texts are shared).
    const Column& column(int field) const { return store_.column(field); }
    QVariant value(int row, const QString& field) const;
    Row rowAt(int row) const;

    // The current row: -1 when the set is empty.
    int currentRow() const { return current_; }
    void setCurrentRow(int row);
    void first() { setCurrentRow(isEmpty() ? -1 : 0); }
    void last() { setCurrentRow(count() - 1); }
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

    // Heap bytes the rows take, for measuring.
    qint64 storageBytes() const { return store_.bytes(); }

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
    struct Loaded {
        QStringList fields;
        ColumnStore store;
    };

    std::optional<Loaded> fetch();
    void load(Loaded loaded, int preferredRow);
    std::optional<Row> readRow(const QVariantHash& key) const;
    void replaceRow(int row, const Row& values);
    void removeAt(int row);
    // The column of a field the caller expects to exist; -1 only while no field is known.
    int columnOf(const QString& field) const;
    QVariantHash keyOf(int row) const;
    void onConnectionClosing();

    QPointer<Connection> connection_;
    QString name_;
    QString sql_;
    QString rowSql_;
    QVariantHash params_;
    QStringList keyFields_;
    QStringList fields_;
    QHash<QString, int> fieldIndex_;
    ColumnStore store_;
    FetchProgress progress_;
    int current_ = -1;
    bool open_ = false;
    bool fetching_ = false;
};

} // namespace da
