/*
 * Checks and imports the rows of a read table in two passes. checkRows is the dry run: it reads
 * each data row through the column mapping into an ImportRow, skips rows with no valid cell, and
 * rejects a row for a blank required field, for the caller's check, or for a key already held by
 * an earlier accepted row. rejectedRowsCsv turns the rejected rows back into a semicolon-separated
 * file the user can mend. runImport writes only the accepted rows inside one transaction and turns
 * a database or any other exception into an error text in the outcome.
 */
#include "kit/Import.h"

#include "dataaccess/DbError.h"
#include "dataaccess/Transaction.h"
#include "kit/SearchText.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>
#include <cmath>

namespace kit {

namespace {
// Translates under the fixed context "kit::Import", so every message of this file shares one
// context even though the callers are free functions.
QString tr(const char* text) {
    return QCoreApplication::translate("kit::Import", text);
}
} // namespace

QString ImportRow::textOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Whole numbers below 1e15 in magnitude print without decimals, so 42.0 gives "42";
        // anything else uses up to 15 significant digits, so 0.1 stays "0.1" and 1e16 prints as
        // "1e+16".
        if (std::abs(number) < 1e15 && number == std::floor(number))
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    default:
        // Every other type, text included, is trimmed; an invalid variant converts to an empty
        // string, which is how a missing field reads as blank.
        return value.toString().trimmed();
    }
}

void ImportRow::reject(const QString& reason) {
    verdict = Verdict::Rejected;
    message = reason;
}

QVector<ImportRow> checkRows(const sheets::Table& table, const QList<ImportField>& fields,
                             const ColumnMapping& mapping, const ImportCheck& check,
                             const QString& keyField) {
    QVector<ImportRow> rows;
    QHash<QString, int> keys; // folded key -> line of the accepted row that holds it
    for (int r = 1; r < table.rowCount(); ++r) {
        ImportRow row;
        row.line = r + 1;
        bool empty = true;
        for (int f = 0; f < fields.size(); ++f) {
            const QVariant cell = table.cell(r, mapping.sourceOf(f));
            // The row counts as empty only while no mapped cell is valid; one valid cell is enough
            // to keep it.
            empty = empty && !cell.isValid();
            row.cells.insert(fields[f].key, cell);
        }
        // values starts as a copy of cells so the check can rewrite values while cells keep what
        // the file held for the rejected-rows file.
        row.values = row.cells;
        if (empty)
            continue;
        // Only the first blank required field is reported: the break stops at it, and the later
        // checks are skipped because the row is no longer accepted.
        for (const ImportField& field : fields)
            if (field.required && row.text(field.key).isEmpty()) {
                row.reject(tr("La colonne « %1 » est obligatoire.").arg(field.caption));
                break;
            }
        if (row.accepted() && check) {
            const QString reason = check(row);
            if (!reason.isEmpty())
                row.reject(reason);
        }
        // Only accepted rows claim a key, so a row rejected for another reason never makes a later
        // row a duplicate; keys compare after foldForSearch, and a key that folds to empty is
        // neither checked nor recorded.
        if (row.accepted() && !keyField.isEmpty()) {
            const QString key = foldForSearch(row.text(keyField));
            if (!key.isEmpty()) {
                const auto seen = keys.constFind(key);
                if (seen != keys.constEnd())
                    row.reject(tr("Déjà présent à la ligne %1 du fichier.").arg(*seen));
                else
                    keys.insert(key, row.line);
            }
        }
        rows.append(std::move(row));
    }
    return rows;
}

namespace {
QString csvField(const QString& text) {
    // Quotes only a field holding the separator, a quote or a line break; inner quotes are
    // doubled, so a"b becomes "a""b".
    if (!text.contains(u';') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}
} // namespace

QByteArray rejectedRowsCsv(const QVector<ImportRow>& rows, const QList<ImportField>& fields) {
    QStringList header{tr("Ligne")};
    for (const ImportField& field : fields)
        header << csvField(field.caption);
    header << tr("Motif du rejet");
    QString text = header.join(u';') + QStringLiteral("\r\n");
    for (const ImportRow& row : rows) {
        if (row.accepted())
            continue;
        QStringList cells{QString::number(row.line)};
        for (const ImportField& field : fields)
            cells << csvField(row.cellText(field.key));
        cells << csvField(row.message);
        text += cells.join(u';') + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

ImportOutcome runImport(const da::Connection& connection, const QVector<ImportRow>& rows,
                        const ImportWriter& write, const ImportProgress& progress) {
    ImportOutcome outcome;
    // total counts accepted rows only, the same rows the loop writes, so done reaches total on a
    // full run.
    int total = 0;
    for (const ImportRow& row : rows)
        total += row.accepted() ? 1 : 0;
    // current points at the row being written so a failure can name its file line; it is cleared
    // before commit, so a failure while committing reports no line.
    const ImportRow* current = nullptr;
    try {
        da::Transaction transaction(connection);
        int done = 0;
        for (const ImportRow& row : rows) {
            if (!row.accepted())
                continue;
            current = &row;
            write(row);
            ++done;
            if (progress && !progress(done, total)) {
                outcome.cancelled = true;
                return outcome; // the transaction rolls back as it ends
            }
        }
        current = nullptr;
        transaction.commit();
        outcome.imported = done;
    } catch (const da::DbError& e) {
        outcome.error = current ? tr("Ligne %1 : %2").arg(current->line).arg(e.message()) : e.message();
    } catch (const std::exception&) {
        outcome.error = current ? tr("Ligne %1 : l'enregistrement a échoué.").arg(current->line)
                                : tr("L'importation a échoué.");
    }
    return outcome;
}

} // namespace kit
