// Copies made by the engine, and a working file that disappears under an open connection.
#include "FileHelpers.h"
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
    // A table of the test's own, so that a backup lasts long enough to be stopped midway.
    static void addBulk(Connection& connection, int rows) {
        connection.execute("create table BULK_TEST (ID integer not null primary key, T varchar(200))");
        connection.execute(
            QStringLiteral("execute block as declare I integer = 0; begin while (I < %1) do begin "
                           "insert into BULK_TEST values (:I, rpad('ligne ' || :I, 180, 'x')); "
                           "I = I + 1; end end")
                .arg(rows));
    }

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

    // The watched backup and restore: lines as they come, the size the engine says it wrote, and
    // a restored copy that holds the rows.
    void watchedBackupAndRestoreGiveTheFolderBack() {
        auto connection = site->connect();
        addSubdivision(*connection, "Annexe Nord");
        QStringList lines;
        const DatabaseService::Watch watch{[&](const QString& line) { lines << line; }, [] { return false; }};
        const qint64 written =
            DatabaseService::watchedBackup(connection->databaseName(), path("A.fbk"), "masterkey", watch);
        QCOMPARE(written, QFileInfo(path("A.fbk")).size());
        QVERIFY(!lines.isEmpty());
        QVERIFY_THROWS_EXCEPTION(DbError, DatabaseService::watchedBackup(connection->databaseName(),
                                                                         path("A.fbk"), "masterkey", watch));
        lines.clear();
        DatabaseService::watchedRestore(path("A.fbk"), path("A.fdb"), "masterkey", watch);
        QVERIFY(lines.size() > 1);
        DatabaseService::validate(path("A.fdb"));
        Connection restored;
        restored.open(path("A.fdb"));
        QCOMPARE(subdivisions(restored), subdivisions(*connection));
    }

    // The engine restores a truncated backup as far as it can read and calls it a success; the
    // watched restore does not, and leaves no file behind.
    void truncatedBackupIsNoRestore_data() {
        QTest::addColumn<int>("cut");
        QTest::newRow("the end") << 2000;
        QTest::newRow("half") << -2;
    }
    void truncatedBackupIsNoRestore() {
        QFETCH(int, cut);
        auto connection = site->connect();
        DatabaseService::backup(connection->databaseName(), path("A.fbk"));
        QByteArray bytes = fileBytes(path("A.fbk"));
        bytes.chop(cut > 0 ? cut : bytes.size() / -cut);
        QVERIFY(writeFile(path("A.fbk"), bytes));
        QVERIFY_THROWS_EXCEPTION(
            DbError, DatabaseService::watchedRestore(path("A.fbk"), path("A.fdb"), "masterkey", {}));
        QVERIFY(!QFileInfo::exists(path("A.fdb")));
    }

    void validationFindsADamagedPage() {
        auto connection = site->connect();
        addBulk(*connection, 20000);
        DatabaseService::copy(connection->databaseName(), path("A.fdb"));
        DatabaseService::validate(path("A.fdb"));
        // A page of rows a few pages after the table's first pointer page (found in the copy's own
        // catalogue: where the rows lie depends on the schema), made to say it holds a blob. The
        // engine does not survive validating pages broken at random.
        qint64 pageSize = 0;
        qint64 pointerPage = 0;
        {
            Connection copy;
            copy.open(path("A.fdb"));
            pageSize = copy.select("select MON$PAGE_SIZE from MON$DATABASE").rows.at(0)[0].toLongLong();
            pointerPage =
                copy.select("select first 1 p.RDB$PAGE_NUMBER from RDB$PAGES p join RDB$RELATIONS r "
                            "on r.RDB$RELATION_ID = p.RDB$RELATION_ID where r.RDB$RELATION_NAME = "
                            "'BULK_TEST' and p.RDB$PAGE_TYPE = 4 order by p.RDB$PAGE_SEQUENCE")
                    .rows.at(0)[0]
                    .toLongLong();
            copy.close();
        }
        QVERIFY(pageSize > 0 && pointerPage > 0);
        QByteArray bytes = fileBytes(path("A.fdb"));
        const qint64 dataPage = (pointerPage + 4) * pageSize;
        QCOMPARE(int(bytes.at(dataPage)), 5); // a data page
        bytes[dataPage] = char(8);            // a blob page
        QVERIFY(writeFile(path("A.fdb"), bytes));
        try {
            DatabaseService::validate(path("A.fdb"));
            QFAIL("a damaged page passed the validation");
        } catch (const DbError& error) {
            QVERIFY2(error.kind() == DbError::Kind::Damaged ||
                         error.message().contains("validation", Qt::CaseInsensitive),
                     qPrintable(error.message()));
        }
    }

    // A stop request ends the engine's backup at once: no file, and the other connections of the
    // folder go on as before.
    void stopEndsTheBackupMidway() {
        auto connection = site->connect();
        addBulk(*connection, 150000);
        int linesSeen = 0;
        bool finished = false;
        const DatabaseService::Watch watch{[&](const QString& line) {
                                               ++linesSeen;
                                               finished = finished || line.contains("bytes written");
                                           },
                                           [&] { return linesSeen >= 3; }};
        try {
            DatabaseService::watchedBackup(connection->databaseName(), path("A.fbk"), "masterkey", watch);
            QFAIL("the backup was not stopped");
        } catch (const DbError& error) {
            QCOMPARE(error.kind(), DbError::Kind::Cancelled);
        }
        QVERIFY(!finished);
        QVERIFY(!QFileInfo::exists(path("A.fbk")));
        QCOMPARE(connection->scalar("select count(*) from BULK_TEST").toInt(), 150000);
        addSubdivision(*connection, "Après l'arrêt");
        DatabaseService::endWatchedBackups(connection->databaseName());
        QCOMPARE(
            connection->scalar("select count(*) from SUBDIVISION where LEB_SUBDIVISION = 'Après l''arrêt'")
                .toInt(),
            1);
    }

    // The restore takes the backup's bytes from the caller, in whatever pieces come; a stop
    // request ends them, and the restore with them, long before the end of the backup.
    void restoreFedByTheCaller() {
        auto connection = site->connect();
        addBulk(*connection, 20000);
        DatabaseService::backup(connection->databaseName(), path("A.fbk"));
        QFile file(path("A.fbk"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        qint64 fed = 0;
        const auto source = [&](char* buffer, qint64 size) {
            const qint64 read = file.read(buffer, qMin<qint64>(size, 777));
            fed += qMax<qint64>(0, read);
            return read;
        };
        DatabaseService::watchedRestore(source, path("A.fdb"), "masterkey", {});
        QCOMPARE(fed, file.size());
        Connection restored;
        restored.open(path("A.fdb"));
        QCOMPARE(restored.scalar("select count(*) from BULK_TEST").toInt(), 20000);

        file.seek(0);
        fed = 0;
        try {
            DatabaseService::watchedRestore(source, path("B.fdb"), "masterkey",
                                            {{}, [&] { return fed > file.size() / 10; }});
            QFAIL("the restore was not stopped");
        } catch (const DbError& error) {
            QCOMPARE(error.kind(), DbError::Kind::Cancelled);
        }
        QVERIFY(fed < file.size() / 2);
        QVERIFY(!QFileInfo::exists(path("B.fdb")));
    }
};

QTEST_GUILESS_MAIN(TestDatabaseService)
#include "tst_database_service.moc"
