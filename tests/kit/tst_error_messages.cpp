// The application's error display: database faults a user can act on are told from the
// engine's error and shown as one clear French message; anything else as the engine says it.
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "dataaccess/DbError.h"
#include "dataaccess/StoredProc.h"
#include "kit/ErrorDisplay.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <thread>

using Kind = da::DbError::Kind;
Q_DECLARE_METATYPE(da::DbError::Kind)

namespace {

// The error a command stopped on, as the error display reports it.
struct Caught {
    Kind kind = Kind::Other;
    int engineCode = 0;
    QString engineText;
    QString shown;
};

Caught runAndCatch(const std::function<void()>& command) {
    Caught caught;
    try {
        command();
    } catch (const da::DbError& error) {
        caught = {error.kind(), error.engineCode(), error.message(), kit::ErrorDisplay::text(error)};
    }
    return caught;
}

} // namespace

class TestErrorMessages : public QObject {
    Q_OBJECT

private slots:
    void engineMessagesAreClassified_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("shownStart");
        QTest::newRow("disk full")
            << -902
            << "I/O error during \"write\" operation for file \"/srv/data/ATELIER.TRV\" - Error while "
               "trying to write to file - No space left on device"
            << Kind::DiskFull << "Le disque qui contient la base de données est plein";
        QTest::newRow("disk full on Windows")
            << -902
            << "I/O error during \"WriteFile\" operation for file \"D:\\DATA\\ATELIER.TRV\" - Error while "
               "trying to write to file - There is not enough space on the disk."
            << Kind::DiskFull << "Le disque qui contient la base de données est plein";
        QTest::newRow("connection lost")
            << -902 << "Error writing data to the connection. - send_packet/send" << Kind::ConnectionLost
            << "La liaison avec la base de données est perdue";
        QTest::newRow("server gone") << -902 << "connection shutdown" << Kind::ConnectionLost
                                     << "La liaison avec la base de données est perdue";
        QTest::newRow("lock conflict")
            << -901
            << "lock conflict on no wait transaction - deadlock - update conflicts with concurrent update"
            << Kind::LockConflict << "Cet enregistrement est en cours de modification sur un autre poste";
        QTest::newRow("anything else as the engine says it")
            << -204 << "Dynamic SQL Error - SQL error code = -204 - Table unknown - NOPE" << Kind::Other
            << "Dynamic SQL Error";
    }
    void engineMessagesAreClassified() {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(Kind, kind);
        QFETCH(QString, shownStart);
        const da::DbError error(message, "update X", code);
        QCOMPARE(error.kind(), kind);
        QVERIFY2(kit::ErrorDisplay::text(error).startsWith(shownStart),
                 qPrintable(kit::ErrorDisplay::text(error)));
        // Shown through the dialog service when a command stops on it.
        auto* dialogs = ScriptedDialogs::install();
        QVERIFY(!kit::ErrorDisplay::run([&] { throw error; }));
        QCOMPARE(dialogs->lastMessage(), kit::ErrorDisplay::text(error));
    }

    void aTextTooLongForItsColumn() {
        TestSite site;
        site.addWorkingFolder();
        auto db = site.connect();
        const Caught caught = runAndCatch([&] {
            da::StoredProc(*db, "FAMILLIES_PIECES_INS").set("FAMILLIE_PIECES", QString(101, u'x')).execute();
        });
        QCOMPARE(caught.kind, Kind::StringTruncation);
        QCOMPARE(caught.engineCode, -802);
        QCOMPARE(caught.shown,
                 QString("Un texte est trop long pour être enregistré (100 caractères au plus) : "
                         "rien n'a été enregistré. Raccourcissez-le."));
        QCOMPARE(
            db->scalar("select count(*) from FAMILLIES_PIECES where FAMILLIE_PIECES starting with 'xxx'"),
            QVariant(0));
    }

    void aRecordAnotherWorkstationIsChanging() {
        TestSite site;
        const QString path = site.addWorkingFolder();
        // The other workstation: a transaction of its own holds the row changed, not committed.
        {
            QSqlDatabase other = QSqlDatabase::addDatabase("QIBASE", "other-workstation");
            other.setDatabaseName(path);
            other.setUserName("SYSDBA");
            other.setPassword("masterkey");
            QVERIFY(other.open());
            QVERIFY(other.transaction());
            QSqlQuery change(other);
            QVERIFY(change.exec("update FAMILLIES_PIECES set FAMILLIE_PIECES = 'Autre poste' "
                                "where ID_FAMILLIE_PIECES = 1"));
            // This workstation changes the same row: it waits for the other, which commits.
            Caught caught;
            std::thread mine([&] {
                da::Connection db;
                db.open(path);
                caught = runAndCatch([&] {
                    db.execute("update FAMILLIES_PIECES set FAMILLIE_PIECES = 'Ce poste' "
                               "where ID_FAMILLIE_PIECES = 1");
                });
            });
            QThread::msleep(800);
            QVERIFY(other.commit());
            mine.join();
            change = QSqlQuery();
            other.close();
            QCOMPARE(caught.kind, Kind::LockConflict);
            QVERIFY2(
                caught.shown.startsWith("Cet enregistrement est en cours de modification sur un autre poste"),
                qPrintable(caught.shown + " / " + caught.engineText));
        }
        QSqlDatabase::removeDatabase("other-workstation");
        auto db = site.connect();
        QCOMPARE(db->scalar("select FAMILLIE_PIECES from FAMILLIES_PIECES where ID_FAMILLIE_PIECES = 1"),
                 QVariant("Autre poste"));
    }

    void aReadOnlyDatabase() {
        TestSite site;
        const QString path = site.addWorkingFolder();
        QProcess gfix;
        gfix.start("gfix", {"-user", "SYSDBA", "-mode", "read_only", path});
        if (!gfix.waitForFinished(60000) && gfix.error() == QProcess::FailedToStart)
            QSKIP("gfix is not installed");
        QCOMPARE(gfix.exitCode(), 0);
        auto db = site.connect();
        const int before = db->scalar("select count(*) from FAMILLIES_PIECES").toInt();
        const Caught caught = runAndCatch(
            [&] { da::StoredProc(*db, "FAMILLIES_PIECES_INS").set("FAMILLIE_PIECES", "Pneus").execute(); });
        QCOMPARE(caught.kind, Kind::ReadOnly);
        QVERIFY2(caught.shown.startsWith("La base de données est en lecture seule"),
                 qPrintable(caught.engineText));
        QCOMPARE(db->scalar("select count(*) from FAMILLIES_PIECES").toInt(), before);
    }

    void aDatabaseFileThatIsGone() {
        TestSite site;
        da::Connection db;
        const Caught caught = runAndCatch([&] { db.open(site.site().workingFolderPath("PARTI.TRV")); });
        QCOMPARE(caught.kind, Kind::FileGone);
        QVERIFY2(caught.shown.startsWith("Le fichier de la base de données est introuvable"),
                 qPrintable(caught.engineText));
    }
};

QTEST_MAIN(TestErrorMessages)
#include "tst_error_messages.moc"
