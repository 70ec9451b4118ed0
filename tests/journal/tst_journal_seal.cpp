// The journal's seal chain: entries sealed in key order by one workstation at a time, never
// past an entry whose transaction is still running; "Vérifier le journal" finds every entry
// altered, deleted or slipped in with plain SQL, and counts those not sealed yet.
#include "JournalFixture.h"
#include "dataaccess/DbError.h"
#include "dataaccess/Transaction.h"
#include "journal/JournalChain.h"
#include "journal/JournalSealer.h"
#include "journal/JournalVerifier.h"
#include "journal/SealingService.h"

#include <QProcess>
#include <QSignalSpy>
#include <QThread>
#include <algorithm>

using Problem = journal::Verification::Problem;
Q_DECLARE_METATYPE(journal::Verification::Problem)

namespace {

// Writes `count` entries: parts inserted with plain SQL.
void writeEntries(const da::Connection& connection, int count, int firstKey = 1) {
    for (int i = 0; i < count; ++i)
        connection.execute("insert into PIECES (ID_PIECES, LIB_PIECES) values (:K, :L)",
                           {{"K", firstKey + i}, {"L", QString("pièce %1").arg(firstKey + i)}});
}

int sealCount(const da::Connection& connection) {
    return connection.scalar("select count(*) from JOURNAL_SCEAU").toInt();
}

int inboxCount(const da::Connection& connection) {
    return connection.scalar("select count(*) from JOURNAL_ATTENTE").toInt();
}

// The keys of the journal's entries (moved out of the inbox), in order, repeated ones included.
QList<qint64> journalKeys(const da::Connection& connection) {
    QList<qint64> keys;
    for (const da::Row& row :
         connection.select("select ID_JOURNAL from JOURNAL_MODIFICATION order by 1").rows)
        keys << row[0].toLongLong();
    return keys;
}

QList<qint64> sealedKeys(const da::Connection& connection) {
    QList<qint64> keys;
    for (const da::Row& row : connection.select("select ID_JOURNAL from JOURNAL_SCEAU order by 1").rows)
        keys << row[0].toLongLong();
    return keys;
}

QList<qint64> keysOf(const QVector<JournalEntry>& entries) {
    QList<qint64> keys;
    for (const JournalEntry& entry : entries)
        keys << entry.id;
    return keys;
}

// What an entry holds, every column but its time, as one text.
QStringList entryTexts(const QVector<JournalEntry>& entries) {
    QStringList texts;
    for (const JournalEntry& entry : entries)
        texts << QStringList{QString::number(entry.id),
                             entry.user,
                             entry.host.toString(),
                             entry.address.toString(),
                             entry.table,
                             entry.key,
                             entry.recordTable,
                             entry.recordKey,
                             entry.action,
                             entry.values,
                             entry.longValues ? "long" : "short"}
                     .join('|');
    return texts;
}

} // namespace

class TestJournalSeal : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSite> site;
    std::unique_ptr<da::Connection> db;

    QString path() const { return site->site().workingFolderPath("ATELIER.TRV"); }

    journal::Verification verify() {
        da::Connection connection;
        connection.open(path());
        return journal::JournalVerifier::verify(connection);
    }
    int sealAll() {
        da::Connection connection;
        connection.open(path());
        journal::JournalSealer sealer;
        return sealer.seal(connection);
    }

private slots:
    // The bytes a seal covers stay what they were when the folders out there were sealed: each
    // column "-" for a null, else its length in characters, "=" and its UTF-8, whatever the
    // characters (accents, Arabic, outside the basic plane) and wherever the values are kept.
    void sealedContentIsStable_data() {
        QTest::addColumn<QVariant>("values");
        QTest::addColumn<QVariant>("longValues");
        QTest::addColumn<QByteArray>("expected");
        const QVariant null(QMetaType::fromType<QString>());
        const QByteArray head =
            "7|24=2024-05-07 10:11:12.1230|5=KARIM|-|10=PC-ATELIER|6=PIECES|2=42|6=PIECES|2=42|1=M|";
        QTest::newRow("plain text") << QVariant("LIB_PIECES 5=Joint9=Joint neuf;") << null
                                    << head + "31=LIB_PIECES 5=Joint9=Joint neuf;|-";
        QTest::newRow("accents and Arabic") << QVariant(QString("LIB_PIECES 5=pièce5=ملحقة;")) << null
                                            << head + QString("26=LIB_PIECES 5=pièce5=ملحقة;|-").toUtf8();
        QTest::newRow("outside the basic plane") << QVariant(QString("LIB_PIECES 1=🚚1=x;")) << null
                                                 << head + QString("18=LIB_PIECES 1=🚚1=x;|-").toUtf8();
        QTest::newRow("long values") << null << QVariant(QString("é").repeated(1200))
                                     << head + "-|1200=" + QString("é").repeated(1200).toUtf8();
    }
    void sealedContentIsStable() {
        QFETCH(QVariant, values);
        QFETCH(QVariant, longValues);
        QFETCH(QByteArray, expected);
        db->execute(
            "insert into JOURNAL_MODIFICATION (ID_JOURNAL, DATE_JOURNAL, NOM_UTILISATEUR, ADRESSE_POSTE, "
            "NOM_POSTE, NOM_TABLE, CLE_ENREGISTREMENT, TABLE_FICHE, CLE_FICHE, ACTION_JOURNAL, VALEURS, "
            "VALEURS_LONGUES) values (7, timestamp '2024-05-07 10:11:12.123', 'KARIM', null, "
            "'PC-ATELIER', 'PIECES', '42', 'PIECES', '42', 'M', :V, :L)",
            {{"V", values}, {"L", longValues}});
        da::Cursor cursor(
            *db, QString("select %1 from %2 J where J.ID_JOURNAL = 7")
                     .arg(journal::JournalChain::contentColumns(), journal::JournalChain::entryTable()));
        QVERIFY(cursor.next());
        QCOMPARE(journal::JournalChain::content(cursor), expected);
    }

    // A chain sealed by earlier versions of the program (its seals written here as they were
    // stored) still verifies, and sealing the same entries again gives the same seals: texts in
    // ASCII, with accents and Arabic, long values, nulls.
    void chainSealedEarlierStillVerifies() {
        const QString insert =
            "insert into JOURNAL_MODIFICATION (ID_JOURNAL, DATE_JOURNAL, NOM_UTILISATEUR, ADRESSE_POSTE, "
            "NOM_POSTE, NOM_TABLE, CLE_ENREGISTREMENT, TABLE_FICHE, CLE_FICHE, ACTION_JOURNAL, VALEURS, "
            "VALEURS_LONGUES) values (:K, :D, :U, :A, :P, :T, :C, :T, :C, :ACTION, :V, :L)";
        const QVariant null(QMetaType::fromType<QString>());
        db->execute(insert, {{"K", 1},
                             {"D", QDateTime(QDate(2019, 6, 12), QTime(7, 0))},
                             {"U", "ADMIN"},
                             {"A", null},
                             {"P", "PC-PARC"},
                             {"T", "REPARATION"},
                             {"C", "98765"},
                             {"ACTION", "M"},
                             {"V", "MONTANT_REPARATION 17=15000.5000000000017=15750.00000000000;"},
                             {"L", null}});
        db->execute(insert, {{"K", 2},
                             {"D", QDateTime(QDate(2024, 5, 7), QTime(10, 11, 12, 123))},
                             {"U", "KARIM"},
                             {"A", "192.168.1.12"},
                             {"P", "PC-ATELIER"},
                             {"T", "PIECES"},
                             {"C", "42"},
                             {"ACTION", "A"},
                             {"V", QString("LIB_PIECES 5=pièce;OBSERVATION_PIECES 5=ملحقة;")},
                             {"L", null}});
        db->execute(insert, {{"K", 5},
                             {"D", QDateTime(QDate(2024, 5, 7), QTime(10, 11, 13))},
                             {"U", "hors programme"},
                             {"A", null},
                             {"P", null},
                             {"T", "VEHICULE"},
                             {"C", "17"},
                             {"ACTION", "S"},
                             {"V", null},
                             {"L", "NOM_VEHICULE 1200=" + QString("é").repeated(1200) + ";"}});
        const QStringList seals{"350dc43fc079d7fe44844faec44ab7706c4a32f3f1e7ae81e687b8cf2efa3213",
                                "193c586429a7ff286e6f2d4ed717e3c6d6a4c0299a0efe679750048dc06ae82c",
                                "599670fbf4715bd5c7a083d28863e3da65a5b02e9b74b261ccd6b90415a93c90"};
        const QList<QVariant> keys{1, 2, 5};
        const QList<QVariant> previous{null, 1, 2};
        for (int i = 0; i < 3; ++i)
            db->execute("insert into JOURNAL_SCEAU (ID_JOURNAL, ID_PRECEDENT, SCEAU) values (:K, :P, :S)",
                        {{"K", keys[i]}, {"P", previous[i]}, {"S", seals[i]}});
        journal::Verification result = verify();
        QVERIFY2(result.intact(), qPrintable(result.message()));
        QCOMPARE(result.sealed, 3);

        db->execute("delete from JOURNAL_SCEAU");
        db->execute("select gen_id(GEN_JOURNAL_MODIFICATION, 5) from RDB$DATABASE");
        QCOMPARE(sealAll(), 3);
        QStringList resealed;
        for (const QVector<QVariant>& row :
             db->select("select SCEAU from JOURNAL_SCEAU order by ID_JOURNAL").rows)
            resealed << row[0].toString();
        QCOMPARE(resealed, seals);
    }

    void init() {
        site = std::make_unique<TestSite>();
        site->addWorkingFolder("ATELIER.TRV", false);
        db = site->connect();
    }
    void cleanup() {
        db.reset();
        site.reset();
    }

    // Sealed, the journal verifies whole; entries written since are counted as not sealed.
    void sealedJournalIsIntact() {
        writeEntries(*db, 40);
        QCOMPARE(sealAll(), 40);
        QCOMPARE(sealAll(), 0);
        journal::Verification result = verify();
        QVERIFY2(result.intact(), qPrintable(result.message()));
        QCOMPARE(result.sealed, 40);
        QCOMPARE(result.unsealed, 0);
        QVERIFY(result.message().contains("intact"));

        writeEntries(*db, 3, 100);
        result = verify();
        QVERIFY(result.intact());
        QCOMPARE(result.unsealed, 3);
        QVERIFY2(result.message().contains("3 entrées récentes ne sont pas encore scellées"),
                 qPrintable(result.message()));
        QCOMPARE(sealAll(), 3);
        QCOMPARE(verify().unsealed, 0);
    }

    // Each way of altering the journal with plain SQL is found, at the entry it touched.
    void tamperingIsFound_data() {
        QTest::addColumn<QStringList>("statements"); // :K is the entry tampered with
        QTest::addColumn<int>("entry");              // which one: its rank among the entries
        QTest::addColumn<Problem>("problem");
        const auto row = [](const char* name, QStringList statements, int entry, Problem problem) {
            QTest::newRow(name) << statements << entry << problem;
        };
        row("a value changed",
            {"update JOURNAL_MODIFICATION set VALEURS = replace(VALEURS, 'pièce', 'piece') where ID_JOURNAL "
             "= :K"},
            12, Problem::Changed);
        row("the user changed",
            {"update JOURNAL_MODIFICATION set NOM_UTILISATEUR = 'ADMIN' where ID_JOURNAL = :K"}, 5,
            Problem::Changed);
        row("the time changed",
            {"update JOURNAL_MODIFICATION set DATE_JOURNAL = DATE_JOURNAL - 1 where ID_JOURNAL = :K"}, 20,
            Problem::Changed);
        row("the workstation filled in",
            {"update JOURNAL_MODIFICATION set NOM_POSTE = 'PC-COMPTA' where ID_JOURNAL = :K"}, 7,
            Problem::Changed);
        row("long values added",
            {"update JOURNAL_MODIFICATION set VALEURS_LONGUES = VALEURS where ID_JOURNAL = :K"}, 9,
            Problem::Changed);
        row("an entry deleted", {"delete from JOURNAL_MODIFICATION where ID_JOURNAL = :K"}, 15,
            Problem::Removed);
        row("an entry deleted with its seal",
            {"delete from JOURNAL_SCEAU where ID_JOURNAL = :K",
             "delete from JOURNAL_MODIFICATION where ID_JOURNAL = :K"},
            15, Problem::Removed);
        row("the first entry deleted with its seal",
            {"delete from JOURNAL_SCEAU where ID_JOURNAL = :K",
             "delete from JOURNAL_MODIFICATION where ID_JOURNAL = :K"},
            1, Problem::Removed);
        row("the last entry deleted", {"delete from JOURNAL_MODIFICATION where ID_JOURNAL = :K"}, 30,
            Problem::Removed);
        row("an entry moved to another key",
            {"update JOURNAL_MODIFICATION set ID_JOURNAL = ID_JOURNAL + 1000 where ID_JOURNAL = :K"}, 4,
            Problem::Removed);
        row("a seal changed", {"update JOURNAL_SCEAU set SCEAU = reverse(SCEAU) where ID_JOURNAL = :K"}, 18,
            Problem::Changed);
        row("a seal deleted", {"delete from JOURNAL_SCEAU where ID_JOURNAL = :K"}, 18, Problem::OutOfOrder);
        // The key left free by a write rolled back, taken afterwards by a forged entry.
        row("an entry slipped in",
            {"insert into JOURNAL_MODIFICATION (ID_JOURNAL, DATE_JOURNAL, NOM_UTILISATEUR, NOM_TABLE, "
             "TABLE_FICHE, ACTION_JOURNAL, VALEURS) values (:K, current_timestamp, 'ADMIN', 'PIECES', "
             "'PIECES', "
             "'A', '')"},
            -1, Problem::OutOfOrder);
        row("an entry slipped into the inbox",
            {"insert into JOURNAL_ATTENTE (ID_JOURNAL, DATE_JOURNAL, NOM_UTILISATEUR, NOM_TABLE, "
             "TABLE_FICHE, ACTION_JOURNAL, VALEURS) values (:K, current_timestamp, 'ADMIN', 'PIECES', "
             "'PIECES', 'A', '')"},
            -1, Problem::OutOfOrder);
    }
    void tamperingIsFound() {
        QFETCH(QStringList, statements);
        QFETCH(int, entry);
        QFETCH(Problem, problem);
        writeEntries(*db, 10);
        {
            // A write rolled back: its key is never used.
            da::Transaction lost(*db);
            writeEntries(*db, 1, 500);
        }
        const qint64 freeKey = lastJournalKey(*db);
        writeEntries(*db, 20, 11);
        QCOMPARE(sealAll(), 30);
        QVERIFY(verify().intact());

        const QVector<JournalEntry> entries = journalAfter(*db);
        const qint64 key = entry < 0 ? freeKey : entries[entry - 1].id;
        for (const QString& statement : statements)
            db->execute(statement, {{"K", key}});

        const journal::Verification result = verify();
        QVERIFY(!result.intact());
        QVERIFY(result.first.has_value());
        QCOMPARE(result.first->entry, key);
        QCOMPARE(result.first->problem, problem);
        QVERIFY2(result.message().contains(QString("n° %1 ").arg(key)), qPrintable(result.message()));
    }

    // The change made from outside the program, with isql-fb on the file, is found as well.
    void changeMadeWithIsqlIsFound() {
        writeEntries(*db, 8);
        QCOMPARE(sealAll(), 8);
        const qint64 key = journalAfter(*db)[3].id;
        db.reset(); // the embedded engine lets one program at a time have the file
        QTemporaryFile script;
        QVERIFY(script.open());
        script.write(
            QString("connect '%1' user SYSDBA password 'masterkey';\n"
                    "update JOURNAL_MODIFICATION set NOM_UTILISATEUR = 'KARIM' where ID_JOURNAL = %2;\n"
                    "commit;\n")
                .arg(path())
                .arg(key)
                .toUtf8());
        script.close();
        QProcess isql;
        isql.start("isql-fb", {"-q", "-i", script.fileName()});
        QVERIFY(isql.waitForFinished(30000));
        QCOMPARE(isql.exitCode(), 0);
        QVERIFY2(isql.readAllStandardError().isEmpty(), "isql-fb failed");
        db = site->connect();
        const journal::Verification result = verify();
        QVERIFY(result.first.has_value());
        QCOMPARE(result.first->entry, key);
        QCOMPARE(result.first->problem, Problem::Changed);
    }

    // An entry whose transaction has not committed yet took a key before entries already
    // committed: sealing stops short of it, and seals it and what follows once it commits.
    void sealingNeverPassesAnEntryStillBeingWritten() {
        writeEntries(*db, 3);
        da::Connection slow;
        slow.open(path());
        auto running = std::make_unique<da::Transaction>(slow);
        writeEntries(slow, 1, 50); // its key comes before those written next
        const qint64 pending = lastJournalKey(*db);
        writeEntries(*db, 5, 60);

        da::Connection sealing;
        sealing.open(path());
        journal::JournalSealer sealer;
        QCOMPARE(sealer.seal(sealing), 0);
        QVERIFY(sealer.waiting());
        QCOMPARE(sealer.seal(sealing), 0); // still running
        QVERIFY(sealing.scalar("select max(ID_JOURNAL) from JOURNAL_SCEAU").toLongLong() < pending);

        running->commit();
        running.reset();
        sealer.seal(sealing);
        sealer.seal(sealing);
        const journal::Verification result = verify();
        QVERIFY2(result.intact(), qPrintable(result.message()));
        QCOMPARE(result.unsealed, 0);
        QCOMPARE(result.sealed, 9);
    }

    // The triggers write into the inbox; a pass moves its entries into the journal, batch by
    // batch, each once and whole, and seals them in the order of their keys. A long text (kept in
    // the blob column) and a write rolled back (a key never used) among them.
    void inboxIsMovedWholeAndSealedOnce() {
        const int count = 2 * journal::JournalSealer::kEntriesPerTransaction + 300;
        db->execute(QString("execute block as declare k integer = 1; begin while (k <= %1) do begin "
                            "insert into PIECES (ID_PIECES, LIB_PIECES) values (:k, 'pièce ' || :k); "
                            "k = k + 1; end end")
                        .arg(count));
        {
            da::Transaction lost(*db);
            writeEntries(*db, 1, 900000);
        }
        db->execute("insert into REPARATION (ID_REPARATION, OBSERVATION_REPARATION, LETTRE_FACTURE, "
                    "LEB_SUBDIVISION) values (1, :V, :V, left(cast(:V as varchar(200)), 100))",
                    {{"V", QString(200, QChar(0x00E9))}});
        db->execute(
            "update REPARATION set OBSERVATION_REPARATION = :V, LETTRE_FACTURE = :V, LEB_SUBDIVISION = "
            "left(cast(:V as varchar(200)), 100) where ID_REPARATION = 1",
            {{"V", QString("ملحقة ").repeated(40).left(200)}});
        const QVector<JournalEntry> written = journalAfter(*db);
        QCOMPARE(written.size(), count + 2);
        QCOMPARE(inboxCount(*db), count + 2);
        QVERIFY(journalKeys(*db).isEmpty());
        QVERIFY(written.last().longValues);

        QCOMPARE(sealAll(), count + 2);
        QCOMPARE(inboxCount(*db), 0);
        QCOMPARE(journalKeys(*db), keysOf(written));
        QCOMPARE(entryTexts(journalAfter(*db)), entryTexts(written));
        QCOMPARE(sealedKeys(*db), keysOf(written));
        const journal::Verification result = verify();
        QVERIFY2(result.intact(), qPrintable(result.message()));
        QCOMPARE(result.sealed, count + 2);
    }

    // Another workstation is moving the inbox when a pass starts: the pass is refused at once,
    // seals nothing past the entries still in the inbox, and the next pass seals them once,
    // whether the other workstation's move lands or is rolled back.
    void moveUnderWayElsewhere_data() {
        QTest::addColumn<bool>("otherCommits");
        QTest::newRow("the other move lands") << true;
        QTest::newRow("the other move is rolled back") << false;
    }
    void moveUnderWayElsewhere() {
        QFETCH(bool, otherCommits);
        writeEntries(*db, 4);
        QCOMPARE(sealAll(), 4);
        writeEntries(*db, 6, 10);
        const QVector<JournalEntry> written = journalAfter(*db);

        da::Connection sealing;
        sealing.open(path());
        journal::JournalSealer sealer;
        {
            // A pass made while a transaction ran: the next one may seal up to the entries
            // written then, whatever runs at that time.
            da::Connection idle;
            idle.open(path());
            da::Transaction running(idle);
            idle.execute("update PIECES set LIB_PIECES = LIB_PIECES where ID_PIECES = 1");
            QCOMPARE(sealer.seal(sealing), 0);
        }

        da::Connection other;
        other.open(path());
        auto moving = std::make_unique<da::Transaction>(other);
        other.execute("insert into JOURNAL_MODIFICATION select * from JOURNAL_ATTENTE");
        other.execute("delete from JOURNAL_ATTENTE");

        QCOMPARE(sealer.seal(sealing), 0);
        QCOMPARE(sealCount(*db), 4);
        QCOMPARE(inboxCount(*db), 6);

        if (otherCommits)
            moving->commit();
        moving.reset();
        QCOMPARE(sealer.seal(sealing), 6);
        QCOMPARE(inboxCount(*db), 0);
        QCOMPARE(journalKeys(*db), keysOf(written));
        QCOMPARE(entryTexts(journalAfter(*db)), entryTexts(written));
        const journal::Verification result = verify();
        QVERIFY2(result.intact(), qPrintable(result.message()));
        QCOMPARE(result.sealed, 10);
        QCOMPARE(result.unsealed, 0);
    }

    // An entry whose transaction commits after later keys were written stays in the inbox with
    // every later one until it commits; then all land in the journal in the order of their keys.
    void moveWaitsForAnEntryStillBeingWritten() {
        writeEntries(*db, 3);
        QCOMPARE(sealAll(), 3);
        da::Connection slow;
        slow.open(path());
        auto running = std::make_unique<da::Transaction>(slow);
        writeEntries(slow, 1, 50);
        const qint64 pending = lastJournalKey(*db);
        writeEntries(*db, 5, 60);

        da::Connection sealing;
        sealing.open(path());
        journal::JournalSealer sealer;
        for (int pass = 0; pass < 3; ++pass)
            QCOMPARE(sealer.seal(sealing), 0);
        QCOMPARE(journalKeys(*db).size(), 3);
        QVERIFY(journalKeys(*db).last() < pending);
        QCOMPARE(inboxCount(*db), 5);

        running->commit();
        running.reset();
        int sealed = 0;
        for (int pass = 0; pass < 3; ++pass)
            sealed += sealer.seal(sealing);
        QCOMPARE(sealed, 6);
        QCOMPARE(inboxCount(*db), 0);
        const QList<qint64> keys = journalKeys(*db);
        QCOMPARE(keys.size(), 9);
        QVERIFY(std::is_sorted(keys.begin(), keys.end()));
        QVERIFY(keys.contains(pending));
        QCOMPARE(sealedKeys(*db), keys);
        QVERIFY(verify().intact());
    }

    // Two workstations sealing the same entries at once: one seals, the other is refused or
    // finds the work done; the chain stays whole.
    void twoSealersAtOnce() {
        db->execute("execute block as declare k integer = 1; begin while (k <= 12000) do begin "
                    "insert into PIECES (ID_PIECES, LIB_PIECES) values (:k, 'p'); k = k + 1; end end");
        int sealed[2] = {0, 0};
        int refused[2] = {0, 0};
        // Each seals pass after pass, as the service would, until everything is sealed.
        const auto run = [&](int which) {
            da::Connection connection;
            connection.open(path());
            journal::JournalSealer sealer;
            for (int pass = 0; pass < 400 && sealCount(connection) < 12000; ++pass) {
                try {
                    sealed[which] += sealer.seal(connection);
                } catch (const da::DbError&) {
                    ++refused[which];
                }
                QThread::msleep(5);
            }
        };
        std::unique_ptr<QThread> first(QThread::create(run, 0));
        std::unique_ptr<QThread> second(QThread::create(run, 1));
        first->start();
        second->start();
        QVERIFY(first->wait(120000));
        QVERIFY(second->wait(120000));
        const journal::Verification result = verify();
        QVERIFY2(result.intact(), qPrintable(result.message()));
        QCOMPARE(result.unsealed, 0);
        QCOMPARE(result.sealed, 12000);
        // Every entry was sealed once, by one of them.
        QCOMPARE(sealed[0] + sealed[1], 12000);
        // And moved once out of the inbox, by one or the other.
        QCOMPARE(inboxCount(*db), 0);
        QCOMPARE(db->scalar("select count(distinct ID_JOURNAL) from JOURNAL_MODIFICATION").toInt(), 12000);
        QCOMPARE(journalKeys(*db).size(), 12000);
        qInfo("sealed %d and %d entries, refused %d and %d times", sealed[0], sealed[1], refused[0],
              refused[1]);
    }

    // The service seals within its interval while the folder is open, and at once when the
    // folder is closed.
    void serviceSealsInTimeAndOnClose() {
        da::Connection program;
        program.open(path());
        journal::SealingService service(program);
        service.setInterval(100);
        QSignalSpy sealedSpy(&service, &journal::SealingService::sealed);
        writeEntries(program, 5);
        QTRY_COMPARE_WITH_TIMEOUT(sealCount(*db), 5, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!sealedSpy.isEmpty(), 5000); // told once the pass is over

        service.setInterval(3600 * 1000);
        writeEntries(program, 4, 20);
        QCOMPARE(sealCount(*db), 5);
        program.close();
        QCOMPARE(sealCount(*db), 9);
        QVERIFY(verify().intact());
    }

    // Progress is told as the verification reads, and stopping it ends it at once.
    void verificationTellsProgressAndStops() {
        db->execute("execute block as declare k integer = 1; begin while (k <= 5000) do begin "
                    "insert into PIECES (ID_PIECES, LIB_PIECES) values (:k, 'p'); k = k + 1; end end");
        sealAll();
        da::Connection connection;
        connection.open(path());
        QList<double> steps;
        journal::Verification whole = journal::JournalVerifier::verify(connection, [&](double done) {
            steps << done;
            return true;
        });
        QVERIFY(whole.intact());
        QVERIFY(steps.size() >= 4);
        QVERIFY(std::is_sorted(steps.begin(), steps.end()));
        QCOMPARE(steps.last(), 1.0);

        int calls = 0;
        const journal::Verification stopped =
            journal::JournalVerifier::verify(connection, [&](double) { return ++calls < 2; });
        QVERIFY(stopped.cancelled);
        QVERIFY(!stopped.intact());
        QCOMPARE(calls, 2);
        QVERIFY(stopped.message().contains("arrêtée"));
    }
};

QTEST_MAIN(TestJournalSeal)
#include "tst_journal_seal.moc"
