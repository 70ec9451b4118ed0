// The application's error display: database faults a user can act on are told from the
// engine's error codes and shown as one clear French message; anything else as the engine says it.
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/DbError.h"
#include "dataaccess/StoredProc.h"
#include "dataaccess/Transaction.h"
#include "kit/ErrorDisplay.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <ibase.h>
#include <thread>

using Kind = da::DbError::Kind;
// Checks how database errors are sorted into kinds and turned into the French messages that the
// error display shows. Some cases build an engine status vector by hand from StatusArg lists
// through EngineStatus, hand it to DbError::fromStatus, and compare the kind, the start of the
// shown text and the message the scripted dialogs record. Other cases provoke real faults on a
// TestSite database (a text too long, a row held by a second connection, a read-only file, a full
// disk, a missing file) and catch them with runAndCatch. Kinds are expected to come from the
// engine's codes, never from the words of a message. Cases that need gfix or a tmpfs mount are
// skipped where these cannot run.
Q_DECLARE_METATYPE(da::DbError::Kind)

namespace {

// The error a command stopped on, as the error display reports it.
struct Caught {
    // Stays Other, with code 0 and empty texts, when the command throws no DbError; the disk-full
    // loop relies on this to keep going.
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
        // Only DbError is caught, so any other exception leaves runAndCatch; shown is the text the
        // error display would put before the user.
        caught = {error.kind(), error.engineCode(), error.message(), kit::ErrorDisplay::text(error)};
    }
    return caught;
}

// One argument of a status vector: its kind (isc_arg_gds, isc_arg_string, isc_arg_interpreted,
// isc_arg_number, isc_arg_unix, isc_arg_win32) and its value.
struct StatusArg {
    // isc_arg_end marks an unset argument; the same value also ends the vector.
    intptr_t kind = isc_arg_end;
    qint64 number = 0;
    // Holds the bytes a string or interpreted argument points to from the vector.
    QByteArray text;
};
using StatusArgs = QList<StatusArg>;

// Each helper builds one argument: an engine code, a string, a system text, a number, or a system
// error number whose kind names the system it comes from.
StatusArg code(intptr_t gds) {
    return {isc_arg_gds, gds, {}};
}
StatusArg text(const char* value) {
    return {isc_arg_string, 0, value};
}
// The system's error as a server sends it: its text alone.
StatusArg systemText(const char* value) {
    return {isc_arg_interpreted, 0, value};
}
StatusArg number(qint64 value) {
    return {isc_arg_number, value, {}};
}
StatusArg systemError(intptr_t kind, qint64 value) {
    return {kind, value, {}};
}

// The vector the engine hands over for those arguments; the texts live as long as it.
class EngineStatus {
public:
    // Each argument takes two slots, kind then value: a string or interpreted text goes in as the
    // address of its bytes in args_, anything else as its number. Example:
    // StatusArgs{code(isc_login)} gives isc_arg_gds, isc_login, isc_arg_end.
    explicit EngineStatus(const StatusArgs& args) : args_(args) {
        for (const StatusArg& arg : args_) {
            vector_.push_back(arg.kind);
            const bool text = arg.kind == isc_arg_string || arg.kind == isc_arg_interpreted;
            vector_.push_back(text ? intptr_t(arg.text.constData()) : intptr_t(arg.number));
        }
        vector_.push_back(isc_arg_end);
    }
    const intptr_t* vector() const { return vector_.data(); }

private:
    StatusArgs args_;
    std::vector<intptr_t> vector_;
};

} // namespace

Q_DECLARE_METATYPE(StatusArgs)

class TestErrorMessages : public QObject {
    Q_OBJECT

private slots:
    void engineErrorsAreClassifiedByTheirCodes_data() {
        QTest::addColumn<StatusArgs>("status");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("shownStart");
        const QString diskFull = "Le disque qui contient la base de données est plein";
        const QString linkLost = "La liaison avec la base de données est perdue";
        // The write error carries the system's ENOSPC number; the two rows below reach the same
        // kind through a win32 number and through the server's text.
        QTest::newRow("disk full") << StatusArgs{code(isc_io_error), text("write"),
                                                 text("/srv/data/ATELIER.TRV"), code(isc_io_write_err),
                                                 systemError(isc_arg_unix, ENOSPC)}
                                   << Kind::DiskFull << diskFull;
        QTest::newRow("disk full on Windows")
            << StatusArgs{code(isc_io_error), text("WriteFile"), text("D:\\DATA\\ATELIER.TRV"),
                          code(isc_io_write_err), systemError(isc_arg_win32, 112)}
            << Kind::DiskFull << diskFull;
        QTest::newRow("disk full on a server")
            << StatusArgs{code(isc_io_error), text("write"), text("/srv/data/ATELIER.TRV"),
                          code(isc_io_write_err), systemText("No space left on device")}
            << Kind::DiskFull << diskFull;
        QTest::newRow("file missing on a server")
            << StatusArgs{code(isc_io_error), text("open"), text("/srv/data/ATELIER.TRV"),
                          code(isc_io_open_err), systemText("No such file or directory")}
            << Kind::FileGone << "Le fichier de la base de données est introuvable";
        QTest::newRow("connection lost")
            << StatusArgs{code(isc_net_write_err)} << Kind::ConnectionLost << linkLost;
        QTest::newRow("server gone") << StatusArgs{code(isc_att_shutdown)} << Kind::ConnectionLost
                                     << linkLost;
        // Three codes arrive chained, and the whole chain is expected to give LockConflict.
        QTest::newRow("lock conflict")
            << StatusArgs{code(isc_lock_conflict), code(isc_deadlock), code(isc_update_conflict)}
            << Kind::LockConflict << "Cet enregistrement est en cours de modification sur un autre poste";
        QTest::newRow("read-only file") << StatusArgs{code(isc_no_priv), text("read-write"), text("database"),
                                                      text("/srv/data/ATELIER.TRV")}
                                        << Kind::ReadOnly << "La base de données est en lecture seule";
        QTest::newRow("file held by another engine")
            << StatusArgs{code(isc_io_error), text("lock"), text("/srv/data/ATELIER.TRV"),
                          code(isc_already_opened)}
            << Kind::FileInUse << "Le fichier de la base de données est déjà ouvert par un autre programme";
        QTest::newRow("not a database") << StatusArgs{code(isc_bad_db_format), text("/srv/data/ATELIER.TRV")}
                                        << Kind::Damaged << "Le fichier de la base de données est endommagé";
        QTest::newRow("password refused") << StatusArgs{code(isc_login)} << Kind::LoginRefused
                                          << "Le serveur refuse le mot de passe de la base";
        // The first of the two numbers, 30, is expected to appear in the shown text as the most
        // characters allowed.
        QTest::newRow("text too long")
            << StatusArgs{code(isc_arith_except), code(isc_string_truncation), code(isc_trunc_limits),
                          number(30), number(31)}
            << Kind::StringTruncation
            << "Un texte est trop long pour être enregistré (30 caractères au plus)";
        QTest::newRow("cancelled") << StatusArgs{code(isc_cancelled)} << Kind::Cancelled
                                   << "L'opération a été interrompue avant sa fin.";
        // A refusal of the schema's own whose text happens to name a fault is no such fault.
        QTest::newRow("an exception's words decide nothing")
            << StatusArgs{code(isc_except), number(1), code(isc_random),
                          text("lock conflict on no wait transaction - No space left on device")}
            << Kind::Other << "exception 1";
        // Codes that match none of the faults above fall to Other, and the shown text starts with
        // the engine's own first line.
        QTest::newRow("anything else as the engine says it")
            << StatusArgs{code(isc_dsql_error),        code(isc_sqlerr), number(-204),
                          code(isc_dsql_relation_err), code(isc_random), text("NOPE")}
            << Kind::Other << "Dynamic SQL Error";
    }
    void engineErrorsAreClassifiedByTheirCodes() {
        QFETCH(StatusArgs, status);
        QFETCH(Kind, kind);
        QFETCH(QString, shownStart);
        // The vector is kept alive through the calls below, since fromStatus reads pointers into
        // it.
        const EngineStatus vector(status);
        // The statement text travels with the error and must come back from statement().
        const da::DbError error = da::DbError::fromStatus(vector.vector(), "update X");
        QCOMPARE(error.kind(), kind);
        QVERIFY2(kit::ErrorDisplay::text(error).startsWith(shownStart),
                 qPrintable(kit::ErrorDisplay::text(error)));
        QCOMPARE(error.statement(), QString("update X"));
        // Shown through the dialog service when a command stops on it.
        auto* dialogs = ScriptedDialogs::install();
        // run() returns false when its command throws.
        QVERIFY(!kit::ErrorDisplay::run([&] { throw error; }));
        QCOMPARE(dialogs->lastMessage(), kit::ErrorDisplay::text(error));
    }

    // An error of the program's own never takes a kind from its words.
    void aMessageAloneIsNoKind() {
        // Built from a message, an empty second argument and code -901, this error names two
        // faults in its words yet takes kind Other and is shown as its own message.
        const da::DbError error("lock conflict on no wait transaction - connection shutdown", {}, -901);
        QCOMPARE(error.kind(), Kind::Other);
        QCOMPARE(kit::ErrorDisplay::text(error), error.message());
    }

    void aTextTooLongForItsColumn() {
        TestSite site;
        site.addWorkingFolder();
        auto db = site.connect();
        const Caught caught = runAndCatch([&] {
            // 101 characters for a column the expected message gives as 100 at most.
            da::StoredProc(*db, "FAMILLIES_PIECES_INS").set("FAMILLIE_PIECES", QString(101, u'x')).execute();
        });
        QCOMPARE(caught.kind, Kind::StringTruncation);
        // The engine code is checked too, not only the kind.
        QCOMPARE(caught.engineCode, -802);
        QCOMPARE(caught.shown,
                 QString("Un texte est trop long pour être enregistré (100 caractères au plus) : "
                         "rien n'a été enregistré. Raccourcissez-le."));
        // Nothing of the long text may have been stored.
        QCOMPARE(
            db->scalar("select count(*) from FAMILLIES_PIECES where FAMILLIE_PIECES starting with 'xxx'"),
            QVariant(0));
    }

    void aRecordAnotherWorkstationIsChanging() {
        TestSite site;
        const QString path = site.addWorkingFolder();
        // The other workstation: a transaction of its own holds the row changed, not committed.
        {
            da::Connection other;
            other.open(path);
            // The other connection's transaction stays open until commit(), so the row stays held
            // while this workstation's update waits.
            da::Transaction change(other);
            other.execute("update FAMILLIES_PIECES set FAMILLIE_PIECES = 'Autre poste' "
                          "where ID_FAMILLIE_PIECES = 1");
            // This workstation changes the same row: it waits for the other, which commits.
            Caught caught;
            // The waiting update runs on a thread of its own with its own connection, since it
            // blocks until the other side ends.
            std::thread mine([&] {
                da::Connection db;
                db.open(path);
                caught = runAndCatch([&] {
                    db.execute("update FAMILLIES_PIECES set FAMILLIE_PIECES = 'Ce poste' "
                               "where ID_FAMILLIE_PIECES = 1");
                });
            });
            // The pause gives the waiting update time to reach the held row before the other
            // transaction commits.
            QThread::msleep(800);
            change.commit();
            mine.join();
            QCOMPARE(caught.kind, Kind::LockConflict);
            QVERIFY2(
                caught.shown.startsWith("Cet enregistrement est en cours de modification sur un autre poste"),
                qPrintable(caught.shown + " / " + caught.engineText));
        }
        auto db = site.connect();
        // After the conflict, the other workstation's committed value is the one stored.
        QCOMPARE(db->scalar("select FAMILLIE_PIECES from FAMILLIES_PIECES where ID_FAMILLIE_PIECES = 1"),
                 QVariant("Autre poste"));
    }

    void aReadOnlyDatabase() {
        TestSite site;
        const QString path = site.addWorkingFolder();
        QProcess gfix;
        // gfix switches the database file to read-only mode.
        gfix.start("gfix", {"-user", "SYSDBA", "-mode", "read_only", path});
        // The wait lasts at most 60 seconds; only a failure to start skips the case, and any other
        // failure shows in the exit code.
        if (!gfix.waitForFinished(60000) && gfix.error() == QProcess::FailedToStart)
            QSKIP("gfix is not installed");
        QCOMPARE(gfix.exitCode(), 0);
        auto db = site.connect();
        // The count taken before and after shows that the refused insert left nothing behind.
        const int before = db->scalar("select count(*) from FAMILLIES_PIECES").toInt();
        const Caught caught = runAndCatch(
            [&] { da::StoredProc(*db, "FAMILLIES_PIECES_INS").set("FAMILLIE_PIECES", "Pneus").execute(); });
        QCOMPARE(caught.kind, Kind::ReadOnly);
        QVERIFY2(caught.shown.startsWith("La base de données est en lecture seule"),
                 qPrintable(caught.engineText));
        QCOMPARE(db->scalar("select count(*) from FAMILLIES_PIECES").toInt(), before);
    }

    // A disk that fills up under the engine: the statement that met it is refused with the
    // disk's own message, and the folder still reads.
    void aDiskThatFillsUp() {
        QTemporaryDir disk;
        // A 3 MB tmpfs gives a disk small enough to fill within the rounds; the mount needs rights
        // the test may not have.
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=3m", "tmpfs", disk.path()}) != 0)
            QSKIP("a small disk needs a tmpfs mount here");
        // The guard unmounts the disk on every way out of the case, skips and failed checks
        // included.
        const auto unmount = qScopeGuard([&] { QProcess::execute("umount", {disk.path()}); });
        const QString path = disk.filePath("PLEIN.TRV");
        da::DatabaseCreator::create(path, {"create table NOTES (TEXTE varchar(1000))"});
        da::Connection db;
        db.open(path);
        Caught caught;
        // Up to 20 rounds of about half a megabyte each, more than the 3 MB disk holds; the loop
        // stops on the first caught error whose kind is not Other.
        for (int round = 0; round < 20 && caught.kind == Kind::Other; ++round)
            caught = runAndCatch([&] {
                // Texts that do not compress: each round takes about half a megabyte.
                db.execute("execute block as declare i integer = 0; begin while (i < 500) do begin "
                           "insert into NOTES values (rpad('', 1000, uuid_to_char(gen_uuid()))); "
                           "i = i + 1; end end");
            });
        QCOMPARE(caught.kind, Kind::DiskFull);
        QVERIFY2(caught.shown.startsWith("Le disque qui contient la base de données est plein"),
                 qPrintable(caught.engineText));
        // Rows written before the disk filled still read back.
        QVERIFY(db.scalar("select count(*) from NOTES").toInt() > 0);
        db.close();
    }

    void aDatabaseFileThatIsGone() {
        TestSite site;
        da::Connection db;
        // Opening a file that does not exist in the working folder must give FileGone.
        const Caught caught = runAndCatch([&] { db.open(site.site().workingFolderPath("PARTI.TRV")); });
        QCOMPARE(caught.kind, Kind::FileGone);
        QVERIFY2(caught.shown.startsWith("Le fichier de la base de données est introuvable"),
                 qPrintable(caught.engineText));
    }
};

// Runs each private slot as a test, the data slots feeding their rows to the slot of the same
// name.
QTEST_MAIN(TestErrorMessages)
#include "tst_error_messages.moc"
