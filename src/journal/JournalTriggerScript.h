#pragma once

#include "journal/JournalTables.h"

#include <QString>

namespace journal {

// The journal's triggers, written from the list of journalled tables: one trigger per table
// after every insert, change and deletion, writing one entry into the journal. A change
// writes an entry only when a column's value differs, and only the columns that differ.
//
// The text stands between two marker lines in each upgrade step that writes triggers and in
// db/schema.sql, where it was put by `journal_triggers --write`; a test checks that each still
// holds what this writes for it. A released step is never changed: what this writes for it
// stays what it wrote then. Step 2 wrote the triggers through the procedure JOURNAL_ECRIRE;
// step 4 rewrote them to insert their entries themselves, which costs a save less; step 7
// rewrote them to insert into JOURNAL_ATTENTE, a table without index the sealer empties into
// JOURNAL_MODIFICATION, so that a save no longer writes the journal's indexes.
class JournalTriggerScript {
public:
    static QString beginMarker();
    static QString endMarker();

    // The step from which the triggers write their entries themselves.
    static constexpr int kInlineStep = 4;
    // The step from which they write into JOURNAL_ATTENTE.
    static constexpr int kInboxStep = 7;

    // The block of upgrade step `step`, marker lines included: the triggers of the tables it
    // journals first and, at kInlineStep and kInboxStep, those of the earlier ones rewritten;
    // empty when it writes no trigger.
    static QString stepBlock(int step);
    // db/schema.sql's block: the triggers of every journalled table.
    static QString schemaBlock();
    // The block of a script by its file name: an upgrade step's ("002_journal.sql") or, for any
    // other name, db/schema.sql's.
    static QString blockFor(const QString& fileName);
    static QString triggerName(const QString& table) { return table + QStringLiteral("_AIUD"); }

    // The block found between the markers of a script, markers included; empty when absent.
    static QString extract(const QString& script);
    // The script with the block between its markers replaced; unchanged when it has none.
    static QString replace(const QString& script, const QString& block);
};

} // namespace journal
