/*
 * Reads and writes option rows through a shared dataset that is opened on first use. A read
 * locates the key in the rows as loaded; a write runs one upsert, then reloads the dataset.
 */
#include "core/OptionStore.h"

#include <QStringList>

// The dataset is opened only when its connection exists and is open; otherwise it is left closed.
void OptionStore::openIfNeeded() const {
    if (!dataset_.isOpen() && dataset_.connection() && dataset_.connection()->isOpen())
        dataset_.open();
}

QString OptionStore::read(const QVariantHash& key) const {
    openIfNeeded();
    dataset_.first();
    if (!dataset_.locate(key))
        return {};
    const QVariant value = dataset_.field(valueColumn_);
    return value.isNull() ? QString() : value.toString();
}

void OptionStore::write(const QVariantHash& key, const QString& value) const {
    openIfNeeded();
    // The key columns are sorted so the statement is the same for the same key set. For example,
    // key {NAME, ID} gives "(ID, NAME, PARAM) values (:ID, :NAME, :PARAM) matching (ID, NAME)".
    QStringList columns = key.keys();
    columns.sort();
    QStringList placeholders;
    for (const QString& column : columns)
        placeholders << QLatin1Char(':') + column;
    QVariantHash params = key;
    params.insert(valueColumn_, value);
    // One statement: the row of that key is updated, or inserted when missing.
    dataset_.connection()->execute(
        QStringLiteral("update or insert into %1 (%2, %3) values (%4, :%3) matching (%2)")
            .arg(table_, columns.join(QStringLiteral(", ")), valueColumn_,
                 placeholders.join(QStringLiteral(", "))),
        params);
    // The reload makes the dataset show the written row, and locate() places it back on that row.
    dataset_.refresh();
    dataset_.locate(key);
}
