#pragma once

#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "dataaccess/Connection.h"
#include "journal/JournalValues.h"

#include <QtTest>

// What the journal holds, read back with plain SQL.
struct JournalEntry {
    qint64 id = 0;
    QString user;
    QVariant host;
    QVariant address;
    QString table;
    QString key;
    QString recordTable;
    QString recordKey;
    QString action;
    QString values; // as stored (VALEURS, or VALEURS_LONGUES when it is long)
    bool longValues = false;

    QList<journal::ValueChange> changes() const {
        const auto decoded = journal::decodeValues(values, *journal::actionOf(action.at(0)));
        return decoded ? *decoded : QList<journal::ValueChange>{};
    }
    // "COLUMN:before>after" for each column, "-" standing for a null: easy to compare.
    QStringList changeTexts() const {
        QStringList texts;
        for (const journal::ValueChange& change : changes())
            texts << QStringLiteral("%1:%2>%3")
                         .arg(change.column, change.before.value_or(QStringLiteral("-")),
                              change.after.value_or(QStringLiteral("-")));
        return texts;
    }
};

// Every entry the journal holds, as the program reads them: those moved into the journal by the
// sealer and those still in the inbox the triggers write (a folder of an older version has none).
inline QString allEntries(const da::Connection& connection) {
    const bool inbox = connection
                           .scalar("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME = "
                                   "'JOURNAL_ATTENTE'")
                           .toInt() > 0;
    return inbox ? QStringLiteral(
                       "(select * from JOURNAL_MODIFICATION union all select * from JOURNAL_ATTENTE)")
                 : QStringLiteral("JOURNAL_MODIFICATION");
}

inline qint64 lastJournalKey(const da::Connection& connection) {
    return connection.scalar("select gen_id(GEN_JOURNAL_MODIFICATION, 0) from RDB$DATABASE").toLongLong();
}

inline QVector<JournalEntry> journalAfter(const da::Connection& connection, qint64 after = 0) {
    QVector<JournalEntry> entries;
    const da::ResultSet rows = connection.select(
        "select ID_JOURNAL, NOM_UTILISATEUR, NOM_POSTE, ADRESSE_POSTE, NOM_TABLE, CLE_ENREGISTREMENT, "
        "TABLE_FICHE, CLE_FICHE, ACTION_JOURNAL, VALEURS, VALEURS_LONGUES from " +
            allEntries(connection) + " J where ID_JOURNAL > :AFTER order by ID_JOURNAL",
        {{"AFTER", after}});
    for (const da::Row& row : rows.rows) {
        JournalEntry entry;
        entry.id = row[0].toLongLong();
        entry.user = row[1].toString();
        entry.host = row[2];
        entry.address = row[3];
        entry.table = row[4].toString();
        entry.key = row[5].toString();
        entry.recordTable = row[6].toString();
        entry.recordKey = row[7].toString();
        entry.action = row[8].toString().trimmed();
        entry.longValues = !row[10].isNull();
        entry.values = entry.longValues ? row[10].toString() : row[9].toString();
        entries << entry;
    }
    return entries;
}

// Everything the journal holds as one text: for checking that a value never appears in it.
inline QString wholeJournal(const da::Connection& connection) {
    QString text;
    for (const JournalEntry& entry : journalAfter(connection))
        text += entry.values + '\n';
    return text;
}
