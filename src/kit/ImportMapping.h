#pragma once

#include "sheets/Table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kit {

// One column an import can fill: the key the caller writes it under (a procedure parameter,
// say) and the caption the screen shows, which a spreadsheet's header is matched against.
struct ImportField {
    QString key;
    QString caption;
    QStringList aliases{}; // other headers meaning the same column
    bool required = false;
};

// The form headers are compared in: case, accents, spaces and punctuation left out, so
// "N° Série", "n°serie" and "N SERIE" are one header.
QString foldHeader(const QString& header);

// Which column of the file fills each field. Matched from the file's first row, then
// changed column by column by the user; a file column fills at most one field.
class ColumnMapping {
public:
    ColumnMapping() = default;
    ColumnMapping(const QList<ImportField>& fields, const sheets::Row& header);

    int fieldCount() const { return int(sources_.size()); }
    // The file column of a field, -1 when none fills it.
    int sourceOf(int field) const { return sources_.value(field, -1); }
    // The field a file column fills, -1 when none.
    int fieldOf(int sourceColumn) const { return int(sources_.indexOf(sourceColumn)); }
    // Gives the field that file column (-1 leaves the field unfilled); a field the column
    // filled before loses it.
    void assign(int field, int sourceColumn);
    // Fields the user must still give a column to.
    QStringList missingRequired(const QList<ImportField>& fields) const;

private:
    QVector<int> sources_;
};

} // namespace kit
