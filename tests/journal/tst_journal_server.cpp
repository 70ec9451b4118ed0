// The journal through a Firebird server: each workstation's entries carry the address and the
// host name the server knows it by, and its user; a folder upgraded by one workstation while a
// workstation of the previous version works in it gets its triggers, which journal that one too.
#include "JournalFixture.h"
#include "core/SchemaUpgrade.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/DbError.h"
#include "dataaccess/Transaction.h"
#include "journal/JournalSession.h"

#include <QFile>

class TestJournalServer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSite> site;
    QString password;

    void openToServer() {
        // The server runs as its own user: it needs to reach and write the folder.
        QFile::setPermissions(site->path(), QFileDevice::Permissions(0x7777));
        QFile::setPermissions(site->site().dataDir(), QFileDevice::Permissions(0x7777));
    }

private slots:
    void initTestCase() {
        password = qEnvironmentVariable("REPARATION_FB_PASSWORD");
        if (password.isEmpty())
            QSKIP("no Firebird server password (REPARATION_FB_PASSWORD)");
    }
    void init() {
        site = std::make_unique<TestSite>();
        ScriptedDialogs::install();
        openToServer();
    }
    void cleanup() { site.reset(); }

    // Two workstations (two attachments, by two names of this machine) and a database tool: the
    // address and host of each entry are those the server gives that attachment.
    void entriesNameTheirWorkstation() {
        const QString file = site->site().workingFolderPath("SERVEUR.TRV");
        da::DatabaseCreator::create("127.0.0.1:" + file, {SiteFolder::schemaScript()}, password);
        da::Connection karim, samia, tool;
        karim.open("127.0.0.1:" + file, password);
        samia.open("localhost:" + file, password);
        tool.open("127.0.0.1:" + file, password);
        journal::JournalSession::of(karim).setUser("KARIM", false);
        journal::JournalSession::of(samia).setUser("SAMIA", false);
        QHash<QString, QPair<QString, QString>> seen; // user -> (address, host) from the monitoring tables
        int key = 0;
        for (auto [connection, user] :
             {std::pair{&karim, QString("KARIM")}, std::pair{&samia, QString("SAMIA")},
              std::pair{&tool, QString("hors programme")}}) {
            const QVariantHash self = connection->execute(
                "select MON$REMOTE_ADDRESS as A, MON$REMOTE_HOST as H from MON$ATTACHMENTS "
                "where MON$ATTACHMENT_ID = CURRENT_CONNECTION");
            seen.insert(user, {self.value("A").toString(), self.value("H").toString()});
            connection->execute("insert into PIECES (ID_PIECES, LIB_PIECES) values (:K, :U)",
                                {{"K", ++key}, {"U", user}});
        }
        const QVector<JournalEntry> entries = journalAfter(tool);
        QCOMPARE(entries.size(), 3);
        for (const JournalEntry& entry : entries) {
            QVERIFY2(seen.contains(entry.user), qPrintable(entry.user));
            QCOMPARE(entry.address.toString(), seen.value(entry.user).first);
            QCOMPARE(entry.host.toString(), seen.value(entry.user).second);
            QVERIFY(!entry.address.toString().isEmpty());
        }
    }

    // A workstation of the previous version in the middle of a write while another upgrades
    // the folder through the server: the upgrade goes through, the write lands, and the old
    // workstation's next write is journalled, as written outside the program.
    void upgradeWhileAnOldWorkstationWrites() {
        const QString file = site->addVersion0Folder("ANCIEN.TRV");
        QFile::setPermissions(file, QFileDevice::Permissions(0x6666));
        const QString name = "127.0.0.1:" + file;
        da::Connection old;
        old.open(name, password);
        auto pending = std::make_unique<da::Transaction>(old);
        old.execute("update VEHICULE set MARQUE_VEHICULE = 'Renault SA' where ID_VEHICULE = 1");

        const SchemaUpgrade::Outcome outcome = SchemaUpgrade(name, password).run();
        QVERIFY2(outcome.result == SchemaUpgrade::Result::Upgraded, qPrintable(outcome.detail));
        pending->commit();
        pending.reset();
        old.execute("update VEHICULE set MARQUE_VEHICULE = 'Renault' where ID_VEHICULE = 1");

        da::Connection check;
        check.open(name, password);
        QCOMPARE(check.scalar("select MARQUE_VEHICULE from VEHICULE where ID_VEHICULE = 1").toString(),
                 QString("Renault"));
        const QVector<JournalEntry> entries = journalAfter(check);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries[0].user, QString("hors programme"));
        QCOMPARE(entries[0].changeTexts(), QStringList{"MARQUE_VEHICULE:Renault SA>Renault"});
        QVERIFY(!entries[0].address.toString().isEmpty());
    }
};

QTEST_MAIN(TestJournalServer)
#include "tst_journal_server.moc"
