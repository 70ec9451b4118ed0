#pragma once

#include "dataaccess/Connection.h"
#include "kit/ImportMapping.h"

#include <QVariantHash>
#include <functional>

namespace kit {

// One data row of an imported file and what the dry run made of it.
struct ImportRow {
    enum class Verdict { Accepted, Rejected };

    int line = 0;        // the file's line number, the header being line 1
    QVariantHash cells;  // by field key: the cell as the file typed it
    QVariantHash values; // by field key: what will be written, the cells unless the check set it
    Verdict verdict = Verdict::Accepted;
    QString message; // why the row is rejected

    bool accepted() const { return verdict == Verdict::Accepted; }
    // A value (or the file's cell) as text: trimmed, whole numbers without decimals, dates as
    // dd/MM/yyyy; empty for a missing field.
    QString text(const QString& key) const { return textOf(values.value(key)); }
    QString cellText(const QString& key) const { return textOf(cells.value(key)); }
    static QString textOf(const QVariant& value);
    void reject(const QString& reason);
};

// The caller's checks of one row, as the screen would check it when typed: lookups, lengths,
// coded values, numbers and dates. It may rewrite values (a name turned into its key); it
// returns the reason to reject the row, or an empty text to accept it.
using ImportCheck = std::function<QString(ImportRow& row)>;

// Writes one accepted row, through the connection given to runImport; a refusal throws
// da::DbError.
using ImportWriter = std::function<void(const ImportRow& row)>;

// Called after each written row with the count done and the total; returns false to cancel.
using ImportProgress = std::function<bool(int done, int total)>;

// A dry run: every data row of the table (after the header line) read through the mapping,
// checked for its required fields, by the caller's check, then for a key already seen on an
// earlier accepted row of the file. Empty lines are left out. Nothing is written.
QVector<ImportRow> checkRows(const sheets::Table& table, const QList<ImportField>& fields,
                             const ColumnMapping& mapping, const ImportCheck& check = {},
                             const QString& keyField = {});

// The rejected rows as a CSV file for the user to mend and import again: UTF-8 with its mark
// (so office programs take the accents), ';' between fields, the line, the fields in the
// order given, then the reason.
QByteArray rejectedRowsCsv(const QVector<ImportRow>& rows, const QList<ImportField>& fields);

struct ImportOutcome {
    int imported = 0; // rows written and committed
    bool cancelled = false;
    QString error; // why nothing was written, when the database refused a row

    bool ok() const { return !cancelled && error.isEmpty(); }
};

// Writes the accepted rows in one transaction: all of them, or none when a row is refused or
// the user cancels. Never throws a database error: the outcome tells.
ImportOutcome runImport(const da::Connection& connection, const QVector<ImportRow>& rows,
                        const ImportWriter& write, const ImportProgress& progress = {});

} // namespace kit
