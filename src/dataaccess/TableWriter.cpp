/*
 * Builds single INSERT, UPDATE and DELETE statements for one table from hashes of column to value,
 * and runs each through the connection with named parameters. Values bind as V_column and key
 * columns as K_column. So update can set a column that is also in its key: setting STATUS where
 * STATUS = 1 binds V_STATUS and K_STATUS separately.
 */
#include "dataaccess/TableWriter.h"

namespace da {

namespace {
// Parameter names are prefixed so that a column set and a key of the same name do not meet.
QString valueParam(const QString& column) {
    return QStringLiteral("V_") + column;
}
QString keyParam(const QString& column) {
    return QStringLiteral("K_") + column;
}
} // namespace

// Columns and placeholders come from a single walk over the hash, so they line up with each other
// even though the hash order itself is arbitrary.
void TableWriter::insert(const QVariantHash& values) const {
    QStringList columns, placeholders;
    QVariantHash params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << it.key();
        placeholders << ':' + valueParam(it.key());
        params.insert(valueParam(it.key()), it.value());
    }
    connection_.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(table_, columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", "))),
        params);
}

// Adds one equality per key column, joined by AND, and writes the parameters into the caller's
// hash. An empty key yields an empty condition text.
QString TableWriter::whereClause(const QVariantHash& key, QVariantHash& params) const {
    QStringList conditions;
    for (auto it = key.cbegin(); it != key.cend(); ++it) {
        conditions << QStringLiteral("%1 = :%2").arg(it.key(), keyParam(it.key()));
        params.insert(keyParam(it.key()), it.value());
    }
    return conditions.join(QStringLiteral(" AND "));
}

void TableWriter::update(const QVariantHash& values, const QVariantHash& key) const {
    QStringList assignments;
    QVariantHash params;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        assignments << QStringLiteral("%1 = :%2").arg(it.key(), valueParam(it.key()));
        params.insert(valueParam(it.key()), it.value());
    }
    // The assignments' parameters are already in params. whereClause adds the K_ ones to the same
    // hash, so the statement is bound from one hash.
    const QString where = whereClause(key, params);
    connection_.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                            .arg(table_, assignments.join(QStringLiteral(", ")), where),
                        params);
}

void TableWriter::remove(const QVariantHash& key) const {
    QVariantHash params;
    const QString where = whereClause(key, params);
    connection_.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_, where), params);
}

} // namespace da
