// Several workstations through a Firebird server on loopback: created, reached by
// "host:path", each statement visible to the other workstation at once.
#include "core/SiteFolder.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/DbError.h"
#include "dataaccess/StoredProc.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace da;

class TestConnectionServer : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString password;
    QString name;

private slots:
    // Runs once before the tests. With no password in the environment every test is skipped,
    // because creating and opening the database here both use it.
    void initTestCase() {
        password = qEnvironmentVariable("REPARATION_FB_PASSWORD");
        if (password.isEmpty())
            QSKIP("no Firebird server password (REPARATION_FB_PASSWORD)");
        // The server runs as its own user: it needs to write in the folder.
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
        // The "host:" prefix makes the connection go through the server on loopback rather than
        // open the file by its path. Every test uses this same name.
        name = "127.0.0.1:" + dir.filePath("SERVEUR.TRV");
        // The schema script and then the sample script run into a new file in the temporary
        // folder. That folder is removed together with the test object.
        DatabaseCreator::create(name, {SiteFolder::schemaScript(), SiteFolder::sampleScript()}, password);
    }

    void twoWorkstationsSeeEachOthersWrites() {
        // Two separate connections to the same database stand for two workstations.
        Connection first, second;
        first.open(name, password);
        second.open(name, password);
        const int mine = StoredProc(first, "SUBDIVISION_INS")
                             .set("LEB_SUBDIVISION", "Annexe Nord")
                             .execute()
                             .value("NOUVELLE_CLE")
                             .toInt();
        const int theirs = StoredProc(second, "SUBDIVISION_INS")
                               .set("LEB_SUBDIVISION", "Annexe Sud")
                               .execute()
                               .value("NOUVELLE_CLE")
                               .toInt();
        // The second insert ran after the first, so its key is expected to be the larger one.
        QVERIFY(theirs > mine);
        // Each connection reads the row the other one wrote, with no commit issued in between. So
        // each statement has to be committed as it runs.
        QCOMPARE(
            second.scalar("select LEB_SUBDIVISION from SUBDIVISION where ID_SUBDIVISION = :K", {{"K", mine}})
                .toString(),
            QString("Annexe Nord"));
        QCOMPARE(
            first.scalar("select LEB_SUBDIVISION from SUBDIVISION where ID_SUBDIVISION = :K", {{"K", theirs}})
                .toString(),
            QString("Annexe Sud"));
    }

    void wrongPasswordIsReportedWithTheServersMessage() {
        Connection c;
        try {
            // One extra character makes the password wrong while the database itself exists, so
            // only the login can fail.
            c.open(name, password + "x");
            QFAIL("opened with a wrong password");
        } catch (const DbError& e) {
            // The error must carry the server's own text and be classed as a refused login, not as
            // a generic failure.
            QVERIFY(!e.message().isEmpty());
            QCOMPARE(e.kind(), DbError::Kind::LoginRefused);
        }
        // A failed open must leave the connection closed.
        QVERIFY(!c.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestConnectionServer)
#include "tst_connection_server.moc"
