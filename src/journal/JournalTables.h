#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace journal {

// How a column's values are written into the journal.
enum class ColumnKind {
    Text,       // as stored
    Integer,    // the engine's text of the number
    Double,     // the engine's text of the number (16 significant digits)
    Date,       // YYYY-MM-DD
    TextBlob,   // the first LongTextLimit characters, "…" after them when there are more
    BinaryBlob, // never the bytes: "image, N octets"
    Secret,     // never the value: "modifié"
};

struct JournalColumn {
    QString name;
    ColumnKind kind = ColumnKind::Text;
};

// A table whose writes the journal records, and the record ("fiche") each of its rows belongs
// to: a line belongs to its order, a user's option to the user, any other row to itself. The
// history of a record is that of every row belonging to it.
struct JournalTable {
    QString name;
    QString caption; // what the journal window calls it
    QStringList key; // the columns that name a row, joined by " / " in the journal
    QString recordTable;
    QString recordKey; // the column holding the record's key
    QList<JournalColumn> columns;
    // The upgrade step that first journalled the table: its trigger is created there.
    int firstStep = 2;

    bool isKey(const QString& column) const { return key.contains(column); }
    const JournalColumn* column(const QString& name) const;
};

// Every table of the working folder the journal covers, in the order of the schema.
const QList<JournalTable>& journalTables();
const JournalTable* journalTable(const QString& name);

// Text blobs are cut at this many characters in the journal.
constexpr int LongTextLimit = 1000;

} // namespace journal
