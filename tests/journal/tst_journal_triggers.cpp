// The journal written by the database: every insert, change and deletion in the tables of the
// working folder, whoever makes it, with only the columns that changed and their values before
// and after; nothing for a change that changes nothing; passwords never in clear; the user the
// program names and the workstation.
#include "JournalFixture.h"
#include "dataaccess/DbError.h"
#include "dataaccess/Transaction.h"
#include "journal/JournalSession.h"
#include "journal/JournalTables.h"
#include "orders/OrderLine.h"
#include "orders/OrderStore.h"

#include <QSysInfo>

namespace {

// One row of each journalled table: how to write it, what names it in the journal, and one
// column to change.
struct TableCase {
    // The journalled table the case writes to; every string in a case is empty when caseOf finds
    // no case of that name.
    QString table;
    QString insert;
    // How the journal names the row: the key value, or the parts of a compound key joined by " /
    // ", as in "900 / AUTORISER AJOUT".
    QString key;
    // The record the entry is filed under, which may be another table: a REPARATION_PIECES line is
    // filed under REPARATION 77, a RELEVE_COMPTEUR reading under VEHICULE 7.
    QString recordTable;
    QString recordKey;
    // The condition that finds the inserted row again for the update and delete statements.
    QString where;
    QString column;
    QString newValue;     // SQL literal
    // "-" stands for a null before, as TEL_CHAUFFEUR, which the insert leaves unset.
    QString storedOld;    // as the journal writes the value before
    QString storedNew;    // and after
    // An empty text after the arrow is an empty value, as "ADRESSE_SUBDIVISION:->" for the '' the
    // SUBDIVISION insert writes.
    QString insertedPart; // one "COLUMN:-value" the insert records
};

// The order of these cases must be that of journal::journalTables(), since
// everyJournalledTableHasItsCase compares the two lists in order.
QList<TableCase> tableCases() {
    return {
        {"SUBDIVISION",
         "insert into SUBDIVISION (ID_SUBDIVISION, LEB_SUBDIVISION, ADRESSE_SUBDIVISION) values "
         "(900, 'Annexe Nord', '')",
         "900", "SUBDIVISION", "900", "ID_SUBDIVISION = 900", "LEB_SUBDIVISION", "'Annexe Sud'",
         "Annexe Nord", "Annexe Sud", "ADRESSE_SUBDIVISION:->"},
        {"VEHICULE",
         "insert into VEHICULE (ID_VEHICULE, IMATRTICULE_VEHICULE, NOM_VEHICULE, ID_SUBDIVISION) "
         "values (900, '00123-116-19', 'Hilux', 3)",
         "900", "VEHICULE", "900", "ID_VEHICULE = 900", "NOM_VEHICULE", "'Hilux double cabine'", "Hilux",
         "Hilux double cabine", "ID_SUBDIVISION:->3"},
        {"CHAUFFEUR", "insert into CHAUFFEUR (ID_CHAUFFEUR, NOM_CHAUFFEUR) values (900, 'Ali')", "900",
         "CHAUFFEUR", "900", "ID_CHAUFFEUR = 900", "TEL_CHAUFFEUR", "'0550 11 22 33'", "-", "0550 11 22 33",
         "NOM_CHAUFFEUR:->Ali"},
        {"ENTRETIEN",
         "insert into ENTRETIEN (ID_ENTRETIEN, NOM_ENTRETIEN, RIB_ENTRETIEN) values (900, "
         "'Garage', '001')",
         "900", "ENTRETIEN", "900", "ID_ENTRETIEN = 900", "RIB_ENTRETIEN", "'002'", "001", "002",
         "NOM_ENTRETIEN:->Garage"},
        {"ENTRETIEN_INTERNE",
         "insert into ENTRETIEN_INTERNE (ID_ENTRETIEN_INTERNE, NOM_ENTRETIEN_INTERNE) "
         "values (900, 'Atelier')",
         "900", "ENTRETIEN_INTERNE", "900", "ID_ENTRETIEN_INTERNE = 900", "GRADE_ENTRETIEN_INTERNE", "'Chef'",
         "-", "Chef", "NOM_ENTRETIEN_INTERNE:->Atelier"},
        {"FAMILLIES_PIECES",
         "insert into FAMILLIES_PIECES (ID_FAMILLIE_PIECES, FAMILLIE_PIECES) values "
         "(900, 'Filtres')",
         "900", "FAMILLIES_PIECES", "900", "ID_FAMILLIE_PIECES = 900", "FAMILLIE_PIECES", "'Filtration'",
         "Filtres", "Filtration", "FAMILLIE_PIECES:->Filtres"},
        {"BIB_PIECES",
         "insert into BIB_PIECES (ID_PIECES, LIBELLE_PIECES, UNITE_PIECES) values (900, "
         "'Filtre à huile', 'U')",
         "900", "BIB_PIECES", "900", "ID_PIECES = 900", "UNITE_PIECES", "'P'", "U", "P",
         "LIBELLE_PIECES:->Filtre à huile"},
        {"PIECES", "insert into PIECES (ID_PIECES, LIB_PIECES) values (900, 'Joint')", "900", "PIECES", "900",
         "ID_PIECES = 900", "LIB_PIECES", "'Joint de culasse'", "Joint", "Joint de culasse",
         "LIB_PIECES:->Joint"},
        {"REPARATION",
         "insert into REPARATION (ID_REPARATION, MONTANT_REPARATION, DATE_FACTURE) values (900, "
         "1500.5, date '2024-05-07')",
         "900", "REPARATION", "900", "ID_REPARATION = 900", "MONTANT_REPARATION", "1750", "1500.500000000000",
         "1750.000000000000", "DATE_FACTURE:->2024-05-07"},
        {"REPARATION_PIECES",
         "insert into REPARATION_PIECES (ID_RP, ID_REPARATION, QTE_PIECES, TVA_PIECES) "
         "values (900, 77, 2, 19)",
         "900", "REPARATION", "77", "ID_RP = 900", "QTE_PIECES", "3", "2.000000000000000",
         "3.000000000000000", "TVA_PIECES:->19"},
        {"ENTREPRISE", "insert into ENTREPRISE (CLE_ENTREPRISE, RAISON_SOCIALE) values (900, 'DTP')", "900",
         "ENTREPRISE", "900", "CLE_ENTREPRISE = 900", "DATE_CERTION_REGSITRE", "date '2020-01-31'", "-",
         "2020-01-31", "RAISON_SOCIALE:->DTP"},
        {"COMPTE_BANQUE", "insert into COMPTE_BANQUE (CLE_BANQUE, BANQUE, RUEB) values (900, 'BNA', '0010')",
         "900", "COMPTE_BANQUE", "900", "CLE_BANQUE = 900", "RUEB", "'0020'", "0010", "0020", "BANQUE:->BNA"},
        {"UTILISATEUR",
         "insert into UTILISATEUR (CLE_USER, UTILISATEUR, MOT, PIECE) values (900, 'SAMIA', "
         "'2222', 'False')",
         "900", "UTILISATEUR", "900", "CLE_USER = 900", "PIECE", "'True'", "False", "True", "MOT:->modifié"},
        {"OPTION_LOCALS_UTILISATEUR",
         "insert into OPTION_LOCALS_UTILISATEUR (CLE_USER, OPTI, PARAM) values "
         "(900, 'AUTORISER AJOUT', 'False')",
         "900 / AUTORISER AJOUT", "UTILISATEUR", "900", "CLE_USER = 900 and OPTI = 'AUTORISER AJOUT'",
         "PARAM", "'True'", "False", "True", "PARAM:->False"},
        {"OPTION_STOCK", "insert into OPTION_STOCK (OPTI, PARAM) values ('Archivage sur disk dur', '/srv/a')",
         "Archivage sur disk dur", "OPTION_STOCK", "Archivage sur disk dur",
         "OPTI = 'Archivage sur disk dur'", "PARAM", "'/srv/b'", "/srv/a", "/srv/b", "PARAM:->/srv/a"},
        // What is due: readings and completions belong to their vehicle.
        {"RELEVE_COMPTEUR",
         "insert into RELEVE_COMPTEUR (ID_RELEVE, ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE) "
         "values (900, 7, date '2024-05-07', 125000, 'km')",
         "900", "VEHICULE", "7", "ID_RELEVE = 900", "VALEUR_RELEVE", "125400.5", "125000.0000000000",
         "125400.5000000000", "REMPLACEMENT:->False"},
        {"PLAN_ENTRETIEN",
         "insert into PLAN_ENTRETIEN (ID_PLAN, LIBELLE_PLAN, PORTEE_PLAN, TYPE_VEHICULE, INTERVALLE_KM) "
         "values (900, 'Vidange', 'TYPE', 'Le Vehicule', 10000)",
         "900", "PLAN_ENTRETIEN", "900", "ID_PLAN = 900", "INTERVALLE_JOURS", "180", "-", "180",
         "INTERVALLE_KM:->10000"},
        {"ENTRETIEN_EFFECTUE",
         "insert into ENTRETIEN_EFFECTUE (ID_EFFECTUE, ID_VEHICULE, DATE_EFFECTUE, ID_PLAN, UTILISATEUR) "
         "values (900, 7, date '2024-05-07', 3, 'KARIM')",
         "900", "VEHICULE", "7", "ID_EFFECTUE = 900", "DATE_EFFECTUE", "date '2024-05-09'", "2024-05-07",
         "2024-05-09", "UTILISATEUR:->KARIM"},
        {"OPTION_PREVISION",
         "insert into OPTION_PREVISION (CLE_USER, OPTI, PARAM) values (0, 'MARGE JOURS', '15')",
         "0 / MARGE JOURS", "OPTION_PREVISION", "0", "CLE_USER = 0 and OPTI = 'MARGE JOURS'", "PARAM", "'30'",
         "15", "30", "PARAM:->15"},
    };
}

// A linear search over a freshly built list; the data rows only ever pass names taken from
// tableCases().
TableCase caseOf(const QString& table) {
    for (const TableCase& c : tableCases())
        if (c.table == table)
            return c;
    return {};
}

} // namespace

class TestJournalTriggers : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSite> site;
    // Statements run here name no user, so their entries carry "hors programme"; journalAfter
    // reads the journal through this connection too.
    std::unique_ptr<da::Connection> db;

private slots:
    // QtTest calls init before each test function and each data row, so every row starts from a
    // fresh folder and all cases can reuse key 900.
    void init() {
        site = std::make_unique<TestSite>();
        site->addWorkingFolder("ATELIER.TRV", false);
        db = site->connect();
    }
    // The connection is released before the site it was opened from.
    void cleanup() {
        db.reset();
        site.reset();
    }

    // The cases below write to every table the journal covers.
    void everyJournalledTableHasItsCase() {
        // QCOMPARE on the lists fails on a table missing from either side and on the same tables
        // in another order.
        QStringList journalled, covered;
        for (const journal::JournalTable& table : journal::journalTables())
            journalled << table.name;
        for (const TableCase& c : tableCases())
            covered << c.table;
        QCOMPARE(covered, journalled);
    }

    // Each kind of statement on each table: the entries it writes.
    void statementsWriteTheirEntries_data() {
        // Each row names the table and one of four statements.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("statement");
        // 19 cases times 4 statements gives 76 rows, tagged as in "PIECES, delete".
        for (const TableCase& c : tableCases())
            for (const char* statement : {"insert", "change", "same value", "delete"})
                QTest::addRow("%s, %s", qPrintable(c.table), statement) << c.table << QString(statement);
    }
    void statementsWriteTheirEntries() {
        QFETCH(QString, table);
        QFETCH(QString, statement);
        const TableCase c = caseOf(table);
        // Update and delete need the row first; it is written before the journal key is taken, so
        // its own entry stays out of what is checked.
        if (statement != "insert")
            db->execute(c.insert);
        // Only entries with a key above this one are read back.
        const qint64 before = lastJournalKey(*db);
        if (statement == "insert")
            db->execute(c.insert);
        else if (statement == "change")
            db->execute(QString("update %1 set %2 = %3 where %4").arg(table, c.column, c.newValue, c.where));
        else if (statement == "same value")
            db->execute(QString("update %1 set %2 = %2 where %3").arg(table, c.column, c.where));
        else
            db->execute(QString("delete from %1 where %2").arg(table, c.where));

        const QVector<JournalEntry> entries = journalAfter(*db, before);
        // An update that changes nothing must write no entry at all.
        if (statement == "same value") {
            QCOMPARE(entries.size(), 0);
            return;
        }
        QCOMPARE(entries.size(), 1);
        const JournalEntry& entry = entries.first();
        QCOMPARE(entry.table, table);
        QCOMPARE(entry.key, c.key);
        // Compared with the case's record, not the written table, so filing under a parent is
        // checked.
        QCOMPARE(entry.recordTable, c.recordTable);
        QCOMPARE(entry.recordKey, c.recordKey);
        // db names no user, so every entry here is recorded as written outside the program.
        QCOMPARE(entry.user, QString("hors programme"));
        const QStringList changes = entry.changeTexts();
        if (statement == "insert") {
            QCOMPARE(entry.action, QString("A"));
            // Only one part of the insert is checked, since the other columns the insert records
            // are not listed in the case.
            QVERIFY2(changes.contains(c.insertedPart), qPrintable(changes.join(" | ")));
        } else if (statement == "change") {
            QCOMPARE(entry.action, QString("M"));
            // Exactly one text: the unchanged columns are left out. For REPARATION:
            // "MONTANT_REPARATION:1500.500000000000>1750.000000000000".
            QCOMPARE(changes, QStringList{QString("%1:%2>%3").arg(c.column, c.storedOld, c.storedNew)});
        } else {
            QCOMPARE(entry.action, QString("S"));
            // A deletion keeps what the row held.
            const QString removed = QString(c.insertedPart).replace(":->", ":");
            QStringList removedTexts;
            for (const journal::ValueChange& change : entry.changes())
                removedTexts << change.column + ':' + change.before.value_or("-") + (change.after ? "?" : "");
            QVERIFY2(removedTexts.contains(removed), qPrintable(removedTexts.join(" | ")));
        }
        // The key is in the entry, not among its values; null columns are left out.
        for (const journal::ValueChange& change : entry.changes()) {
            // On insert and delete no value may sit on a key column; on change the single column
            // was already compared above.
            if (statement != "change")
                QVERIFY2(!journal::journalTable(table)->isKey(change.column), qPrintable(change.column));
            // A column null before and after has neither side and must not appear.
            QVERIFY(change.before || change.after);
        }
    }

    // Values come back exactly as they were: a null apart from an empty text, characters that
    // look like the journal's own separators, Arabic, a character outside the basic plane, a
    // text longer than the entry's short room.
    void valuesKeepWhatTheyHeld_data() {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        // A null QVariant of type QString, so it binds as a null text rather than an untyped
        // value.
        const QVariant null(QMetaType::fromType<QString>());
        // The empty text and the null are different values, so each of these two rows is a change.
        QTest::newRow("empty to null") << QVariant(QString("")) << null;
        QTest::newRow("null to empty") << null << QVariant(QString(""));
        QTest::newRow("separators") << QVariant(QString("a;b=c 12=x;")) << QVariant(QString("-;-"));
        QTest::newRow("Arabic") << QVariant(QString("ملحقة")) << QVariant(QString("ملحقة الجنوب"));
        QTest::newRow("outside the basic plane")
            << QVariant(QString("camion 🚚 n°2")) << QVariant(QString("ok"));
        QTest::newRow("line breaks") << QVariant(QString("ligne 1\nligne 2")) << QVariant(QString("\n"));
        // 200 é before, 200 x after: more than either column's room once three columns are
        // journalled.
        QTest::newRow("longer than the short room")
            << QVariant(QString(200, QChar(0x00E9))) << QVariant(QString("x").repeated(200));
    }
    void valuesKeepWhatTheyHeld() {
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        // One value bound to three columns; LEB_SUBDIVISION only gets its first 100 characters.
        db->execute("insert into REPARATION (ID_REPARATION, OBSERVATION_REPARATION, LETTRE_FACTURE, "
                    "LEB_SUBDIVISION) values (1, :V, :V, left(cast(:V as varchar(200)), 100))",
                    {{"V", before}});
        // Taken after the insert so only the update's entry is read.
        const qint64 from = lastJournalKey(*db);
        db->execute(
            "update REPARATION set OBSERVATION_REPARATION = :V, LETTRE_FACTURE = :V, LEB_SUBDIVISION = "
            "left(cast(:V as varchar(200)), 100) where ID_REPARATION = 1",
            {{"V", after}});
        const QVector<JournalEntry> entries = journalAfter(*db, from);
        QCOMPARE(entries.size(), 1);
        const QList<journal::ValueChange> changes = entries[0].changes();
        // In every row before differs from after, so all three columns change.
        QCOMPARE(changes.size(), 3);
        for (const journal::ValueChange& change : changes) {
            // For the 200 é row, LEB_SUBDIVISION holds 100 of them and the two other columns all
            // 200.
            const int length = change.column == "LEB_SUBDIVISION" ? 100 : 200;
            // has_value tells null from empty: in "empty to null" before is present and empty,
            // after absent.
            QCOMPARE(change.before.has_value(), !before.isNull());
            QCOMPARE(change.after.has_value(), !after.isNull());
            QCOMPARE(change.before.value_or(QString()), before.toString().left(length));
            QCOMPARE(change.after.value_or(QString()), after.toString().left(length));
        }
        // Past 1000 characters the values go to the long column.
        QCOMPARE(entries[0].longValues, entries[0].values.toUcs4().size() > 1000);
        if (QByteArray(QTest::currentDataTag()) == "longer than the short room")
            QVERIFY(entries[0].longValues);
    }

    // Passwords: recorded as "modifié" whatever they become, never in clear.
    void passwordsAreNeverInClear() {
        // Taken before the insert so all four statements' entries are read.
        const qint64 from = lastJournalKey(*db);
        db->execute("insert into UTILISATEUR (CLE_USER, UTILISATEUR, MOT) values (900, 'SAMIA', 'S3CRET')");
        db->execute("update UTILISATEUR set MOT = 'AUTRE7' where CLE_USER = 900");
        db->execute("update UTILISATEUR set MOT = null where CLE_USER = 900");
        db->execute("delete from UTILISATEUR where CLE_USER = 900");
        const QVector<JournalEntry> entries = journalAfter(*db, from);
        QCOMPARE(entries.size(), 4);
        // The insert records the password as "modifié", never its text.
        QVERIFY(entries[0].changeTexts().contains("MOT:->modifié"));
        // A change between two set passwords shows "modifié" on both sides, so the entry cannot
        // tell the old value from the new.
        QCOMPARE(entries[1].changeTexts(), QStringList{"MOT:modifié>modifié"});
        // Set to null, the after side is "-".
        QCOMPARE(entries[2].changeTexts(), QStringList{"MOT:modifié>-"});
        // The whole journal, including the deletion's entry, is searched for both passwords in
        // clear.
        const QString journalText = wholeJournal(*db);
        QVERIFY(!journalText.contains("S3CRET"));
        QVERIFY(!journalText.contains("AUTRE7"));
    }

    // The company's long texts and picture: the subtitle cut, the logo told by its size, the
    // same picture saved again not taken for a change.
    void blobsAreRecordedByWhatTheyAre() {
        // 11 characters times 100, more than journal::LongTextLimit.
        const QString subtitle = QString("Sous-titre ").repeated(100); // 1100 characters
        // The explicit length keeps the zero byte inside the 11, where the C string alone would
        // stop at it.
        const QByteArray logo("\x89PNG\r\n\x1a\n\x00\x01\x02", 11);
        db->execute("insert into ENTREPRISE (CLE_ENTREPRISE, SOUS_TITRE, LOGO) values (1, :S, :L)",
                    {{"S", subtitle}, {"L", logo}});
        // From key 0, so every entry in the journal; only the insert has written one.
        const QVector<JournalEntry> inserted = journalAfter(*db, 0);
        QCOMPARE(inserted.size(), 1);
        // The subtitle is cut to LongTextLimit characters and an ellipsis marks the cut.
        QVERIFY2(
            inserted[0].changeTexts().contains("SOUS_TITRE:->" + subtitle.left(journal::LongTextLimit) + "…"),
            qPrintable(inserted[0].values.left(80)));
        // The picture is recorded by its size in bytes, not its content.
        QVERIFY(inserted[0].changeTexts().contains("LOGO:->image, 11 octets"));

        const qint64 from = lastJournalKey(*db);
        // The same text and picture written again.
        db->execute("update ENTREPRISE set SOUS_TITRE = :S, LOGO = :L where CLE_ENTREPRISE = 1",
                    {{"S", subtitle}, {"L", logo}});
        // No entry: identical blobs are not taken for a change.
        QCOMPARE(journalAfter(*db, from).size(), 0);
        // logo + "x" is 12 bytes; from is still before the identical save, which wrote nothing, so
        // entry 0 is this change.
        db->execute("update ENTREPRISE set LOGO = :L where CLE_ENTREPRISE = 1", {{"L", logo + "x"}});
        // value(0) gives an empty entry when none was written, so a missing entry fails the
        // comparison.
        QCOMPARE(journalAfter(*db, from).value(0).changeTexts(),
                 QStringList{"LOGO:image, 11 octets>image, 12 octets"});
    }

    // A write rolled back leaves no entry; one committed in the same transaction as others
    // lands with them.
    void entriesFollowTheirTransaction() {
        {
            // Leaving the scope without commit must roll back both writes, as the zero count after
            // it requires.
            da::Transaction transaction(*db);
            db->execute("insert into FAMILLIES_PIECES (ID_FAMILLIE_PIECES, FAMILLIE_PIECES) values (1, 'A')");
            db->execute("update FAMILLIES_PIECES set FAMILLIE_PIECES = 'B' where ID_FAMILLIE_PIECES = 1");
        }
        // The rolled-back insert and update leave no entry.
        QCOMPARE(journalAfter(*db).size(), 0);
        da::Transaction transaction(*db);
        // Key 1 can be inserted again only because the first insert was rolled back.
        db->execute("insert into FAMILLIES_PIECES (ID_FAMILLIE_PIECES, FAMILLIE_PIECES) values (1, 'A')");
        db->execute("update FAMILLIES_PIECES set FAMILLIE_PIECES = 'B' where ID_FAMILLIE_PIECES = 1");
        transaction.commit();
        // Both entries land on commit, the insert and the update.
        QCOMPARE(journalAfter(*db).size(), 2);
    }

    // The user the program names on each of its connections, "hors programme" elsewhere; the
    // workstation this machine, which the embedded engine does not name itself. Two
    // connections of two users write side by side, each under its own name.
    void userAndWorkstationOfEachConnection() {
        // Three connections by path, through the embedded engine, with no server address.
        da::Connection karim, samia, tool;
        const QString path = site->site().workingFolderPath("ATELIER.TRV");
        karim.open(path);
        samia.open(path);
        tool.open(path);
        // Only two connections name a user; tool stays unnamed.
        journal::JournalSession::of(karim).setUser("KARIM", false);
        journal::JournalSession::of(samia).setUser("SAMIA", false);
        // Keys 1 to 3, 101 to 103 and 201 to 203 tell which connection wrote each row.
        for (int i = 1; i <= 3; ++i) {
            karim.execute("insert into PIECES (ID_PIECES, LIB_PIECES) values (:K, 'k')", {{"K", i}});
            samia.execute("insert into PIECES (ID_PIECES, LIB_PIECES) values (:K, 's')", {{"K", 100 + i}});
            tool.execute("insert into PIECES (ID_PIECES, LIB_PIECES) values (:K, 't')", {{"K", 200 + i}});
        }
        const QVector<JournalEntry> entries = journalAfter(*db);
        QCOMPARE(entries.size(), 9);
        for (const JournalEntry& entry : entries) {
            const int key = entry.key.toInt();
            // Key 102, for one, must carry SAMIA.
            const QString expected = key < 100 ? "KARIM" : key < 200 ? "SAMIA" : "hors programme";
            QCOMPARE(entry.user, expected);
            // Only the two named connections get this machine's host name; the unnamed tool gets
            // none.
            if (key < 200)
                QCOMPARE(entry.host.toString(), QSysInfo::machineHostName());
            else
                QVERIFY(entry.host.isNull());
            QVERIFY(entry.address.isNull()); // no network between the program and the embedded engine
        }

        // A reopened connection (a folder opened again, a link taken up again) keeps its user.
        karim.close();
        // Opened again without calling setUser.
        karim.open(path);
        karim.execute("update PIECES set LIB_PIECES = 'K' where ID_PIECES = 1");
        // The first entry after the nine is the reopened connection's update.
        QCOMPARE(journalAfter(*db, entries.last().id).value(0).user, QString("KARIM"));
        // A user logged out is no longer named.
        journal::JournalSession::of(karim).setUser(QString(), false);
        karim.execute("update PIECES set LIB_PIECES = 'k' where ID_PIECES = 1");
        // One past the nine entries' last key, so the update of the reopened connection is passed
        // over, given keys that rise by one per entry.
        QCOMPARE(journalAfter(*db, entries.last().id + 1).value(0).user, QString("hors programme"));
    }

    // An order saved through the order store, header then lines: one entry each, under the
    // user; the row locks the store takes write nothing; a save that changes nothing writes
    // nothing; an amount changed writes that column only.
    void orderSavesAreJournalled() {
        da::Connection program;
        program.open(site->site().workingFolderPath("ATELIER.TRV"));
        journal::JournalSession::of(program).setUser("KARIM", false);
        // The store works through this connection, so its writes carry KARIM.
        orders::OrderStore& store = orders::OrderStore::of(program);
        // The order header; INT_EXT "interne" with an internal workshop and no outside one.
        QVariantHash header{
            {"ID_SUBDIVISION", 1},  {"NUM_BON_COMMANDE", "BC-12"}, {"MONTANT_REPARATION", 1500.0},
            {"INT_EXT", "interne"}, {"ID_ENTRETIEN", 0},           {"ID_ENTRETIEN_INTERNE", 1}};
        // addOrder returns the key of the new REPARATION row.
        const QVariant order = store.addOrder(header);
        orders::OrderLine line;
        line.order = order;
        line.label = "FILTRE";
        line.unitPrice = 100;
        line.quantity = 2;
        line.rate = 19;
        line.repairedBy = "Interne";
        const QVariant lineKey = store.addLine(line);
        // Exactly two entries: the header and the line, and none for the row locks the store
        // takes.
        QVector<JournalEntry> entries = journalAfter(*db);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].table, QString("REPARATION"));
        QCOMPARE(entries[0].key, order.toString());
        QCOMPARE(entries[1].table, QString("REPARATION_PIECES"));
        QCOMPARE(entries[1].key, lineKey.toString());
        // The line is filed under its order's key.
        QCOMPARE(entries[1].recordKey, order.toString());
        for (const JournalEntry& entry : entries)
            QCOMPARE(entry.user, QString("KARIM"));

        // With its key, the same header now describes the saved row unchanged.
        header.insert("ID_REPARATION", order);
        store.changeOrder(header);
        // Saving unchanged values writes nothing.
        QCOMPARE(journalAfter(*db, entries.last().id).size(), 0);
        // Only the amount differs, 1500 to 1750.
        header.insert("MONTANT_REPARATION", 1750.0);
        store.changeOrder(header);
        const QVector<JournalEntry> changed = journalAfter(*db, entries.last().id);
        QCOMPARE(changed.size(), 1);
        // Only that column, with the stored scale on both sides.
        QCOMPARE(changed[0].changeTexts(),
                 QStringList{"MONTANT_REPARATION:1500.000000000000>1750.000000000000"});
    }
};

// Runs the test functions in order, each between init and cleanup.
QTEST_MAIN(TestJournalTriggers)
#include "tst_journal_triggers.moc"
