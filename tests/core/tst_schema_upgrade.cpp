// Working folders of an older version opened by the program: upgraded once, after a backup, in
// one transaction that leaves the folder as it was when anything fails; a newer folder refused
// untouched; two upgrades at once run one after the other, the second finding the work done.
#include "FolderSnapshot.h"
#include "FolderVersions.h"
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "UpgradeThread.h"
#include "core/Base_agence.h"
#include "core/FolderUpgrade.h"
#include "core/SchemaSteps.h"
#include "core/SchemaUpgrade.h"
#include "core/SchemaVersion.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/DatabaseService.h"
#include "dataaccess/DbError.h"

#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QtTest>

using Result = SchemaUpgrade::Result;

Q_DECLARE_METATYPE(SchemaUpgrade::Result)

namespace {

// The program's steps followed by steps of the test's own, numbered on from the last.
SchemaSteps withExtraSteps(const QList<QPair<QString, QString>>& extra) {
    QString list = SchemaSteps::bundledList();
    QHash<QString, QString> scripts;
    for (const auto& [file, script] : extra) {
        list += '\n' + file;
        scripts.insert(file, script);
    }
    return SchemaSteps::parse(list, [&scripts](const QString& file) {
        return scripts.contains(file) ? scripts.value(file) : SchemaSteps::bundledScript(file);
    });
}

// A step that writes down when it ran: the row "ETAPE n" holds how many steps wrote before it.
QPair<QString, QString> recordingStep(int number) {
    return {QStringLiteral("%1_trace.sql").arg(number, 3, 10, QChar('0')),
            QStringLiteral("insert into OPTION_STOCK (OPTI, PARAM) "
                           "select 'ETAPE %1', count(*) from OPTION_STOCK where OPTI starting with 'ETAPE ';")
                .arg(number)};
}

} // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSite> site;
    ScriptedDialogs* dialogs = nullptr;

    QString archiveDir() const { return QDir(site->path()).filePath("ARCHIVE_SERVICE"); }
    QStringList backups() const { return QDir(archiveDir()).entryList({"*.fbk"}, QDir::Files, QDir::Name); }
    int versionOf(const QString& label) const { return SchemaVersion::read(*site->connect(label)); }

    struct Contents {
        QStringList metadata;
        QStringList data;
    };
    Contents contentsOf(const QString& path) const {
        da::Connection connection;
        connection.open(path);
        return {FolderSnapshot::metadata(connection), FolderSnapshot::data(connection)};
    }

    static QStringList traces(const da::Connection& connection) {
        QStringList rows;
        for (const da::Row& row :
             connection
                 .select("select OPTI, PARAM from OPTION_STOCK where OPTI starting with 'ETAPE ' "
                         "order by char_length(OPTI), OPTI")
                 .rows)
            rows << row[0].toString() + '=' + row[1].toString();
        return rows;
    }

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

    // The steps are read from their list: line N is step N; a list that could apply steps out
    // of order, or end the upgrade's transaction half-way, is refused.
    void stepListsAreChecked_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::newRow("the program's") << SchemaSteps::bundledList() << "";
        QTest::newRow("comments and blank lines") << "# comment\n\n001_a.sql\n  \n002_b.sql\n"
                                                  << "";
        QTest::newRow("a number skipped") << "001_a.sql\n003_c.sql"
                                          << "l'étape 2 s'appelle « 003_c.sql »";
        QTest::newRow("out of order") << "002_b.sql\n001_a.sql"
                                      << "l'étape 1 s'appelle « 002_b.sql »";
        QTest::newRow("no number") << "a.sql"
                                   << "l'étape 1 s'appelle « a.sql »";
        QTest::newRow("missing script") << "001_a.sql\n002_absent.sql"
                                        << "002_absent.sql de l'étape 2 est introuvable";
        QTest::newRow("empty script") << "001_vide.sql"
                                      << "ne contient aucune instruction";
        QTest::newRow("commit inside") << "001_commit.sql"
                                       << "termine ou change la transaction";
        QTest::newRow("a transaction of its own") << "001_transaction.sql"
                                                  << "termine ou change la transaction";
    }
    void stepListsAreChecked() {
        QFETCH(QString, list);
        QFETCH(QString, refusal);
        const QHash<QString, QString> scripts{
            {"001_a.sql", "create table A (N integer);"},
            {"002_b.sql", "create table B (N integer);"},
            {"003_c.sql", "create table C (N integer);"},
            {"a.sql", "create table A (N integer);"},
            {"001_vide.sql", "/* nothing */ -- at all\n"},
            {"001_commit.sql", "create table A (N integer);\ncommit;\ncreate table B (N integer);"},
            {"001_transaction.sql", "SET TRANSACTION READ COMMITTED;\ncreate table A (N integer);"}};
        const auto read = [&scripts](const QString& file) {
            return scripts.contains(file) ? scripts.value(file) : SchemaSteps::bundledScript(file);
        };
        try {
            const SchemaSteps steps = SchemaSteps::parse(list, read);
            QVERIFY2(refusal.isEmpty(), "accepted a list that must be refused");
            for (int i = 0; i < steps.latest(); ++i)
                QCOMPARE(steps.all()[i].number, i + 1);
        } catch (const da::DbError& error) {
            QVERIFY2(!refusal.isEmpty(), qPrintable(error.message()));
            QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
        }
    }

    // A folder made by the program before versions, opened: backed up by the engine into
    // ARCHIVE_SERVICE, brought to the program's version, every row kept; the user is told where
    // the backup is. Opened again, nothing more is done.
    void oldFolderIsUpgradedOnceWithItsBackup() {
        const QString path = site->addVersion0Folder("ANCIEN.TRV");
        const Contents before = contentsOf(path);
        TDataModule1 data;
        QVERIFY(data.openWorkingFolder("ANCIEN.TRV"));
        QCOMPARE(SchemaVersion::read(data.connection()), SchemaSteps::bundled().latest());
        const QStringList rows = FolderSnapshot::data(data.connection());
        for (const QString& row : before.data)
            QVERIFY2(rows.contains(row), qPrintable("row lost: " + row));
        QCOMPARE(rows.size(), before.data.size());

        QCOMPARE(backups().size(), 1);
        const QString backup = QDir(archiveDir()).filePath(backups().first());
        QVERIFY2(backups().first().startsWith("ANCIEN.TRV.avant-mise-a-jour-v0."),
                 qPrintable(backups().first()));
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY2(dialogs->lastMessage().contains("a été mis à jour"), qPrintable(dialogs->lastMessage()));
        QVERIFY2(dialogs->lastMessage().contains(QDir::toNativeSeparators(backup)),
                 qPrintable(dialogs->lastMessage()));
        // No scratch folder left behind in data/.
        QCOMPARE(
            QDir(site->site().dataDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"ANCIEN.TRV"});

        // The backup gives the folder back as it was before the upgrade.
        const QString restored = QDir(site->path()).filePath("RESTAURE.FDB");
        da::DatabaseService::restore(backup, restored);
        const Contents fromBackup = contentsOf(restored);
        QVERIFY2(fromBackup.metadata == before.metadata,
                 qPrintable(FolderSnapshot::difference(before.metadata, fromBackup.metadata)));
        QVERIFY2(fromBackup.data == before.data,
                 qPrintable(FolderSnapshot::difference(before.data, fromBackup.data)));

        const QStringList upgraded = FolderSnapshot::metadata(data.connection());
        data.connection().close();
        dialogs->clear();
        QVERIFY(data.openWorkingFolder("ANCIEN.TRV"));
        QCOMPARE(backups().size(), 1);
        QCOMPARE(dialogs->messages().size(), 0);
        QCOMPARE(FolderSnapshot::metadata(data.connection()), upgraded);
    }

    // Upgraded from any older version, in one go or in several, a folder ends with the very
    // definitions of a folder made from db/schema.sql: the two can never drift apart.
    void upgradedFolderMatchesTheSchema_data() {
        QTest::addColumn<int>("from");
        for (int version = 0; version < SchemaSteps::bundled().latest(); ++version)
            QTest::addRow("from version %d", version) << version;
    }
    void upgradedFolderMatchesTheSchema() {
        QFETCH(int, from);
        const QString old = site->addVersion0Folder("ANCIEN.TRV", false);
        if (from > 0)
            QCOMPARE(SchemaUpgrade(old, "masterkey", firstSteps(from)).run().result, Result::Upgraded);
        QCOMPARE(versionOf("ANCIEN.TRV"), from);
        const SchemaUpgrade::Outcome outcome = SchemaUpgrade(old, "masterkey").run();
        QVERIFY2(outcome.result == Result::Upgraded, qPrintable(outcome.detail));
        QCOMPARE(outcome.found, from);

        const QString fresh = site->site().workingFolderPath("NEUF.TRV");
        da::DatabaseCreator::create(fresh, {SiteFolder::schemaScript()});
        const Contents expected = contentsOf(fresh);
        const Contents actual = contentsOf(old);
        QVERIFY2(actual.metadata == expected.metadata,
                 qPrintable(FolderSnapshot::difference(expected.metadata, actual.metadata)));
        QCOMPARE(versionOf("ANCIEN.TRV"), SchemaSteps::bundled().latest());
        QCOMPARE(versionOf("NEUF.TRV"), SchemaSteps::bundled().latest());
    }

    // Steps run once each, in their order: a folder takes only the steps it lacks.
    void stepsRunOnceInTheirOrder() {
        const QString path = site->addVersion0Folder("ANCIEN.TRV");
        const int first = SchemaSteps::bundled().latest() + 1;
        const SchemaSteps two = withExtraSteps({recordingStep(first), recordingStep(first + 1)});
        QCOMPARE(SchemaUpgrade(path, "masterkey", two).run().result, Result::Upgraded);
        const QStringList afterTwo{QString("ETAPE %1=0").arg(first), QString("ETAPE %1=1").arg(first + 1)};
        QCOMPARE(traces(*site->connect("ANCIEN.TRV")), afterTwo);

        QCOMPARE(SchemaUpgrade(path, "masterkey", two).run().result, Result::UpToDate);
        QCOMPARE(traces(*site->connect("ANCIEN.TRV")), afterTwo);

        const SchemaSteps three =
            withExtraSteps({recordingStep(first), recordingStep(first + 1), recordingStep(first + 2)});
        const SchemaUpgrade::Outcome outcome = SchemaUpgrade(path, "masterkey", three).run();
        QCOMPARE(outcome.result, Result::Upgraded);
        QCOMPARE(outcome.found, first + 1);
        QCOMPARE(traces(*site->connect("ANCIEN.TRV")),
                 afterTwo + QStringList{QString("ETAPE %1=2").arg(first + 2)});
        QCOMPARE(versionOf("ANCIEN.TRV"), first + 2);
        QCOMPARE(backups().size(), 2);
    }

    // A folder a newer program has upgraded is refused: nothing written, no backup.
    void newerFolderIsRefusedUntouched() {
        site->addWorkingFolder("RECENT.TRV");
        const int newer = SchemaSteps::bundled().latest() + 1;
        site->connect("RECENT.TRV")->execute(SchemaVersion::recordStatement(newer));
        const QString path = site->site().workingFolderPath("RECENT.TRV");
        const Contents before = contentsOf(path);

        TDataModule1 data;
        QVERIFY(!data.openWorkingFolder("RECENT.TRV"));
        QVERIFY(!data.connection().isOpen());
        QCOMPARE(dialogs->messages().size(), 1);
        const QString text = dialogs->lastMessage();
        QVERIFY2(text.contains("version plus récente du programme"), qPrintable(text));
        QVERIFY2(text.contains("RECENT.TRV"), qPrintable(text));
        QVERIFY2(text.contains(QString("version %1 du dossier").arg(newer)), qPrintable(text));
        QVERIFY2(text.contains("rien n'y a été modifié"), qPrintable(text));
        // Found newer only by the upgrade itself (another program got there first): the same.
        const SchemaUpgrade::Outcome outcome = SchemaUpgrade(path, "masterkey").run();
        QCOMPARE(outcome.result, Result::Newer);
        QCOMPARE(outcome.version, newer);
        QVERIFY(backups().isEmpty());
        const Contents after = contentsOf(path);
        QCOMPARE(after.metadata, before.metadata);
        QCOMPARE(after.data, before.data);
        QCOMPARE(versionOf("RECENT.TRV"), newer);
    }

    // A step the engine refuses, at once or only when it commits, or a backup that cannot be
    // written: everything is rolled back, the folder is as it was, the user reads why and where
    // the backup is; the folder still opens once the fault is gone.
    void failedUpgradeLeavesTheFolderAsItWas_data() {
        QTest::addColumn<QString>("step");  // an extra step of the test's own; empty: the program's
        QTest::addColumn<bool>("noBackup"); // ARCHIVE_SERVICE cannot be made
        QTest::addColumn<QString>("says");
        // The engine cannot write rows into a table created earlier in the same transaction.
        QTest::newRow("refused statement")
            << "create table ESSAI (N integer);\ncreate index IX_ESSAI on ESSAI (N);\n"
               "insert into ESSAI (N) values (1);"
            << false << "a échoué à l'étape";
        QTest::newRow("refused at commit")
            << "create unique index IX_ESSAI on REPARATION_PIECES (ID_REPARATION);" << false
            << "a échoué à son enregistrement";
        QTest::newRow("backup impossible")
            << "" << true << "sa sauvegarde, faite avant toute mise à jour, a échoué";
    }
    void failedUpgradeLeavesTheFolderAsItWas() {
        QFETCH(QString, step);
        QFETCH(bool, noBackup);
        QFETCH(QString, says);
        const QString path = site->addVersion0Folder("ANCIEN.TRV");
        const Contents before = contentsOf(path);
        if (noBackup) {
            QFile blocker(archiveDir());
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const int number = SchemaSteps::bundled().latest() + 1;
        const QString file = QString("%1_essai.sql").arg(number, 3, 10, QChar('0'));
        const SchemaSteps steps = step.isEmpty() ? SchemaSteps::bundled() : withExtraSteps({{file, step}});

        QString text;
        try {
            FolderUpgrade::bringUpToDate(path, "masterkey", nullptr, steps);
        } catch (const da::DbError& error) {
            text = error.message();
        }
        QVERIFY2(text.contains(says), qPrintable(text));
        QVERIFY2(text.contains("ANCIEN.TRV"), qPrintable(text));
        QVERIFY2(text.contains("n'a pas été ouvert"), qPrintable(text));
        if (!step.isEmpty() && says.contains("l'étape"))
            QVERIFY2(text.contains(QString("l'étape %1 (%2)").arg(number).arg(file)), qPrintable(text));
        if (noBackup) {
            QVERIFY(backups().isEmpty());
        } else {
            QCOMPARE(backups().size(), 1);
            QVERIFY2(text.contains(QDir::toNativeSeparators(QDir(archiveDir()).filePath(backups().first()))),
                     qPrintable(text));
        }
        const Contents after = contentsOf(path);
        QVERIFY2(after.metadata == before.metadata,
                 qPrintable(FolderSnapshot::difference(before.metadata, after.metadata)));
        QCOMPARE(after.data, before.data);
        QCOMPARE(versionOf("ANCIEN.TRV"), 0);

        if (noBackup)
            QVERIFY(QFile::remove(archiveDir()));
        TDataModule1 data;
        QVERIFY(data.openWorkingFolder("ANCIEN.TRV"));
        QCOMPARE(SchemaVersion::read(data.connection()), SchemaSteps::bundled().latest());
    }

    // Two upgrades of one folder at once: the second waits on the engine's lock while the first
    // works, then finds the folder upgraded (one backup, steps run once). Cancelled while it
    // waits, it stops at once; if the first fails, the second does the upgrade itself.
    void twoUpgradesAtOnceRunOneAfterTheOther_data() {
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<bool>("cancelSecond");
        QTest::addColumn<Result>("firstResult");
        QTest::addColumn<Result>("secondResult");
        QTest::addColumn<int>("backups");
        QTest::newRow("second finds it done")
            << false << false << Result::Upgraded << Result::UpgradedElsewhere << 1;
        QTest::newRow("second cancelled") << false << true << Result::Upgraded << Result::Cancelled << 1;
        QTest::newRow("first fails") << true << false << Result::Failed << Result::Upgraded << 2;
    }
    void twoUpgradesAtOnceRunOneAfterTheOther() {
        QFETCH(bool, firstFails);
        QFETCH(bool, cancelSecond);
        QFETCH(Result, firstResult);
        QFETCH(Result, secondResult);
        QFETCH(int, backups);
        const QString path = site->addVersion0Folder("ANCIEN.TRV");
        const int next = SchemaSteps::bundled().latest() + 1;
        const SchemaSteps failing = withExtraSteps(
            {{QString("%1_faute.sql").arg(next, 3, 10, QChar('0')), "select * from TABLE_INCONNUE;"}});
        const SchemaSteps steps = withExtraSteps({recordingStep(next)});
        UpgradeThread first(path, "masterkey", firstFails ? failing : steps, true);
        QVERIFY(first.holdsTheLock());
        UpgradeThread second(path, "masterkey", steps, false);
        const auto watcher = site->connect("ANCIEN.TRV");
        QTRY_VERIFY_WITH_TIMEOUT(second.waitsOnTheLock(*watcher), 20000);
        if (cancelSecond)
            second.cancel();
        const SchemaUpgrade::Outcome firstOutcome = first.finish();
        const SchemaUpgrade::Outcome secondOutcome = second.finish();

        QCOMPARE(firstOutcome.result, firstResult);
        QVERIFY2(secondOutcome.result == secondResult, qPrintable(secondOutcome.detail));
        QCOMPARE(this->backups().size(), backups);
        QCOMPARE(secondOutcome.backupFile.isEmpty(), secondResult != Result::Upgraded);
        QCOMPARE(versionOf("ANCIEN.TRV"), next);
        QCOMPARE(traces(*watcher), QStringList{QString("ETAPE %1=0").arg(next)});
    }

    // Opening a folder that another workstation is upgrading: the window says so and keeps
    // being painted while the engine holds this one back; "Annuler" gives up without a change.
    void openingWaitsForAnotherWorkstationsUpgrade_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("waits, then opens") << false;
        QTest::newRow("cancelled while waiting") << true;
    }
    void openingWaitsForAnotherWorkstationsUpgrade() {
        QFETCH(bool, cancel);
        const QString path = site->addVersion0Folder("ANCIEN.TRV");
        UpgradeThread other(path, "masterkey", SchemaSteps::bundled(), true);
        QVERIFY(other.holdsTheLock());

        QString seen;
        int ticks = 0;
        QTimer watch;
        watch.setInterval(50);
        connect(&watch, &QTimer::timeout, this, [&] {
            ++ticks;
            QWidget* window = QApplication::activeModalWidget();
            if (!window || window->objectName() != "FolderUpgradeWindow" || !seen.isEmpty())
                return;
            const QString text = window->findChild<QLabel*>("Message")->text();
            if (!text.contains("Un autre poste met à jour le dossier de travail ANCIEN.TRV"))
                return;
            seen = text;
            if (cancel)
                QTest::mouseClick(window->findChild<QPushButton*>("Annuler"), Qt::LeftButton);
            else
                other.release();
        });
        watch.start();
        TDataModule1 data;
        const bool opened = data.openWorkingFolder("ANCIEN.TRV");
        watch.stop();
        const SchemaUpgrade::Outcome otherOutcome = other.finish();

        QVERIFY2(!seen.isEmpty(), "the window never said it waited for another workstation");
        QVERIFY(ticks > 2); // the program's loop ran while the engine held the opening back
        QCOMPARE(opened, !cancel);
        QCOMPARE(otherOutcome.result, Result::Upgraded);
        QCOMPARE(backups().size(), 1);
        if (cancel) {
            QCOMPARE(dialogs->messages().size(), 1);
            QVERIFY2(dialogs->lastMessage().contains("a été annulée"), qPrintable(dialogs->lastMessage()));
            QVERIFY(!data.connection().isOpen());
        } else {
            QCOMPARE(dialogs->messages().size(), 0);
            QCOMPARE(SchemaVersion::read(data.connection()), SchemaSteps::bundled().latest());
        }
    }

    // The site's template database of an older version is upgraded when the site is prepared:
    // folders made from it afterwards open without an upgrade.
    void olderTemplateIsUpgradedWithTheSite() {
        site->addVersion0Folder("REPARATION.FDB", false);
        site->site().prepare();
        {
            da::Connection connection;
            connection.open(site->site().templateDatabase());
            QCOMPARE(SchemaVersion::read(connection), SchemaSteps::bundled().latest());
        }
        QCOMPARE(backups().size(), 1);
        QVERIFY(QFile::copy(site->site().templateDatabase(), site->site().workingFolderPath("NOUVEAU.TRV")));
        TDataModule1 data;
        QVERIFY(data.openWorkingFolder("NOUVEAU.TRV"));
        QCOMPARE(backups().size(), 1);
        QCOMPARE(dialogs->messages().size(), 0);
    }
};

QTEST_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"
