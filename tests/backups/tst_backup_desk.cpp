// The backups as the main window has them: the schedule of one or two workstations, the status
// bar's panel, the backup of the quit before the archive, and the "Sauvegardes" window with its
// restore of yesterday's folder.
#include "FileHelpers.h"
#include "backups/BackupDesk.h"
#include "backups/BackupJournal.h"
#include "backups/BackupProgressBox.h"
#include "backups/BackupSettings.h"
#include "backups/BackupStatusPanel.h"
#include "backups/U_Sauvegardes.h"
#include "dataaccess/Dataset.h"
#include "kit/Grid.h"
#include "shell/AccessRights.h"
#include "shell/ArchiveCopy.h"
#include "shell/ScreenOpeners.h"
#include "shell/ShellFixture.h"

#include <QListWidget>
#include <QSemaphore>
#include <QSpinBox>

using namespace backups;

class TestBackupDesk : public QObject, public ShellFixture {
    Q_OBJECT

    QString primaryFolder(const QString& label = "ATELIER.TRV") const {
        return BackupJournal::folderFor(site->path(), label);
    }
    static QStringList backupFiles(const QString& folder) {
        return QDir(folder).entryList({"*.fbk"}, QDir::Files, QDir::Name);
    }
    // Waits for the run under way, unless it has already ended, and returns its result.
    static BackupResult finish(QSignalSpy& finished) {
        if (finished.isEmpty() && !finished.wait(300000))
            qFatal("the backup did not end");
        return finished.takeFirst().first().value<BackupResult>();
    }
    // A second program's view of the same folder: its own connection and its own desk.
    struct Workstation {
        std::unique_ptr<TDataModule1> data = std::make_unique<TDataModule1>();
        std::unique_ptr<BackupDesk> desk;
        Workstation(const QString& site, bool server, const QDateTime& now) {
            data->openWorkingFolder("ATELIER.TRV");
            desk = std::make_unique<BackupDesk>(*data);
            desk->setServer(server);
            desk->setSiteRoot(site);
            desk->setClock([now] { return now; });
            desk->setFolderLabel("ATELIER.TRV");
        }
    };
    QStringList orders(da::Connection& connection) {
        QStringList list;
        for (const da::Row& row :
             connection.select("select ID_REPARATION, NUM_BON_COMMANDE from REPARATION order by 1").rows)
            list << row.value(0).toString() + ' ' + row.value(1).toString();
        return list;
    }

private slots:
    void init() { setUpSite(); }
    void cleanup() {
        ScreenOpeners::clear();
        tearDownSite();
    }

    // Every workstation runs the schedule; only the server backs up, and a second server due at
    // the same moment finds the backup already claimed.
    void twoWorkstationsScheduledOnlyTheServerBacksUp() {
        site->addWorkingFolder("ATELIER.TRV");
        const QDateTime now = QDateTime::currentDateTime();
        Workstation server(site->path(), true, now);
        Workstation client(site->path(), false, now);
        Workstation secondServer(site->path(), true, now);
        QSignalSpy finished(server.desk.get(), &BackupDesk::finished);

        QVERIFY(!client.desk->checkSchedule());
        QVERIFY(client.desk->scheduleNote().contains("poste client"));
        QVERIFY(server.desk->checkSchedule());
        QVERIFY(!secondServer.desk->checkSchedule());
        QVERIFY2(secondServer.desk->scheduleNote().contains("La dernière sauvegarde a commencé"),
                 qPrintable(secondServer.desk->scheduleNote()));
        QVERIFY(!secondServer.desk->runner().isRunning());
        const BackupResult result = finish(finished);
        QVERIFY2(result.isVerified(), qPrintable(result.message));
        QCOMPARE(backupFiles(primaryFolder()).size(), 1);
        // The client shows what the server did.
        client.desk->refreshStatus();
        QCOMPARE(client.desk->status().level, BackupStatus::Level::Good);
        QVERIFY(client.desk->status().text.contains(QLocale().toString(result.taken, QLocale::ShortFormat)));
        QVERIFY(client.desk->status().details.contains("poste serveur"));
    }

    void scheduleWaitsForItsInterval() {
        site->addWorkingFolder("ATELIER.TRV");
        QDateTime now = QDateTime::currentDateTime();
        Workstation server(site->path(), true, now);
        server.desk->setClock([&] { return now; });
        QSignalSpy finished(server.desk.get(), &BackupDesk::finished);
        QVERIFY(server.desk->checkSchedule());
        QVERIFY(finish(finished).isVerified());
        now = now.addSecs(4 * 3600 - 60);
        QVERIFY(!server.desk->checkSchedule());
        QVERIFY(server.desk->scheduleNote().contains("prévue"));
        now = now.addSecs(60);
        QVERIFY(server.desk->checkSchedule());
        QVERIFY(finish(finished).isVerified());
        BackupSettings settings = BackupSettings::load(*server.data);
        settings.intervalHours = 1;
        settings.save(*server.data);
        now = now.addSecs(3600);
        QVERIFY(server.desk->checkSchedule());
        QVERIFY(finish(finished).isVerified());
        QCOMPARE(backupFiles(primaryFolder()).size(), 3);
    }

    // The panel says how old the last verified backup is, in words and in colour, gives the
    // reasons on a click, shows a running backup's progress and lets it be stopped.
    void statusPanelFollowsTheBackups() {
        startWithFolder();
        BackupDesk& desk = *main->backupDesk();
        auto* panel = child<BackupStatusPanel>(main.get(), "PanelSauvegarde");
        QCOMPARE(panel->text(), QString("Dernière sauvegarde vérifiée : aucune — en retard"));
        QVERIFY(panel->styleSheet().contains("#C00000"));
        QTest::mouseClick(panel, Qt::LeftButton);
        QVERIFY(dialogs->lastMessage().contains("Aucune sauvegarde vérifiée"));

        QSignalSpy finished(&desk, &BackupDesk::finished);
        QSignalSpy progressed(&desk.runner(), &BackupRunner::progressed);
        QVERIFY(desk.backUp(BackupRequest::manualOccasion()));
        QVERIFY(progressed.wait(60000));
        QCoreApplication::processEvents();
        QVERIFY2(panel->text().startsWith("Sauvegarde en cours"), qPrintable(panel->text()));
        const BackupResult result = finish(finished);
        QVERIFY(result.isVerified());
        QVERIFY2(panel->text() == "Dernière sauvegarde vérifiée : " +
                                      QLocale().toString(result.taken, QLocale::ShortFormat),
                 qPrintable(panel->text()));
        QVERIFY(!panel->styleSheet().contains("#C00000"));

        // The file is cut afterwards: its next check fails, and the panel goes red with the reason.
        const QString file = QDir(primaryFolder()).filePath(result.file);
        QByteArray bytes = fileBytes(file);
        bytes.chop(100);
        QVERIFY(writeFile(file, bytes));
        BackupRequest verify = desk.request(BackupRequest::Kind::Verify);
        verify.backupFile = file;
        QVERIFY(desk.runner().start(verify));
        QVERIFY(!finish(finished).isVerified());
        QVERIFY2(panel->text().endsWith("— échec"), qPrintable(panel->text()));
        QVERIFY(panel->text().contains("aucune")); // the cut one no longer counts
        QVERIFY(panel->styleSheet().contains("#C00000"));
        dialogs->clear();
        QTest::mouseClick(panel, Qt::LeftButton);
        QVERIFY2(dialogs->lastMessage().contains("tronquée"), qPrintable(dialogs->lastMessage()));

        // A click during a backup offers to stop it; the run waits for the click at its first step.
        QSemaphore clicked;
        bool waited = false;
        connect(
            &desk.runner(), &BackupRunner::progressed, &desk.runner(),
            [&](const BackupProgress& progress) {
                if (progress.phase == BackupProgress::Phase::Backup && !waited) {
                    waited = true;
                    clicked.acquire();
                }
            },
            Qt::DirectConnection);
        QVERIFY(desk.backUp(BackupRequest::manualOccasion()));
        dialogs->answer(QMessageBox::Yes);
        QTest::mouseClick(panel, Qt::LeftButton);
        clicked.release();
        QCOMPARE(dialogs->shown().last().kind, QString("message"));
        QVERIFY(dialogs->lastMessage().contains("Voulez-vous l'arrêter"));
        QCOMPARE(finish(finished).outcome, BackupResult::Outcome::Stopped);
        QCOMPARE(backupFiles(primaryFolder()), QStringList{result.file});
    }

    // A server's quit backs the folder up, counts compared, then archives it as before; a
    // client's quit does neither.
    void quitBacksUpBeforeTheArchive_data() {
        QTest::addColumn<QString>("role");
        QTest::newRow("server") << "SERVEUR";
        QTest::newRow("client") << "CLIENT";
    }
    void quitBacksUpBeforeTheArchive() {
        QFETCH(QString, role);
        const bool server = role == "SERVEUR";
        startWithFolder(role);
        main->show();
        dialogs->answer(QMessageBox::Yes);
        dialogs->answer(QMessageBox::Ok);
        QTest::mouseClick(main->entry("dxTileControl2Item9"), Qt::LeftButton);
        QCOMPARE(programEnds, 1);
        QCOMPARE(QDir(primaryFolder()).exists(), server);
        const QString archive =
            QDir(site->path())
                .filePath("ARCHIVE_SERVICE/" + ArchiveCopy::archiveName("ATELIER.TRV", QDate::currentDate()));
        QCOMPARE(QFileInfo::exists(archive), server);
        if (!server)
            return;
        BackupJournal journal(primaryFolder());
        QVERIFY(journal.load());
        QCOMPARE(journal.entries().size(), 1);
        QCOMPARE(journal.entries().first().occasion, BackupRequest::quitOccasion());
        QVERIFY(journal.entries().first().verification.countsCompared);
        QVERIFY(dialogs->messages().size() == 2); // the two questions, nothing went wrong
    }

    void onlyTheAdministratorReachesTheBackups() {
        const auto anyRight = [](const QString&) { return QString("True"); };
        QVERIFY(AccessRights::entriesFor("ADMIN", anyRight).contains(AccessRights::backupsEntry()));
        QVERIFY(!AccessRights::entriesFor("KARIM", anyRight).contains(AccessRights::backupsEntry()));
        startWithFolder();
        QVERIFY(!main->entry(AccessRights::backupsEntry())->isEnabled());
        QVERIFY(!main->entry(AccessRights::backupsEntry())->accessibleName().isEmpty());
    }

    // Done as a user would: yesterday's backup restored from the window as a new folder, which
    // opens in place of today's and lists yesterday's orders; today's was backed up first.
    void restoreBringsBackYesterdaysFolder() {
        startWithFolder();
        registerScreenOpeners();
        main->enableEntries({AccessRights::backupsEntry()});
        BackupDesk& desk = *main->backupDesk();
        QSignalSpy finished(&desk, &BackupDesk::finished);
        desk.setClock([] { return QDateTime::currentDateTime().addDays(-1); });
        QVERIFY(desk.backUp(BackupRequest::scheduledOccasion()));
        QVERIFY(finish(finished).isVerified());
        desk.setClock([] { return QDateTime::currentDateTime(); });
        da::Connection& connection = main->dataModule()->connection();
        const QStringList yesterday = orders(connection);
        connection.execute("delete from REPARATION_PIECES");
        connection.execute(
            "delete from REPARATION where ID_REPARATION = (select max(ID_REPARATION) from REPARATION)");
        QVERIFY(orders(connection) != yesterday);

        dialogs->answerInput("hier");
        dialogs->answer(QMessageBox::Yes); // open it
        bool sawYesterdaysBackup = false;
        whenModal<TF_Sauvegardes>(
            [&](TF_Sauvegardes* window) {
                sawYesterdaysBackup = window->SAUVEGARDES->count() == 1;
                window->SAUVEGARDES->setCurrentRow(0);
                window->restoreChosen();
            },
            [](TF_Sauvegardes* window) { return !window->items().isEmpty(); });
        QTest::mouseClick(main->entry(AccessRights::backupsEntry()), Qt::LeftButton);
        QVERIFY(sawYesterdaysBackup);
        QCOMPARE(main->folderLabel(), QString("HIER.TRV"));
        QVERIFY(main->dataModule()->connection().databaseName().endsWith("HIER.TRV"));
        QCOMPARE(orders(main->dataModule()->connection()), yesterday);
        // Today's work was backed up before anything was restored.
        BackupJournal journal(primaryFolder());
        QVERIFY(journal.load());
        QCOMPARE(journal.entries().size(), 2);
        QCOMPARE(journal.entries().last().occasion, BackupRequest::beforeRestoreOccasion());
        QVERIFY(QFileInfo::exists(site->site().workingFolderPath("ATELIER.TRV")));
        QCOMPARE(dialogs->shown().size(), 2); // the name, then whether to open it
        QVERIFY(dialogs->shown().last().text.contains("HIER.TRV"));
    }

    // "Vérifier maintenant" on a backup cut after it was written: one message with the reason,
    // and the list says so.
    void verifyNowFlagsADamagedBackup() {
        startWithFolder();
        BackupDesk& desk = *main->backupDesk();
        QSignalSpy finished(&desk, &BackupDesk::finished);
        QVERIFY(desk.backUp(BackupRequest::manualOccasion()));
        const BackupResult result = finish(finished);
        const QString file = QDir(primaryFolder()).filePath(result.file);
        QByteArray bytes = fileBytes(file);
        bytes[bytes.size() / 3] = char(bytes.at(bytes.size() / 3) ^ 0x10);
        QVERIFY(writeFile(file, bytes));

        TF_Sauvegardes window(desk, main.get());
        QSignalSpy listed(&window, &TF_Sauvegardes::listed);
        window.show();
        QVERIFY(listed.wait(30000));
        QVERIFY(window.SAUVEGARDES->value(0, "VERIFIEE").toString().startsWith("Oui"));
        QTest::mouseClick(window.cxButtonVerifier, Qt::LeftButton);
        QVERIFY(!window.cxButtonVerifier->isEnabled());
        QVERIFY(window.progress->cxButtonArreter->isEnabled());
        QVERIFY(!finish(finished).isVerified());
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY2(dialogs->lastMessage().contains("modifiée depuis sa vérification"),
                 qPrintable(dialogs->lastMessage()));
        QVERIFY(listed.wait(30000));
        QVERIFY(window.SAUVEGARDES->value(0, "VERIFIEE").toString().startsWith("Échec"));
        QVERIFY(window.cxButtonVerifier->isEnabled());
    }

    void settingsAreSavedFromTheWindow() {
        startWithFolder();
        TF_Sauvegardes window(*main->backupDesk(), main.get());
        window.show();
        window.cxSpinIntervalle->setValue(2);
        window.cxSpinJours->setValue(14);
        QDir(site->path()).mkdir("cle");
        dialogs->answerPath(QDir(site->path()).filePath("cle"));
        QTest::mouseClick(window.cxButtonAjouterPlace, Qt::LeftButton);
        // A scratch folder that does not exist is refused; nothing is saved.
        window.cxEditVerification->setText(QDir(site->path()).filePath("absent"));
        QTest::mouseClick(window.cxButtonEnregistrer, Qt::LeftButton);
        QVERIFY(dialogs->lastMessage().contains("n'existe pas"));
        QCOMPARE(BackupSettings::load(*main->dataModule()), BackupSettings());
        QTest::mouseClick(window.cxButtonVerificationParDefaut, Qt::LeftButton);
        QTest::mouseClick(window.cxButtonEnregistrer, Qt::LeftButton);
        BackupSettings expected;
        expected.intervalHours = 2;
        expected.keepDaily = 14;
        expected.extraPlaces = {QDir(site->path()).filePath("cle")};
        QCOMPARE(BackupSettings::load(*main->dataModule()), expected);
        // Every box has its caption.
        for (QWidget* box :
             std::initializer_list<QWidget*>{window.cxSpinIntervalle, window.cxSpinJours,
                                             window.cxListePlaces, window.cxEditVerification}) {
            bool captioned = false;
            for (const QLabel* label : window.findChildren<QLabel*>())
                captioned = captioned || label->buddy() == box;
            QVERIFY2(captioned, qPrintable(box->objectName()));
        }
    }
};

QTEST_MAIN(TestBackupDesk)
#include "tst_backup_desk.moc"
