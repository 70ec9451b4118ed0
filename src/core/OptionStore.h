#pragma once

#include "dataaccess/Dataset.h"

// An option store kept in a table of name/value rows and read through a shared dataset: a
// row is found by its key columns in the rows as loaded, and a write goes to the table and
// then reloads the dataset. A missing row, or a null value, reads as empty text.
class OptionStore {
public:
    OptionStore(da::Dataset& dataset, const QString& table,
                const QString& valueColumn = QStringLiteral("PARAM"))
        : dataset_(dataset), table_(table), valueColumn_(valueColumn) {}

    QString read(const QVariantHash& key) const;
    void write(const QVariantHash& key, const QString& value) const;

private:
    void openIfNeeded() const;

    da::Dataset& dataset_;
    QString table_;
    QString valueColumn_;
};
