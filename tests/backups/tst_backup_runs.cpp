// Backup runs against a real working folder: a verified backup in every place, restores, and each
// fault a backup meets, none of which may touch a backup already there.
#include "BackupFixture.h"
#include "backups/BackupWork.h"
#include "backups/Rotation.h"
#include "dataaccess/DatabaseService.h"

#include <QThread>

using namespace backups;
using Phase = BackupProgress::Phase;

class TestBackupRuns : public QObject, public BackupFixture {
    Q_OBJECT

    // A small disk mounted for the test when this machine lets it; unmounted on destruction.
    struct SmallDisk {
        QString path;
        bool mounted = false;
        SmallDisk(const QString& folder, qint64 bytes) : path(folder) {
            QDir().mkpath(folder);
            mounted =
                QProcess::execute("mount", {"-t", "tmpfs", "-o", QStringLiteral("size=%1k").arg(bytes / 1024),
                                            "tmpfs", folder}) == 0;
        }
        ~SmallDisk() {
            // Lazily: after a restore failed on a full disk, the engine keeps the partial file open.
            if (mounted)
                QProcess::execute("umount", {"-l", path});
        }
    };

    // A first good backup, and what the places hold after it.
    BackupResult firstBackup(const BackupRequest& backup) {
        const BackupResult result = run(backup);
        if (!result.isVerified())
            qFatal("first backup: %s", qPrintable(result.message));
        return result;
    }

private slots:
    void init() { setUpSite(); }
    void cleanup() { tearDownSite(); }

    void backupIsVerifiedAndWrittenWithItsJournal() {
        QThread* worker = nullptr;
        const BackupResult result =
            run(request(), [&](const BackupProgress&) { worker = QThread::currentThread(); });
        QVERIFY2(result.isVerified(), qPrintable(result.message));
        QCOMPARE(result.message, QString());
        // Never on the window's thread.
        QVERIFY(worker && worker != QCoreApplication::instance()->thread());
        QCOMPARE(backupFiles(primaryFolder()), QStringList{result.file});
        BackupJournal journal(primaryFolder());
        QVERIFY(journal.load());
        const BackupEntry* entry = journal.find(result.file);
        QVERIFY(entry);
        QVERIFY(entry->isVerified());
        QCOMPARE(entry->size, QFileInfo(journal.filePath(result.file)).size());
        QCOMPARE(entry->checksum, QString(QCryptographicHash::hash(fileBytes(journal.filePath(result.file)),
                                                                   QCryptographicHash::Blake2b_256)
                                              .toHex()));
        QCOMPARE(entry->verification.rowCounts.value("VEHICULE"),
                 count(workingFile(), "select count(*) from VEHICULE"));
        QVERIFY(!entry->verification.countsCompared);
        QCOMPARE(result.newestVerified, result.taken);
        QVERIFY(scratchLeftovers(sitePath("data")).isEmpty());
        // The journal is for people too: plain indented JSON.
        QVERIFY(fileBytes(journal.path()).contains("\n    \"sauvegardes\": ["));
    }

    // A run cut off by the end of the program (a power cut) leaves its scratch folder: the next
    // run clears it once it is a day old, and leaves a fresh one (another run's) alone.
    void leftoversOfACutRunAreCleared() {
        QDir(sitePath("data")).mkpath(".sauvegarde-ANCIEN/controle.fdb.d");
        QDir(sitePath("data")).mkpath(".sauvegarde-RECENT");
        QFile old(sitePath("data/.sauvegarde-ANCIEN"));
        QVERIFY(QProcess::execute("touch", {"-d", "2 days ago", old.fileName()}) == 0);
        QVERIFY(run(request()).isVerified());
        QCOMPARE(scratchLeftovers(sitePath("data")), QStringList{".sauvegarde-RECENT"});
    }

    // At quit nothing else writes: each table's rows in the restored copy equal the folder's.
    void countsAreComparedWhenNothingElseWrites() {
        BackupRequest atQuit = request();
        atQuit.compareCounts = true;
        const BackupResult result = run(atQuit);
        QVERIFY2(result.isVerified(), qPrintable(result.message));
        QVERIFY(result.verification.countsCompared);
        QCOMPARE(result.verification.rowCounts.value("REPARATION_PIECES"),
                 count(workingFile(), "select count(*) from REPARATION_PIECES"));
    }

    void extraPlacesEachGetTheBackup() {
        QDir(site->path()).mkpath("cle");
        BackupRequest backup = request();
        backup.settings.extraPlaces = {sitePath("cle"), sitePath("cle/"), sitePath("disque")};
        QDir(site->path()).mkpath("disque");
        const BackupResult result = run(backup);
        QVERIFY2(result.isVerified(), qPrintable(result.message));
        QCOMPARE(result.places.size(), 3); // the same place twice is one place
        for (const PlaceResult& place : result.places) {
            QVERIFY2(place.written, qPrintable(place.reason));
            QCOMPARE(fileBytes(QDir(place.folder).filePath(result.file)),
                     fileBytes(QDir(primaryFolder()).filePath(result.file)));
        }
    }

    // A place that cannot take the backup is reported with its reason, in the one message of
    // the run; what it held stays as it was, and no half copy is left there.
    void unwritablePlaceKeepsWhatItHeld_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("site");
        QTest::newRow("missing extra place") << "missing"
                                             << "n'existe pas" << false;
        QTest::newRow("read-only extra place") << "read-only"
                                               << "protégé en écriture" << false;
        QTest::newRow("full extra place (small disk)") << "small disk"
                                                       << "est plein" << false;
        QTest::newRow("full extra place (file size limit)") << "size limit"
                                                            << "est plein" << false;
        QTest::newRow("full site disk (small disk)") << "small disk"
                                                     << "est plein" << true;
        QTest::newRow("read-only site folder") << "read-only"
                                               << "protégé en écriture" << true;
    }
    void unwritablePlaceKeepsWhatItHeld() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QFETCH(bool, site);
        // The site's own place, or an extra one beside it.
        const QString place = site ? this->site->path() : sitePath("cle");
        const QString folder = BackupJournal::folderFor(place, label);
        BackupRequest backup = request();
        if (!site)
            backup.settings.extraPlaces = {place};
        const QDateTime now = QDateTime::currentDateTime();
        std::unique_ptr<SmallDisk> disk;
        if (fault == "small disk") {
            // Room for the first backup, not for a second one.
            BackupRequest probing = request();
            probing.taken = now.addSecs(-120);
            const BackupResult probe = firstBackup(probing);
            disk = std::make_unique<SmallDisk>(site ? sitePath("SAUVEGARDES") : place, probe.size * 3 / 2);
            if (!disk->mounted)
                QSKIP("this machine does not let the test mount a small disk");
        } else if (fault != "missing") {
            QDir().mkpath(place);
        }
        backup.taken = now.addSecs(-60);
        if (fault != "missing")
            QVERIFY(firstBackup(backup).unwrittenPlaces().isEmpty());
        const QMap<QString, QByteArray> before = contents(folder);

        std::unique_ptr<ClosedFolder> closed;
        if (fault == "read-only")
            closed = std::make_unique<ClosedFolder>(folder);
        if (closed && !closed->isClosed())
            QSKIP("this machine lets every folder be written");
        std::unique_ptr<FileSizeLimit> limit;
        backup.taken = now;
        const BackupResult result = run(backup, [&](const BackupProgress& progress) {
            if (fault == "size limit" && progress.phase == Phase::Places)
                limit = std::make_unique<FileSizeLimit>(8192);
            if (progress.phase == Phase::Finished)
                limit.reset();
        });
        closed.reset();

        // With the site's place gone, no place has the backup: that is no verified backup.
        QCOMPARE(result.isVerified(), !site);
        QVERIFY2(result.message.contains(reason), qPrintable(result.message));
        QCOMPARE(result.unwrittenPlaces().size(), 1);
        QVERIFY(result.unwrittenPlaces().first().contains(folder));
        if (!site)
            QVERIFY(backupFiles(primaryFolder()).contains(result.file));
        QCOMPARE(contents(folder), before);
        QVERIFY(scratchLeftovers(sitePath("data")).isEmpty());
    }

    // The engine cannot restore the new backup in full: it is not kept, and nothing else moves.
    void scratchDiskFullDuringVerification_data() {
        QTest::addColumn<bool>("smallDisk");
        QTest::newRow("file size limit") << false;
        QTest::newRow("small disk") << true;
    }
    void scratchDiskFullDuringVerification() {
        QFETCH(bool, smallDisk);
        // Rows enough for the restored copy to pass the limit, which stays far above the engine's
        // own shared files (its lock table is mapped from a file of about 1 MB).
        addBulk(workingFile(), 40000);
        const BackupResult first = firstBackup(request());
        const QMap<QString, QByteArray> before = contents(site->path() + "/SAUVEGARDES");
        BackupRequest backup = request();
        backup.taken = first.taken.addSecs(60);
        std::unique_ptr<SmallDisk> disk;
        if (smallDisk) {
            // The backup fits, its restored copy beside it does not.
            disk = std::make_unique<SmallDisk>(sitePath("verification"), first.size + 256 * 1024);
            if (!disk->mounted)
                QSKIP("this machine does not let the test mount a small disk");
            backup.settings.scratchFolder = sitePath("verification");
        }
        std::unique_ptr<FileSizeLimit> limit;
        const BackupResult result = run(backup, [&](const BackupProgress& progress) {
            if (!smallDisk && progress.phase == Phase::Restore)
                limit = std::make_unique<FileSizeLimit>(4 * 1024 * 1024);
            if (progress.phase != Phase::Restore)
                limit.reset();
        });
        QCOMPARE(result.outcome, BackupResult::Outcome::Failed);
        QVERIFY2(result.message.startsWith("Le dossier de vérification") &&
                     result.message.contains("est plein"),
                 qPrintable(result.message));
        QVERIFY(result.message.contains("restent en place"));
        QCOMPARE(contents(site->path() + "/SAUVEGARDES"), before);
        QVERIFY(scratchLeftovers(backup.settings.scratchFolderOr(sitePath("data"))).isEmpty());
    }

    // The engine's backup ends before its end, asked by the user or ended by the engine: no new
    // backup anywhere, the earlier one kept, no leftovers.
    void backupStoppedMidway_data() {
        QTest::addColumn<bool>("byEngine");
        QTest::newRow("stop asked") << false;
        QTest::newRow("attachment ended by the engine") << true;
    }
    void backupStoppedMidway() {
        QFETCH(bool, byEngine);
        addBulk(workingFile(), 150000);
        const BackupResult first = firstBackup(request());
        const QMap<QString, QByteArray> before = contents(site->path() + "/SAUVEGARDES");
        BackupRequest backup = request();
        backup.taken = first.taken.addSecs(60);
        BackupRunner runner;
        bool stopped = false;
        connect(
            &runner, &BackupRunner::progressed, &runner,
            [&](const BackupProgress& progress) {
                // Once the engine has written part of the backup.
                if (stopped || progress.phase != Phase::Backup || progress.percent <= 2)
                    return;
                stopped = true;
                if (byEngine)
                    da::DatabaseService::endWatchedBackups(workingFile());
                else
                    runner.stop();
            },
            Qt::DirectConnection);
        QSignalSpy finished(&runner, &BackupRunner::finished);
        QVERIFY(runner.start(backup));
        QVERIFY(finished.wait(300000));
        const auto result = finished.first().first().value<BackupResult>();
        QVERIFY(stopped);
        QCOMPARE(result.outcome, byEngine ? BackupResult::Outcome::Failed : BackupResult::Outcome::Stopped);
        QVERIFY2(result.message.contains(byEngine ? "a arrêté la sauvegarde avant sa fin"
                                                  : "arrêtée avant sa fin"),
                 qPrintable(result.message));
        QVERIFY(result.message.contains("restent en place"));
        QCOMPARE(contents(site->path() + "/SAUVEGARDES"), before);
        QVERIFY(scratchLeftovers(sitePath("data")).isEmpty());
        QCOMPARE(count(workingFile(), "select count(*) from BULK_TEST"), 150000);
    }

    // A backup cut or changed after it was written fails its next check, with the reason, and is
    // never again the newest verified one.
    void backupChangedAfterItWasWritten_data() {
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<QString>("reason");
        QTest::newRow("truncated") << true << "tronquée";
        QTest::newRow("altered") << false << "modifiée";
    }
    void backupChangedAfterItWasWritten() {
        QFETCH(bool, truncated);
        QFETCH(QString, reason);
        const BackupResult first = firstBackup(request());
        const QString file = QDir(primaryFolder()).filePath(first.file);
        QByteArray bytes = fileBytes(file);
        if (truncated)
            bytes.chop(1);
        else
            bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x01);
        QVERIFY(writeFile(file, bytes));

        BackupRequest verify = request(BackupRequest::Kind::Verify);
        verify.backupFile = file;
        const BackupResult result = run(verify);
        QCOMPARE(result.outcome, BackupResult::Outcome::Failed);
        QVERIFY2(result.message.contains(reason), qPrintable(result.message));
        QVERIFY(!result.newestVerified.isValid());
        BackupJournal journal(primaryFolder());
        QVERIFY(journal.load());
        QCOMPARE(journal.find(first.file)->verification.result, Verification::Result::Failed);
        QVERIFY(journal.find(first.file)->verification.reason.contains(reason));
        QCOMPARE(journal.newestVerified(), nullptr);
        QVERIFY(QFileInfo::exists(file)); // kept for whoever wants to look at it

        // And it cannot be restored either.
        BackupRequest restore = request(BackupRequest::Kind::Restore);
        restore.backupFile = file;
        restore.newLabel = "HIER.TRV";
        const BackupResult refused = run(restore);
        QCOMPARE(refused.outcome, BackupResult::Outcome::Failed);
        QVERIFY(refused.message.contains("Rien n'a été restauré"));
        QVERIFY(!QFileInfo::exists(sitePath("data/HIER.TRV")));
    }

    void verificationOfAGoodBackupPasses() {
        const BackupResult first = firstBackup(request());
        BackupRequest verify = request(BackupRequest::Kind::Verify);
        verify.backupFile = QDir(primaryFolder()).filePath(first.file);
        const BackupResult result = run(verify);
        QVERIFY2(result.isVerified(), qPrintable(result.message));
        QCOMPARE(result.verification.rowCounts, first.verification.rowCounts);
        QCOMPARE(result.newestVerified, first.taken);
        QVERIFY(scratchLeftovers(sitePath("data")).isEmpty());
    }

    // Yesterday's folder comes back as a new working folder; the open one is not touched.
    void restoreMakesANewWorkingFolder() {
        const BackupResult yesterday = firstBackup(request());
        const qint64 orders = count(workingFile(), "select count(*) from REPARATION");
        {
            da::Connection connection;
            connection.open(workingFile());
            connection.execute("delete from REPARATION_PIECES");
        }
        BackupRequest restore = request(BackupRequest::Kind::Restore);
        restore.backupFile = QDir(primaryFolder()).filePath(yesterday.file);
        restore.newLabel = "HIER.TRV";
        const BackupResult result = run(restore);
        QVERIFY2(result.isVerified(), qPrintable(result.message));
        QCOMPARE(result.restoredLabel, QString("HIER.TRV"));
        QCOMPARE(count(sitePath("data/HIER.TRV"), "select count(*) from REPARATION"), orders);
        QVERIFY(count(sitePath("data/HIER.TRV"), "select count(*) from REPARATION_PIECES") > 0);
        QCOMPARE(count(workingFile(), "select count(*) from REPARATION_PIECES"), 0);
        QVERIFY(scratchLeftovers(sitePath("data")).isEmpty());

        // Never over an existing folder.
        const QByteArray held = fileBytes(sitePath("data/HIER.TRV"));
        const BackupResult again = run(restore);
        QCOMPARE(again.outcome, BackupResult::Outcome::Failed);
        QVERIFY(again.message.contains("existe déjà"));
        QCOMPARE(fileBytes(sitePath("data/HIER.TRV")), held);
    }

    // After a newer verified backup is written, the rotation removes what the settings let go and
    // nothing else: the journal's own files only.
    void rotationRemovesOnlyWhatMayGo() {
        BackupJournal journal(primaryFolder());
        QDir().mkpath(primaryFolder());
        const QDateTime now(QDate(2024, 5, 15), QTime(10, 0)); // a Wednesday
        const auto seed = [&](int daysAgo, bool verified) {
            BackupEntry entry;
            entry.taken = now.addDays(-daysAgo);
            entry.file = BackupJournal::backupName(label, entry.taken);
            entry.size = 5;
            entry.verification.result =
                verified ? Verification::Result::Passed : Verification::Result::Failed;
            writeFile(journal.filePath(entry.file), "12345");
            journal.put(entry);
            return entry.file;
        };
        QMap<int, QString> files;
        for (int day : {1, 2, 3, 9, 40, 80, 400})
            files[day] = seed(day, true);
        files[5] = seed(5, false);
        QVERIFY(journal.save());
        writeFile(journal.filePath("notes.txt"), "du bureau");
        BackupRequest backup = request();
        backup.taken = now;
        backup.settings.keepDaily = 2;   // today, 14 May
        backup.settings.keepWeekly = 2;  // this week, and Sunday 12 May for the week before
        backup.settings.keepMonthly = 3; // May, 5 April, and 24 February (March has none)
        const BackupResult result = run(backup);
        QVERIFY2(result.isVerified(), qPrintable(result.message));
        const QStringList gone{files[400], files[9], files[5], files[2]};
        QCOMPARE(result.places.first().removed, gone);
        for (const QString& file : files)
            QCOMPARE(QFileInfo::exists(journal.filePath(file)), !gone.contains(file));
        QVERIFY(QFileInfo::exists(journal.filePath("notes.txt")));
        QVERIFY(journal.load());
        QCOMPARE(journal.entries().size(), 9 - gone.size());
    }
};

QTEST_GUILESS_MAIN(TestBackupRuns)
#include "tst_backup_runs.moc"
