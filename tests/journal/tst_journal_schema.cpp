// The journal in the schema: its triggers are the generator's (in the upgrade step and in
// db/schema.sql alike) and cover every column of every table of the folder; an older folder
// gets the journal with its upgrade, also while another program works in it.
#include "FolderVersions.h"
#include "JournalFixture.h"
#include "core/Base_agence.h"
#include "core/SchemaSteps.h"
#include "core/SchemaUpgrade.h"
#include "core/SchemaVersion.h"
#include "core/SiteFolder.h"
#include "dataaccess/DbError.h"
#include "dataaccess/Transaction.h"
#include "journal/JournalSealer.h"
#include "journal/JournalTables.h"
#include "journal/JournalTriggerScript.h"
#include "journal/JournalVerifier.h"

namespace {

// One of each: a reading and a completion of vehicle 1, a plan and the folder's settings of the
// due list, written and then changed.
const char* const kPlanningWrites[] = {
    "insert into RELEVE_COMPTEUR (ID_RELEVE, ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE) "
    "values (901, 1, date '2024-05-07', 125000, 'km')",
    "update RELEVE_COMPTEUR set VALEUR_RELEVE = 125400 where ID_RELEVE = 901",
    "insert into PLAN_ENTRETIEN (ID_PLAN, LIBELLE_PLAN, PORTEE_PLAN, ID_VEHICULE, INTERVALLE_KM) "
    "values (901, 'Vidange', 'VEHICULE', 1, 10000)",
    "insert into ENTRETIEN_EFFECTUE (ID_EFFECTUE, ID_VEHICULE, DATE_EFFECTUE, ID_PLAN) "
    "values (901, 1, date '2024-05-08', 901)",
    "delete from ENTRETIEN_EFFECTUE where ID_EFFECTUE = 901",
    "update or insert into OPTION_PREVISION (CLE_USER, OPTI, PARAM) values (0, 'MARGE JOURS', '15')",
};

} // namespace

class TestJournalSchema : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSite> site;
    ScriptedDialogs* dialogs = nullptr;

private slots:
    void init() {
        site = std::make_unique<TestSite>();
        QDir::setCurrent(site->path());
        dialogs = ScriptedDialogs::install();
    }
    void cleanup() {
        QDir::setCurrent(QDir::tempPath());
        site.reset();
    }

    // The triggers in the upgrade step and in db/schema.sql are what the generator writes today
    // ("journal_triggers --write" puts them back when the list of tables changes).
    // Each step that journals tables holds the triggers of those, and no other step holds any.
    void triggersAreTheGeneratorsOwn_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("expected");
        for (const SchemaStep& step : SchemaSteps::bundled().all())
            QTest::newRow(qPrintable(step.file)) << SchemaSteps::bundledScript(step.file)
                                                 << journal::JournalTriggerScript::stepBlock(step.number);
        QTest::newRow("db/schema.sql")
            << SiteFolder::schemaScript() << journal::JournalTriggerScript::schemaBlock();
    }
    void triggersAreTheGeneratorsOwn() {
        QFETCH(QString, script);
        QFETCH(QString, expected);
        const QString block = journal::JournalTriggerScript::extract(script);
        QVERIFY2(block == expected, block.isEmpty()      ? "no marker lines"
                                    : expected.isEmpty() ? "triggers in a step that journals no table"
                                                         : "the triggers differ from the generator's: run "
                                                           "journal_triggers --write");
    }

    // Every journalled table gets its trigger from one step of the program: none is left to a
    // step that does not exist.
    void everyTableHasItsStep() {
        for (const journal::JournalTable& table : journal::journalTables())
            QVERIFY2(table.firstStep >= 1 && table.firstStep <= SchemaSteps::bundled().latest(),
                     qPrintable(table.name));
    }

    // The list the triggers are written from names every column of every table of a working
    // folder, with its kind, and the table's key: none is left out of the journal.
    void tablesListEveryColumn() {
        site->addWorkingFolder("ATELIER.TRV", false);
        auto db = site->connect();
        QStringList folderTables;
        for (const da::Row& row :
             db->select("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$SYSTEM_FLAG = 0 and "
                        "RDB$VIEW_BLR is null and RDB$RELATION_NAME not starting with 'JOURNAL_' order by 1")
                 .rows)
            folderTables << row[0].toString();
        // An accepted finding of the checks records who accepted it and when: each row is its own
        // record of that, never changed but by accepting the finding again.
        QVERIFY(folderTables.removeOne(QStringLiteral("CONTROLE_ACCEPTE")));
        // The dashboard's monthly totals and their marks are made again from the orders' lines,
        // which the journal keeps: nothing a person typed.
        for (const char* derived :
             {"COUT_MOIS_A_REFAIRE", "COUT_MOIS_FAMILLE", "COUT_MOIS_TRAVAUX", "COUT_MOIS_VEHICULE"})
            QVERIFY(folderTables.removeOne(QString::fromLatin1(derived)));
        QStringList listed;
        for (const journal::JournalTable& table : journal::journalTables())
            listed << table.name;
        listed.sort();
        QCOMPARE(listed, folderTables);

        for (const journal::JournalTable& table : journal::journalTables()) {
            QStringList expected;
            for (const da::Row& row :
                 db->select(
                       "select trim(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE from "
                       "RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                       "where rf.RDB$RELATION_NAME = :T order by rf.RDB$FIELD_POSITION",
                       {{"T", table.name}})
                     .rows) {
                const QString name = row[0].toString();
                const int type = row[1].toInt();
                const QString kind = name == "MOT"                        ? "secret"
                                     : type == 8                          ? "integer"
                                     : type == 27                         ? "double"
                                     : type == 12                         ? "date"
                                     : type == 261 && row[2].toInt() == 1 ? "text blob"
                                     : type == 261                        ? "binary blob"
                                                                          : "text";
                expected << name + ' ' + kind;
            }
            QStringList actual;
            for (const journal::JournalColumn& column : table.columns) {
                static const QHash<journal::ColumnKind, QString> kinds{
                    {journal::ColumnKind::Secret, "secret"},
                    {journal::ColumnKind::Integer, "integer"},
                    {journal::ColumnKind::Double, "double"},
                    {journal::ColumnKind::Date, "date"},
                    {journal::ColumnKind::TextBlob, "text blob"},
                    {journal::ColumnKind::BinaryBlob, "binary blob"},
                    {journal::ColumnKind::Text, "text"}};
                actual << column.name + ' ' + kinds.value(column.kind);
            }
            QCOMPARE(actual, expected);

            QStringList key;
            for (const da::Row& row :
                 db->select("select trim(s.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c join "
                            "RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME where "
                            "c.RDB$RELATION_NAME = :T and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                            "order by s.RDB$FIELD_POSITION",
                            {{"T", table.name}})
                     .rows)
                key << row[0].toString();
            QCOMPARE(table.key, key);
            QVERIFY(table.column(table.recordKey));
        }
    }

    // An older folder gets the journal with its upgrade: what it held is not journalled, what
    // is written afterwards is, and can be sealed and verified.
    void olderFolderGetsTheJournal() {
        site->addVersion0Folder("ANCIEN.TRV");
        TDataModule1 data;
        QVERIFY(data.openWorkingFolder("ANCIEN.TRV"));
        QCOMPARE(SchemaVersion::read(data.connection()), SchemaSteps::bundled().latest());
        QCOMPARE(journalAfter(data.connection()).size(), 0);
        data.connection().execute(
            "update VEHICULE set NOM_VEHICULE = 'Renault Kangoo II' where ID_VEHICULE = 1");
        const QVector<JournalEntry> entries = journalAfter(data.connection());
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].changeTexts(), QStringList{"NOM_VEHICULE:Renault Kangoo>Renault Kangoo II"});
        journal::JournalSealer sealer;
        QCOMPARE(sealer.seal(data.connection()), 1);
        QVERIFY(journal::JournalVerifier::verify(data.connection()).intact());
    }

    // A folder that already had the journal and what is due gets the journal of what is due with
    // its upgrade: what it held before is not journalled, each write afterwards is, under the
    // record it belongs to, and the chain still seals and verifies.
    void version3FolderJournalsWhatIsDue() {
        const QString path = site->addVersion0Folder();
        QVERIFY(upgradeTo(path, 3));
        {
            da::Connection before;
            before.open(path);
            before.execute("insert into RELEVE_COMPTEUR (ID_RELEVE, ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, "
                           "UNITE_RELEVE) values (900, 1, date '2024-01-10', 120000, 'km')");
            QCOMPARE(journalAfter(before).size(), 0);
        }
        TDataModule1 data;
        QVERIFY(data.openWorkingFolder("ANCIEN.TRV"));
        QCOMPARE(SchemaVersion::read(data.connection()), SchemaSteps::bundled().latest());
        QCOMPARE(journalAfter(data.connection()).size(), 0);

        for (const char* statement : kPlanningWrites)
            data.connection().execute(QString::fromLatin1(statement));
        data.connection().execute("update RELEVE_COMPTEUR set OBSERVATION_RELEVE = 'carte carburant' "
                                  "where ID_RELEVE = 900");
        QStringList written;
        for (const JournalEntry& entry : journalAfter(data.connection()))
            written << QStringList{entry.table,
                                   entry.key,
                                   entry.recordTable,
                                   entry.recordKey,
                                   entry.action,
                                   entry.action == "M" ? entry.changeTexts().join(',') : QString()}
                           .join('|');
        const QStringList expected{
            "RELEVE_COMPTEUR|901|VEHICULE|1|A|",
            "RELEVE_COMPTEUR|901|VEHICULE|1|M|VALEUR_RELEVE:125000.0000000000>125400.0000000000",
            "PLAN_ENTRETIEN|901|PLAN_ENTRETIEN|901|A|",
            "ENTRETIEN_EFFECTUE|901|VEHICULE|1|A|",
            "ENTRETIEN_EFFECTUE|901|VEHICULE|1|S|",
            "OPTION_PREVISION|0 / MARGE JOURS|OPTION_PREVISION|0|A|",
            "RELEVE_COMPTEUR|900|VEHICULE|1|M|OBSERVATION_RELEVE:->carte carburant"};
        QCOMPARE(written, expected);

        journal::JournalSealer sealer;
        QCOMPARE(sealer.seal(data.connection()), int(expected.size()));
        QVERIFY(journal::JournalVerifier::verify(data.connection()).intact());
    }

    // A folder whose program wrote its entries straight into the journal, the latest not sealed
    // yet: upgraded, the triggers write into the inbox, and a pass seals the entries left unsealed
    // and the new ones once each, in the order of their keys; the chain verifies.
    void entriesLeftUnsealedBeforeTheInboxAreSealed() {
        const QString path = site->addVersion0Folder("ANCIEN.TRV");
        QVERIFY(upgradeTo(path, journal::JournalTriggerScript::kInboxStep - 1));
        {
            da::Connection before;
            before.open(path);
            before.execute("update VEHICULE set NOM_VEHICULE = 'Renault Kangoo II' where ID_VEHICULE = 1");
            before.execute("update VEHICULE set MARQUE_VEHICULE = 'Renault SA' where ID_VEHICULE = 1");
            QCOMPARE(before.scalar("select count(*) from JOURNAL_MODIFICATION").toInt(), 2);
        }
        TDataModule1 data;
        QVERIFY(data.openWorkingFolder("ANCIEN.TRV"));
        QCOMPARE(SchemaVersion::read(data.connection()), SchemaSteps::bundled().latest());
        data.connection().execute(
            "update VEHICULE set NOM_VEHICULE = 'Renault Kangoo' where ID_VEHICULE = 1");
        QCOMPARE(data.connection().scalar("select count(*) from JOURNAL_ATTENTE").toInt(), 1);
        const QVector<JournalEntry> entries = journalAfter(data.connection());
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[2].changeTexts(), QStringList{"NOM_VEHICULE:Renault Kangoo II>Renault Kangoo"});
        QCOMPARE(journal::JournalVerifier::verify(data.connection()).unsealed, 3);

        journal::JournalSealer sealer;
        QCOMPARE(sealer.seal(data.connection()), 3);
        QCOMPARE(data.connection().scalar("select count(*) from JOURNAL_ATTENTE").toInt(), 0);
        QList<qint64> sealed;
        for (const da::Row& row :
             data.connection().select("select ID_JOURNAL from JOURNAL_SCEAU order by 1").rows)
            sealed << row[0].toLongLong();
        QCOMPARE(sealed, (QList<qint64>{entries[0].id, entries[1].id, entries[2].id}));
        const journal::Verification result = journal::JournalVerifier::verify(data.connection());
        QVERIFY2(result.intact(), qPrintable(result.message()));
        QCOMPARE(result.sealed, 3);
        QCOMPARE(result.unsealed, 0);
    }

    // Another program (the previous version, which names no user) has the folder open, even in
    // the middle of a write, while this one upgrades it: the engine creates the triggers all
    // the same, the other program's write lands, and what it writes afterwards is journalled as
    // written outside the program.
    void upgradeWhileAnotherProgramWorks() {
        const QString path = site->addVersion0Folder("ANCIEN.TRV");
        da::Connection other;
        other.open(path);
        QCOMPARE(other.scalar("select count(*) from REPARATION").toInt() > 0, true);
        auto pending = std::make_unique<da::Transaction>(other);
        other.execute("update VEHICULE set MARQUE_VEHICULE = 'Renault SA' where ID_VEHICULE = 1");

        const SchemaUpgrade::Outcome outcome = SchemaUpgrade(path, "masterkey").run();
        QVERIFY2(outcome.result == SchemaUpgrade::Result::Upgraded, qPrintable(outcome.detail));

        pending->commit();
        pending.reset();
        da::Connection check;
        check.open(path);
        QCOMPARE(check.scalar("select MARQUE_VEHICULE from VEHICULE where ID_VEHICULE = 1").toString(),
                 QString("Renault SA"));
        other.execute("update VEHICULE set MARQUE_VEHICULE = 'Renault' where ID_VEHICULE = 1");
        const QVector<JournalEntry> entries = journalAfter(check);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].user, QString("hors programme"));
        QCOMPARE(entries[0].changeTexts(), QStringList{"MARQUE_VEHICULE:Renault SA>Renault"});
    }
};

QTEST_MAIN(TestJournalSchema)
#include "tst_journal_schema.moc"
