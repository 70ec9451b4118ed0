// Archiving at the end of a server's run: archive name, places, copies that never overwrite,
// the archive window and the archive parameters.
#include "ShellFixture.h"
#include "kit/ErrorDisplay.h"
#include "shell/ArchiveCopy.h"
#include "shell/Option.h"
#include "shell/Save_donne.h"

#include <QProcess>
#include <QProgressBar>

class TestArchive : public QObject, public ShellFixture {
    Q_OBJECT

    static QByteArray bytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static void writeFile(const QString& path, const QByteArray& content) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString sitePath(const QString& relative) const { return QDir(site->path()).filePath(relative); }
    QString todaysArchive() const { return ArchiveCopy::archiveName("ATELIER.TRV", QDate::currentDate()); }

private slots:
    void init() { setUpSite(); }
    void cleanup() { tearDownSite(); }

    void archiveNameCarriesTheDay_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::newRow("2024-05-07") << QDate(2024, 5, 7) << "ATELIER.TRV2024.5.7";
        QTest::newRow("2024-01-09") << QDate(2024, 1, 9) << "ATELIER.TRV2024.1.9";
        QTest::newRow("2024-12-31") << QDate(2024, 12, 31) << "ATELIER.TRV2024.12.31";
    }
    void archiveNameCarriesTheDay() {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        QCOMPARE(ArchiveCopy::archiveName("ATELIER.TRV", date), name);
    }

    void placesInWritingOrder_data() {
        QTest::addColumn<QString>("flash");
        QTest::addColumn<QString>("hardDisk");
        QTest::addColumn<QStringList>("places");
        QTest::newRow("both") << "/media/cle"
                              << "/srv/sauvegarde"
                              << QStringList{"/site/ARCHIVE_SERVICE", "/media/cle/ARCHIVE_SERVICE",
                                             "/srv/sauvegarde/ARCHIVE_SERVICE"};
        QTest::newRow("empty settings name no folder") << ""
                                                       << "  " << QStringList{"/site/ARCHIVE_SERVICE"};
        QTest::newRow("trailing separator")
            << "/media/cle/"
            << "" << QStringList{"/site/ARCHIVE_SERVICE", "/media/cle/ARCHIVE_SERVICE"};
    }
    void placesInWritingOrder() {
        QFETCH(QString, flash);
        QFETCH(QString, hardDisk);
        QFETCH(QStringList, places);
        QCOMPARE(ArchiveCopy::places("/site", flash, hardDisk), places);
    }

    void copyCreatesOneLevelAndNeverOverwrites() {
        const QString source = sitePath("source.db");
        writeFile(source, "new content");
        const QString folder = sitePath("ARCHIVE_SERVICE");
        QVERIFY(ArchiveCopy::copyInto(source, folder, "A"));
        QCOMPARE(bytes(QDir(folder).filePath("A")), QByteArray("new content"));

        writeFile(QDir(folder).filePath("B"), "earlier archive");
        QVERIFY(!ArchiveCopy::copyInto(source, folder, "B"));
        QCOMPARE(bytes(QDir(folder).filePath("B")), QByteArray("earlier archive"));

        // Only the last level is created.
        const QString deep = sitePath("absent/ARCHIVE_SERVICE");
        QVERIFY(!ArchiveCopy::copyInto(source, deep, "A"));
        QVERIFY(!QFileInfo::exists(sitePath("absent")));
        QVERIFY(!ArchiveCopy::copyInto(sitePath("missing.db"), folder, "C"));
    }

    static int rows(const QString& file, const QString& sql) {
        da::Connection connection;
        connection.open(file);
        return connection.scalar(sql).toInt();
    }
    static int marked(const QString& file) {
        return rows(file, "select count(*) from VEHICULE where MARQUE_VEHICULE = 'ARCHIVEE'");
    }

    void archiveWindowCopiesToEveryPlaceThenEnds() {
        startWithFolder();
        QDir(site->path()).mkdir("cle");
        QDir(site->path()).mkdir("disque");
        main->writeString(TOptions::flashDiskOption(), sitePath("cle"));
        main->writeString(TOptions::hardDiskOption(), sitePath("disque"));
        site->connect()->execute("update VEHICULE set MARQUE_VEHICULE = 'ARCHIVEE'");

        TFsave_donne window(*main->dataModule(), main->folderLabel(), main.get());
        QCOMPARE(window.Timer1->interval(), 500);
        QCOMPARE(window.Timer2->interval(), 400);
        QVERIFY(!window.Timer1->isActive());
        window.exec(); // runs by itself: archive, then the end of the program
        QCOMPARE(programEnds, 1);
        QCOMPARE(window.Bar1->value(), 10);
        QVERIFY(!main->dataModule()->connection().isOpen());
        const QString source = site->site().workingFolderPath("ATELIER.TRV");
        const int vehicles = rows(source, "select count(*) from VEHICULE");
        QVERIFY(vehicles > 0);
        QCOMPARE(marked(source), vehicles);
        const QStringList expected{sitePath("ARCHIVE_SERVICE/") + todaysArchive(),
                                   sitePath("cle/ARCHIVE_SERVICE/") + todaysArchive(),
                                   sitePath("disque/ARCHIVE_SERVICE/") + todaysArchive()};
        QCOMPARE(window.written(), expected);
        QCOMPARE(window.failed(), QStringList());
        // Each archive opens as a working folder and holds what was saved.
        for (const QString& archive : expected)
            QVERIFY2(marked(archive) == vehicles, qPrintable(archive));
        QVERIFY(dialogs->shown().isEmpty()); // all written: nothing to say
    }

    // The working file deleted or moved away during the run: what was saved before is still
    // archived (the engine holds it), the file is put back, and the user is told.
    void fileGoneDuringTheRunIsStillArchived_data() {
        QTest::addColumn<bool>("moved");
        QTest::newRow("deleted") << false;
        QTest::newRow("moved") << true;
    }
    void fileGoneDuringTheRunIsStillArchived() {
        QFETCH(bool, moved);
        startWithFolder();
        da::Connection& connection = main->dataModule()->connection();
        connection.execute("update VEHICULE set MARQUE_VEHICULE = 'ARCHIVEE'");
        const int vehicles = connection.scalar("select count(*) from VEHICULE").toInt();
        const QString file = site->site().workingFolderPath("ATELIER.TRV");
        if (moved)
            QVERIFY(QFile::rename(file, sitePath("ailleurs.TRV")));
        else
            QVERIFY(QFile::remove(file));
        // A later save is refused with a message, not taken as done.
        QVERIFY(!kit::ErrorDisplay::run(
            [&] { connection.execute("update VEHICULE set MARQUE_VEHICULE = 'X'"); }));
        QVERIFY(dialogs->lastMessage().contains("supprimé ou déplacé"));
        dialogs->clear();

        TFsave_donne window(*main->dataModule(), main->folderLabel(), main.get());
        window.exec();
        QCOMPARE(programEnds, 1);
        QCOMPARE(window.written(), QStringList{sitePath("ARCHIVE_SERVICE/") + todaysArchive()});
        QCOMPARE(marked(window.written().first()), vehicles);
        QCOMPARE(marked(file), vehicles); // put back in its place
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY(dialogs->lastMessage().contains("avait disparu"));
    }

    // Destinations that cannot take the archive: each named with its reason in one message at
    // the end; the places that could are written and the program still ends.
    void unwritablePlacesAreReported() {
        startWithFolder();
        writeFile(sitePath("fichier"), "not a folder");
        QDir(site->path()).mkdir("plein");
        // A small disk filled up, when this machine lets the test mount one.
        const bool full =
            QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=96k", "tmpfs", sitePath("plein")}) == 0;
        if (full)
            writeFile(sitePath("plein/bourrage"), QByteArray(60 * 1024, 'x'));
        main->writeString(TOptions::flashDiskOption(), sitePath("absent/cle"));
        main->writeString(TOptions::hardDiskOption(), full ? sitePath("plein") : sitePath("fichier"));
        TFsave_donne window(*main->dataModule(), main->folderLabel(), main.get());
        window.exec();
        QCOMPARE(programEnds, 1);
        QCOMPARE(window.written(), QStringList{sitePath("ARCHIVE_SERVICE/") + todaysArchive()});
        QCOMPARE(window.failed().size(), 2);
        QVERIFY(window.failed().at(0).startsWith(sitePath("absent/cle/ARCHIVE_SERVICE/") + todaysArchive()));
        QVERIFY(window.failed().at(0).contains("n'existe pas"));
        QVERIFY(window.failed().at(1).contains(full ? "disque plein" : "impossible de créer"));
        QCOMPARE(dialogs->messages().size(), 1);
        const QString text = dialogs->lastMessage();
        QVERIFY(text.contains("Archives écrites"));
        QVERIFY(text.contains("Archives non écrites"));
        for (const QString& line : window.written() + window.failed())
            QVERIFY2(text.contains(line), qPrintable(line));
        if (full) {
            QVERIFY(QDir(sitePath("plein/ARCHIVE_SERVICE")).entryList(QDir::Files | QDir::Hidden).isEmpty());
            QProcess::execute("umount", {sitePath("plein")});
        }
    }

    void sameDestinationTwiceAndMissingFolderGetNoSecondCopy() {
        startWithFolder();
        QDir(site->path()).mkdir("cle");
        main->writeString(TOptions::flashDiskOption(), sitePath("cle"));
        main->writeString(TOptions::hardDiskOption(), sitePath("cle"));
        TFsave_donne window(*main->dataModule(), main->folderLabel(), main.get());
        QCOMPARE(window.archive(), (QStringList{sitePath("ARCHIVE_SERVICE/") + todaysArchive(),
                                                sitePath("cle/ARCHIVE_SERVICE/") + todaysArchive()}));

        // A second archive the same day leaves the first one as it was.
        main->dataModule()->openWorkingFolder("ATELIER.TRV");
        main->writeString(TOptions::flashDiskOption(), sitePath("absent/cle"));
        main->writeString(TOptions::hardDiskOption(), "");
        writeFile(sitePath("ARCHIVE_SERVICE/") + todaysArchive(), "first of the day");
        TFsave_donne again(*main->dataModule(), main->folderLabel(), main.get());
        QCOMPARE(again.archive(), QStringList());
        QCOMPARE(bytes(sitePath("ARCHIVE_SERVICE/") + todaysArchive()), QByteArray("first of the day"));
        QVERIFY(!QFileInfo::exists(sitePath("absent")));
    }

    void serverQuitGoesThroughTheArchive() {
        startWithFolder("SERVEUR");
        main->show();
        dialogs->answer(QMessageBox::Yes);
        dialogs->answer(QMessageBox::Ok);
        QTest::mouseClick(main->entry("dxTileControl2Item9"), Qt::LeftButton);
        QCOMPARE(programEnds, 1);
        QVERIFY(QFileInfo::exists(sitePath("ARCHIVE_SERVICE/") + todaysArchive()));
        QVERIFY(!main->isVisible());
    }

    void archiveParametersAreSavedOnlyByEnregistrer() {
        startWithFolder();
        main->writeString(TOptions::hardDiskOption(), "/srv/avant");
        for (bool save : {false, true}) {
            TOptions options(*main->dataModule(), main.get());
            options.show();
            QCOMPARE(options.cxButtonEdit1->text(), QString("/srv/avant"));
            QCOMPARE(options.cxButtonEdit2->text(), QString());
            QVERIFY(options.cxButtonEdit1->isReadOnly());
            dialogs->answerPath("/media/cle");
            options.choosePath(options.cxButtonEdit2);
            dialogs->answerPath(""); // cancelled: the box keeps its text
            options.choosePath(options.cxButtonEdit1);
            dialogs->answerPath("/" + QString(120, 'x')); // longer than the stored value may be
            options.choosePath(options.cxButtonEdit1);
            QCOMPARE(options.cxButtonEdit1->text(), QString("/srv/avant"));
            QCOMPARE(options.cxButtonEdit2->text(), QString("/media/cle"));
            if (save)
                QTest::mouseClick(options.cxButton1, Qt::LeftButton);
            else
                QTest::keyClick(&options, Qt::Key_F10);
            QVERIFY(!options.isVisible());
            QCOMPARE(main->ReadString(TOptions::flashDiskOption()), save ? QString("/media/cle") : QString());
        }
        for (const auto& shown : dialogs->shown())
            if (shown.kind == "folder")
                QCOMPARE(shown.title, QString("Chemin D'archivage Par default"));
    }
};

QTEST_MAIN(TestArchive)
#include "tst_archive.moc"
