// The journal in the schema: its triggers are the generator's (in the upgrade step and in
// db/schema.sql alike) and cover every column of every table of the folder; an older folder
// gets the journal with its upgrade, also while another program works in it.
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

QString stepScript() {
    for (const SchemaStep& step : SchemaSteps::bundled().all())
        if (step.file.endsWith("_journal.sql"))
            return SchemaSteps::bundledScript(step.file);
    return {};
}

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
    void triggersAreTheGeneratorsOwn_data() {
        QTest::addColumn<QString>("script");
        QTest::newRow("upgrade step") << stepScript();
        QTest::newRow("db/schema.sql") << SiteFolder::schemaScript();
    }
    void triggersAreTheGeneratorsOwn() {
        QFETCH(QString, script);
        const QString block = journal::JournalTriggerScript::extract(script);
        QVERIFY2(!block.isEmpty(), "no marker lines");
        QVERIFY2(block == journal::JournalTriggerScript::block(),
                 "the triggers differ from the generator's: run journal_triggers --write");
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
        // The tables of what is due come in a later step than the journal's and are not journalled
        // yet: their triggers would have to come with that step.
        for (const char* planning :
             {"ENTRETIEN_EFFECTUE", "OPTION_PREVISION", "PLAN_ENTRETIEN", "RELEVE_COMPTEUR"})
            QVERIFY2(folderTables.removeOne(QString::fromLatin1(planning)), planning);
        // An accepted finding of the checks records who accepted it and when: each row is its own
        // record of that, never changed but by accepting the finding again.
        QVERIFY(folderTables.removeOne(QStringLiteral("CONTROLE_ACCEPTE")));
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
