/*
 * Matches import fields to file columns by folded header text, lets the user reassign columns, and
 * lists required fields left without one. The constructor folds each header cell and each field's
 * caption and aliases, then gives each field, in field order, the first matching column no earlier
 * field holds.
 */
#include "kit/ImportMapping.h"

#include "kit/SearchText.h"

namespace kit {

QString foldHeader(const QString& header) {
    const QString folded = foldForSearch(header);
    QString result;
    result.reserve(folded.size());
    for (QChar c : folded)
        if (c.isLetterOrNumber())
            result += c;
    return result;
}

ColumnMapping::ColumnMapping(const QList<ImportField>& fields, const sheets::Row& header)
    : sources_(fields.size(), -1) {
    QStringList folded;
    for (const QVariant& cell : header)
        folded << foldHeader(cell.toString());
    for (int f = 0; f < fields.size(); ++f) {
        QStringList names{foldHeader(fields[f].caption)};
        for (const QString& alias : fields[f].aliases)
            names << foldHeader(alias);
        for (int column = 0; column < folded.size() && sources_[f] < 0; ++column)
            if (!folded[column].isEmpty() && names.contains(folded[column]) && fieldOf(column) < 0)
                sources_[f] = column;
    }
}

void ColumnMapping::assign(int field, int sourceColumn) {
    if (field < 0 || field >= sources_.size())
        return;
    // Freeing the column from whatever field held it keeps each column on at most one field.
    if (sourceColumn >= 0)
        for (int& source : sources_)
            if (source == sourceColumn)
                source = -1;
    sources_[field] = sourceColumn < 0 ? -1 : sourceColumn;
}

QStringList ColumnMapping::missingRequired(const QList<ImportField>& fields) const {
    QStringList missing;
    for (int f = 0; f < fields.size() && f < sources_.size(); ++f)
        if (fields[f].required && sources_[f] < 0)
            missing << fields[f].caption;
    return missing;
}

} // namespace kit
