// Copies made by the engine, and a working file that disappears under an open connection.
#include "TestSite.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseService.h"
#include "dataaccess/DbError.h"
#include "dataaccess/StoredProc.h"

#include <QFile>
#include <QtTest>

using namespace da;

class TestDatabaseService : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSite> site;

    static int subdivisions(Connection& connection) {
        return connection.scalar("select count(*) from SUBDIVISION").toInt();
    }
    static int addSubdivision(Connection& connection, const QString& name) {
        return StoredProc(connection, "SUBDIVISION_INS")
            .set("LEB_SUBDIVISION", name)
            .execute()
            .value("NOUVELLE_CLE")
            .toInt();
    }
    QString path(const QString& name) const { return QDir(site->path()).filePath(name); }

private slots:
    void init() {
        site = std::make_unique<TestSite>();
        site->addWorkingFolder();
    }
    void cleanup() { site.reset(); }

    void copyOpensLikeTheOriginalAndHoldsEveryRow() {
        auto connection = site->connect();
        addSubdivision(*connection, "Annexe Est");
        const int before = subdivisions(*connection);
        // Taken while the connection is still open, as the archive at quit is.
        DatabaseService::copy(connection->databaseName(), path("COPIE.TRV"));
        QVERIFY(!QFileInfo::exists(path("COPIE.TRV.fbk")));
        Connection copy;
        copy.open(path("COPIE.TRV"));
        QCOMPARE(subdivisions(copy), before);
        QCOMPARE(copy.scalar("select count(*) from SUBDIVISION where LEB_SUBDIVISION = 'Annexe Est'").toInt(),
                 1);
    }

    void copyNeverReplacesAFile() {
        auto connection = site->connect();
        QFile existing(path("COPIE.TRV"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("earlier");
        existing.close();
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 DatabaseService::copy(connection->databaseName(), path("COPIE.TRV")));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("earlier"));
    }

    void copyIntoAMissingFolderFailsAndLeavesNothing() {
        auto connection = site->connect();
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 DatabaseService::copy(connection->databaseName(), path("absent/COPIE.TRV")));
        QVERIFY(!QFileInfo::exists(path("absent")));
    }

    // Deleted or moved away, the file no longer takes anything: each statement is refused
    // with a message that says so, and the same file put back works again.
    void statementsRefusedWhileTheFileIsAway() {
        auto connection = site->connect();
        const QString file = connection->databaseName();
        const int before = subdivisions(*connection);
        QVERIFY(QFile::rename(file, path("ailleurs.TRV")));
        QVERIFY(!connection->fileInPlace());
        try {
            addSubdivision(*connection, "Perdue");
            QFAIL("a save was taken by a file that is gone");
        } catch (const DbError& error) {
            QVERIFY2(error.message().contains("supprimé ou déplacé"), qPrintable(error.message()));
            QVERIFY(error.message().contains(file));
        }
        QCOMPARE(subdivisions(*connection), before); // reading what the engine holds still works
        // Another file under the same name is not the one the engine writes to.
        QVERIFY(QFile::copy(path("ailleurs.TRV"), file));
        QVERIFY_THROWS_EXCEPTION(DbError, addSubdivision(*connection, "Perdue"));
        QVERIFY(QFile::remove(file));

        QVERIFY(QFile::rename(path("ailleurs.TRV"), file));
        QVERIFY(connection->fileInPlace());
        QCOMPARE(subdivisions(*connection), before);
        addSubdivision(*connection, "Gardée");
        QCOMPARE(subdivisions(*connection), before + 1);
    }

    // What the engine still holds of a file deleted or moved away is saved by its copy.
    void copyReachesAFileGoneFromItsPlace_data() {
        QTest::addColumn<bool>("moved");
        QTest::newRow("deleted") << false;
        QTest::newRow("moved") << true;
    }
    void copyReachesAFileGoneFromItsPlace() {
        QFETCH(bool, moved);
        auto connection = site->connect();
        const QString file = connection->databaseName();
        addSubdivision(*connection, "Avant");
        const int before = subdivisions(*connection);
        if (moved)
            QVERIFY(QFile::rename(file, path("ailleurs.TRV")));
        else
            QVERIFY(QFile::remove(file));
        DatabaseService::copy(file, path("SAUVE.TRV"));
        Connection copy;
        copy.open(path("SAUVE.TRV"));
        QCOMPARE(subdivisions(copy), before);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseService)
#include "tst_database_service.moc"
