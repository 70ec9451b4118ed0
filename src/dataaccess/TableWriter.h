#pragma once

#include "dataaccess/Connection.h"

namespace da {

// Direct writes to the few tables that screens edit as tables (company identities, users,
// option stores): one statement each, committed as it runs.
class TableWriter {
public:
    TableWriter(const Connection& connection, const QString& table)
        : connection_(connection), table_(table) {}

    void insert(const QVariantHash& values) const;
    // Sets the given columns on the rows matching every key column.
    void update(const QVariantHash& values, const QVariantHash& key) const;
    void remove(const QVariantHash& key) const;

private:
    QString whereClause(const QVariantHash& key, QVariantHash& params) const;

    const Connection& connection_;
    QString table_;
};

} // namespace da
