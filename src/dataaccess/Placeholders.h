#pragma once

#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <QVector>

namespace da {

// An SQL text with its :NAME placeholders turned into the engine's positional "?", and the
// names in the order they stood. Text inside quotes and comments is left alone, and "::" is no
// placeholder.
struct PositionalSql {
    QString sql;
    QStringList names;
};
PositionalSql positionalSql(const QString& sql);

// The value of each placeholder, by name: keys may be written with or without the colon; a
// name matches exactly, else regardless of case; a name without a value is null.
QVector<QVariant> placeholderValues(const QStringList& names, const QVariantHash& params);

// Whether a bound value stands for SQL NULL: a null variant, and the null values of texts,
// bytes, dates and times (an empty box's null text goes as NULL, its "" as an empty text).
bool isNullValue(const QVariant& value);

} // namespace da
