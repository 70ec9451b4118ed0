/*
 * Builds the engine's trigger scripts that journal each table of journalTables(), and the block
 * between two marker lines that the step scripts and the schema script carry. Each column's value
 * becomes length-prefixed text. rowValues and changedColumns build the trigger's V text for an
 * insert, a deletion or an update. procedureTrigger or inlineTrigger wraps that text into a
 * trigger. stepBlock picks, for an upgrade step, which tables get a CREATE or an ALTER, while
 * schemaBlock writes every trigger in its newest form; extract and replace find the marked block
 * in a script and swap it.
 */
#include "journal/JournalTriggerScript.h"

#include "journal/JournalChain.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <limits>

namespace journal {

namespace {

// The text of a non-null value: its length in characters, "=", the text. A null is "-". The
// length keeps any character a value may hold (";", "=", a line break) from being misread.
QString lengthPrefixed(const QString& text) {
    // For "ab;c" the SQL yields "4=ab;c": a reader takes exactly four characters after "=",
    // whatever they hold.
    return QStringLiteral("CHAR_LENGTH(%1) || '=' || %1").arg(text);
}

QString valueText(const JournalColumn& column, const QString& row) {
    const QString value = row + '.' + column.name;
    switch (column.kind) {
    case ColumnKind::TextBlob:
        // The blob is cut to LongTextLimit characters, with "…" added when it was longer, and the
        // cut text as a whole is then length-prefixed, so the prefix counts the "…" too.
        return lengthPrefixed(
            QStringLiteral("(CAST(SUBSTRING(%1 FROM 1 FOR %2) AS VARCHAR(%2)) || "
                           "IIF(CHAR_LENGTH(%1) > %2, CAST('…' AS VARCHAR(1)), CAST('' AS VARCHAR(1))))")
                .arg(value)
                .arg(LongTextLimit));
    case ColumnKind::BinaryBlob:
        // The bytes never enter the journal, only their count, e.g. "16=image, 2048 octets".
        return lengthPrefixed(QStringLiteral("('image, ' || OCTET_LENGTH(%1) || ' octets')").arg(value));
    case ColumnKind::Secret:
        // A literal alone would be CHAR(9): the null mark beside it in IIF would come padded.
        return QStringLiteral("CAST('7=modifié' AS VARCHAR(9))");
    case ColumnKind::Text:
    case ColumnKind::Integer:
    case ColumnKind::Double:
    case ColumnKind::Date:
        // These kinds are written as the engine's own text of the column, then length-prefixed.
        break;
    }
    return lengthPrefixed(value);
}

QString nullableText(const JournalColumn& column, const QString& row) {
    // A null gives "-", which a length-prefixed value, starting with a digit, can never be.
    return QStringLiteral("IIF(%1.%2 IS NULL, '-', %3)").arg(row, column.name, valueText(column, row));
}

// A row's values at an insert or a deletion: every non-null column but the key, "NAME value;".
QString rowValues(const JournalTable& table, const QString& row) {
    QStringList parts;
    // Key columns are left out: the key goes to the entry on its own (CLE_ENREGISTREMENT). A null
    // column adds '', a column NOM holding "Dupont" adds "NOM 6=Dupont;".
    for (const JournalColumn& column : table.columns)
        if (!table.isKey(column.name))
            parts << QStringLiteral("IIF(%1.%2 IS NULL, '', '%2 ' || %3 || ';')")
                         .arg(row, column.name, valueText(column, row));
    // A table with nothing but key columns still gives valid SQL, an empty text.
    if (parts.isEmpty())
        return QStringLiteral("''");
    return parts.join(QStringLiteral("\n            || "));
}

QString keyText(const JournalTable& table, const QString& row) {
    QStringList parts;
    for (const QString& column : table.key)
        parts << row + '.' + column;
    // A key of NUM and LIGNE gives NEW.NUM || ' / ' || NEW.LIGNE, e.g. "12 / 3".
    return parts.join(QStringLiteral(" || ' / ' || "));
}

QString write(const JournalTable& table, const QString& row, const QString& action) {
    // The procedure gets the table, the row's key, the record table, the record's key read from
    // the same row, the action letter, and V.
    return QStringLiteral("EXECUTE PROCEDURE JOURNAL_ECRIRE('%1', %2, '%3', %4.%5, '%6', :V);")
        .arg(table.name, keyText(table, row), table.recordTable, row, table.recordKey, action);
}

// The key of the row written, from NEW, or from OLD at a deletion.
QString rowKeyText(const JournalTable& table) {
    // One insert serves all three events, so the key comes from OLD only when deleting.
    return QStringLiteral("IIF(DELETING, %1, %2)")
        .arg(keyText(table, QStringLiteral("OLD")), keyText(table, QStringLiteral("NEW")));
}

// The entry written straight from the trigger, with what JOURNAL_ECRIRE writes: a procedure call
// per row costs more than the statement it runs. `target` is the table the entry goes to.
QString inlineWrite(const JournalTable& table, const QString& target) {
    // An entry's values go to VALEURS when at most 1000 characters, else to VALEURS_LONGUES, the
    // other staying null; JournalListing::read takes VALEURS_LONGUES when it is not null. The user
    // is cut to 40 characters, and the workstation falls back to REPARATION_POSTE when the engine
    // gives no client host.
    return QStringLiteral(
               "    INSERT INTO %5 (\n"
               "        ID_JOURNAL, DATE_JOURNAL, NOM_UTILISATEUR, ADRESSE_POSTE, NOM_POSTE, NOM_TABLE,\n"
               "        CLE_ENREGISTREMENT, TABLE_FICHE, CLE_FICHE, ACTION_JOURNAL, VALEURS, "
               "VALEURS_LONGUES)\n"
               "    VALUES (\n"
               "        NEXT VALUE FOR GEN_JOURNAL_MODIFICATION, CURRENT_TIMESTAMP,\n"
               "        LEFT(COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'REPARATION_UTILISATEUR'), 'hors "
               "programme'), 40),\n"
               "        RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS'),\n"
               "        COALESCE(RDB$GET_CONTEXT('SYSTEM', 'CLIENT_HOST'), RDB$GET_CONTEXT('USER_SESSION', "
               "'REPARATION_POSTE')),\n"
               "        '%1', %2, '%3', IIF(DELETING, OLD.%4, NEW.%4), :A,\n"
               "        IIF(CHAR_LENGTH(:V) <= 1000, :V, NULL), IIF(CHAR_LENGTH(:V) > 1000, :V, NULL));\n")
        .arg(table.name, rowKeyText(table), table.recordTable, table.recordKey, target);
}

// The changed columns of an update, each "NAME old new;".
QString changedColumns(const JournalTable& table) {
    QString changes;
    // Every column, the key included, is compared with IS DISTINCT FROM, so a change to or from
    // null counts: PRIX going from null to 12 adds "PRIX - 2=12;".
    for (const JournalColumn& column : table.columns)
        changes += QStringLiteral("        IF (NEW.%1 IS DISTINCT FROM OLD.%1) THEN\n"
                                  "            V = V || '%1 ' || %2\n"
                                  "                || %3 || ';';\n")
                       .arg(column.name, nullableText(column, QStringLiteral("OLD")),
                            nullableText(column, QStringLiteral("NEW")));
    return changes;
}

// The table the triggers written by a step insert their entries into.
QString entryTarget(int step) {
    // Steps from kInboxStep on write into the inbox, earlier ones straight into the journal.
    return step >= JournalTriggerScript::kInboxStep ? JournalChain::inboxTable() : JournalChain::entryTable();
}

// The trigger writing its entries itself, created or, for a table journalled by an earlier step,
// altered, as written by `step`.
QString inlineTrigger(const JournalTable& table, bool alter, int step) {
    // An update that changed no column leaves V empty and exits, writing no entry. ALTER TRIGGER
    // is written without "FOR table"; the action letter is A, M or S.
    return QStringLiteral("SET TERM ^ ;\n"
                          "%1 TRIGGER %2%3\n"
                          "ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 100\n"
                          "AS\n"
                          "    DECLARE VARIABLE V VARCHAR(8000);\n"
                          "    DECLARE VARIABLE A CHAR(1);\n"
                          "BEGIN\n"
                          "    IF (INSERTING) THEN\n"
                          "    BEGIN\n"
                          "        A = 'A';\n"
                          "        V = %4;\n"
                          "    END\n"
                          "    ELSE IF (UPDATING) THEN\n"
                          "    BEGIN\n"
                          "        A = 'M';\n"
                          "        V = '';\n"
                          "%5"
                          "        IF (V = '') THEN\n"
                          "            EXIT;\n"
                          "    END\n"
                          "    ELSE\n"
                          "    BEGIN\n"
                          "        A = 'S';\n"
                          "        V = %6;\n"
                          "    END\n"
                          "%7"
                          "END^\n"
                          "SET TERM ; ^\n")
        .arg(alter ? QStringLiteral("ALTER") : QStringLiteral("CREATE"),
             JournalTriggerScript::triggerName(table.name),
             alter ? QString() : QStringLiteral(" FOR ") + table.name,
             rowValues(table, QStringLiteral("NEW")), changedColumns(table),
             rowValues(table, QStringLiteral("OLD")), inlineWrite(table, entryTarget(step)));
}

// The form step 2 released: each trigger writes through JOURNAL_ECRIRE.
QString procedureTrigger(const JournalTable& table) {
    // The form stepBlock creates only for tables first journalled by a step before kInlineStep, in
    // that step's block.
    const QString changes = changedColumns(table);
    return QStringLiteral("SET TERM ^ ;\n"
                          "CREATE TRIGGER %1 FOR %2\n"
                          "ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 100\n"
                          "AS\n"
                          "    DECLARE VARIABLE V VARCHAR(8000);\n"
                          "BEGIN\n"
                          "    IF (INSERTING) THEN\n"
                          "    BEGIN\n"
                          "        V = %3;\n"
                          "        %4\n"
                          "    END\n"
                          "    ELSE IF (UPDATING) THEN\n"
                          "    BEGIN\n"
                          "        V = '';\n"
                          "%5"
                          "        IF (V <> '') THEN\n"
                          "            %6\n"
                          "    END\n"
                          "    ELSE\n"
                          "    BEGIN\n"
                          "        V = %7;\n"
                          "        %8\n"
                          "    END\n"
                          "END^\n"
                          "SET TERM ; ^\n")
        .arg(JournalTriggerScript::triggerName(table.name), table.name,
             rowValues(table, QStringLiteral("NEW")),
             write(table, QStringLiteral("NEW"), QStringLiteral("A")), changes,
             write(table, QStringLiteral("NEW"), QStringLiteral("M")),
             rowValues(table, QStringLiteral("OLD")),
             write(table, QStringLiteral("OLD"), QStringLiteral("S")));
}

QString wrap(const QString& triggers) {
    // The markers are what extract and replace look for in a script.
    return JournalTriggerScript::beginMarker() + '\n' + triggers + '\n' + JournalTriggerScript::endMarker() +
           '\n';
}

} // namespace

QString JournalTriggerScript::beginMarker() {
    return QStringLiteral("-- >>> Déclencheurs du journal, écrits par journal_triggers --write : ne pas "
                          "modifier à la main.");
}

QString JournalTriggerScript::endMarker() {
    return QStringLiteral("-- <<< Fin des déclencheurs du journal.");
}

// A table first journalled by this step gets its trigger created: the procedure form before
// kInlineStep, the inline form from it on. At kInlineStep and kInboxStep, tables journalled
// earlier have their triggers altered to that step's inline form. Other steps leave those tables
// alone.
QString JournalTriggerScript::stepBlock(int step) {
    QString triggers;
    for (const JournalTable& table : journalTables()) {
        if (table.firstStep == step)
            triggers +=
                '\n' + (step < kInlineStep ? procedureTrigger(table) : inlineTrigger(table, false, step));
        else if ((step == kInlineStep || step == kInboxStep) && table.firstStep < step)
            triggers += '\n' + inlineTrigger(table, true, step);
    }
    // A step concerning no table gives an empty text, without markers.
    return triggers.isEmpty() ? QString() : wrap(triggers);
}

QString JournalTriggerScript::schemaBlock() {
    QString triggers;
    for (const JournalTable& table : journalTables())
        triggers += '\n' + inlineTrigger(table, false, std::numeric_limits<int>::max());
    return wrap(triggers);
}

QString JournalTriggerScript::blockFor(const QString& fileName) {
    // "017_clients.sql" gives step 17; the folder is dropped first, and any other name gets the
    // schema block.
    static const QRegularExpression stepFile(QStringLiteral("^(\\d{3})_[^/]*\\.sql$"));
    const QRegularExpressionMatch match = stepFile.match(QFileInfo(fileName).fileName());
    return match.hasMatch() ? stepBlock(match.captured(1).toInt()) : schemaBlock();
}

QString JournalTriggerScript::extract(const QString& script) {
    const qsizetype begin = script.indexOf(beginMarker());
    // The end marker is looked for from the begin marker on, so one earlier in the script is not
    // taken.
    const qsizetype end = script.indexOf(endMarker(), begin < 0 ? 0 : begin);
    if (begin < 0 || end < 0)
        return {};
    const qsizetype lineEnd = script.indexOf('\n', end);
    // The block runs through the end marker's line break, or to the end of the script when none
    // follows.
    return script.mid(begin, (lineEnd < 0 ? script.size() : lineEnd + 1) - begin);
}

QString JournalTriggerScript::replace(const QString& script, const QString& block) {
    const QString current = extract(script);
    // A script lacking either marker comes back unchanged: the block is not added to it.
    if (current.isEmpty())
        return script;
    QString result = script;
    // The marked block is swapped in place, the text around it kept.
    return result.replace(script.indexOf(current), current.size(), block);
}

} // namespace journal
