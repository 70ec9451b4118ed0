// Two workstations opening an older working folder through the Firebird server at once: the
// first upgrades it, with its backup written where the server may write; the second waits on
// the server's lock and finds the work done.
#include "FolderSnapshot.h"
#include "TestSite.h"
#include "UpgradeThread.h"
#include "core/SchemaSteps.h"
#include "core/SchemaVersion.h"
#include "dataaccess/DbError.h"

#include <QSysInfo>
#include <QtTest>

using Result = SchemaUpgrade::Result;

class TestSchemaUpgradeServer : public QObject {
    Q_OBJECT
    QString password;
    std::unique_ptr<TestSite> site;

private slots:
    void initTestCase() {
        password = qEnvironmentVariable("REPARATION_FB_PASSWORD");
        if (password.isEmpty())
            QSKIP("no Firebird server password (REPARATION_FB_PASSWORD)");
    }
    void init() {
        site = std::make_unique<TestSite>();
        // The server runs as its own user: it needs to reach and write the site.
        QFile::setPermissions(site->path(), QFileDevice::Permissions(0x7777));
        QFile::setPermissions(site->site().dataDir(), QFileDevice::Permissions(0x7777));
    }
    void cleanup() { site.reset(); }

    // Through "localhost" the program moves the server's backup into ARCHIVE_SERVICE itself;
    // through the machine's name (as a client workstation does) the server writes it there, or
    // beside the folder's file when it may not.
    void secondWorkstationWaitsForTheFirst_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("archiveWritable");
        QTest::addColumn<QString>("backupFolder");
        QTest::newRow("localhost") << "127.0.0.1" << false << "ARCHIVE_SERVICE";
        QTest::newRow("by name, archives writable")
            << QSysInfo::machineHostName() << true << "ARCHIVE_SERVICE";
        QTest::newRow("by name, archives closed") << QSysInfo::machineHostName() << false << "data";
    }
    void secondWorkstationWaitsForTheFirst() {
        QFETCH(QString, host);
        QFETCH(bool, archiveWritable);
        QFETCH(QString, backupFolder);
        const QString file = site->addVersion0Folder("SERVEUR.TRV");
        QFile::setPermissions(file, QFileDevice::Permissions(0x6666));
        const QString archive = QDir(site->path()).filePath("ARCHIVE_SERVICE");
        if (archiveWritable) {
            QVERIFY(QDir().mkpath(archive));
            QFile::setPermissions(archive, QFileDevice::Permissions(0x7777));
        }
        const QString name = host + ':' + file;
        da::Connection watcher;
        try {
            watcher.open(name, password);
        } catch (const da::DbError& error) {
            QSKIP(qPrintable("the server does not open the folder: " + error.message()));
        }
        const QStringList before = FolderSnapshot::data(watcher);

        UpgradeThread first(name, password, SchemaSteps::bundled(), true);
        QVERIFY(first.holdsTheLock());
        UpgradeThread second(name, password, SchemaSteps::bundled(), false);
        QTRY_VERIFY_WITH_TIMEOUT(second.waitsOnTheLock(watcher), 20000);
        const SchemaUpgrade::Outcome firstOutcome = first.finish();
        const SchemaUpgrade::Outcome secondOutcome = second.finish();

        QVERIFY2(firstOutcome.result == Result::Upgraded, qPrintable(firstOutcome.detail));
        QVERIFY2(secondOutcome.result == Result::UpgradedElsewhere, qPrintable(secondOutcome.detail));
        QCOMPARE(QFileInfo(firstOutcome.backupFile).dir().dirName(), backupFolder);
        QVERIFY(QFileInfo::exists(firstOutcome.backupFile));
        QVERIFY(secondOutcome.backupFile.isEmpty());
        QCOMPARE(SchemaVersion::read(watcher), SchemaSteps::bundled().latest());
        const QStringList after = FolderSnapshot::data(watcher);
        for (const QString& row : before)
            QVERIFY2(after.contains(row), qPrintable("row lost: " + row));
    }
};

QTEST_MAIN(TestSchemaUpgradeServer)
#include "tst_schema_upgrade_server.moc"
