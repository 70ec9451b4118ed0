// The working-folder window, the client path file and a client's start-up from it.
#include "ShellFixture.h"
#include "core/ClientPathFile.h"
#include "shell/choixz_basse.h"

#include <QAction>
#include <QSysInfo>
#include <QTreeWidget>

// Each test gets a fresh site from init and cleanup, holding the template database and one working
// folder, ATELIER.TRV; the messages the window shows come back through the fixture's dialogs.
class TestWorkingFolders : public QObject, public ShellFixture {
    Q_OBJECT

    const QString noSelection = " اختر قاعدة المعطيات من أجل العمل عليها.......؟ ";
    // Compared exactly, so the folder-exists message of the create command and the copy-exists
    // message of the duplicate command are told apart, though they differ only in their dots.
    const QString newFolderExists = " اسم هذا الملف موجود......؟";
    const QString copyExists = " اسم هذا الملف موجود.....؟";
    const QString noPathSelection = "  حدد الملف من اجل نسخ المسار .....؟";

    // Plain files of the data folder sorted by name, so comparisons do not depend on listing
    // order.
    QStringList dataFiles() const { return QDir(site->site().dataDir()).entryList(QDir::Files, QDir::Name); }
    static QStringList listed(TF_choixz_base& window) {
        QStringList names;
        for (int i = 0; i < window.ElShellList1->topLevelItemCount(); ++i)
            names << window.ElShellList1->topLevelItem(i)->text(0);
        // Sorted so that the comparison does not depend on the order the list shows.
        names.sort();
        return names;
    }
    static void select(TF_choixz_base& window, const QString& file) {
        const auto items = window.ElShellList1->findItems(file, Qt::MatchExactly);
        // A failed QVERIFY here only leaves the helper; the calling test is marked failed but runs
        // on.
        QVERIFY(!items.isEmpty());
        window.ElShellList1->clearSelection();
        items.first()->setSelected(true);
    }
    QByteArray clientFileBytes() const {
        QFile file(QDir(site->path()).filePath("CH.Txt"));
        // An absent or unreadable file reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init() {
        setUpSite();
        site->addTemplateDatabase();
        site->addWorkingFolder("ATELIER.TRV");
    }
    void cleanup() { tearDownSite(); }

    void listShowsOnlyWorkingFolders() {
        // A file not ending in .TRV sits in the data folder and must not be listed.
        QFile(QDir(site->site().dataDir()).filePath("notes.txt")).open(QIODevice::WriteOnly);
        TF_choixz_base window;
        QCOMPARE(listed(window), QStringList{"ATELIER.TRV"});
        QCOMPARE(window.size(), QSize(528, 396));
        QCOMPARE(window.layoutDirection(), Qt::RightToLeft);
    }

    void newFolderIsCreatedFromTheTemplateInCapitals() {
        TF_choixz_base window;
        // The lowercase answer becomes GARAGE.TRV; the later answer "Garage" then gives the same
        // name and is refused.
        dialogs->answerInput("garage");
        window.createAction->trigger();
        QVERIFY(dataFiles().contains("GARAGE.TRV"));
        QCOMPARE(listed(window), (QStringList{"ATELIER.TRV", "GARAGE.TRV"}));
        const auto input = dialogs->shown().first();
        QCOMPARE(input.title, QString("Saisse le mot de passe "));
        QCOMPARE(input.text, QString("Saisse le nom dossier"));
        // An empty template copy: users of the template only.
        QCOMPARE(site->connect("GARAGE.TRV")->scalar("select count(*) from VEHICULE").toInt(), 0);

        dialogs->answerInput("Garage");
        window.createAction->trigger();
        QCOMPARE(dialogs->lastMessage(), newFolderExists);
        QCOMPARE(dialogs->shown().last().icon, kit::DialogService::Icon::Critical);
    }

    void aMissingTemplateIsSaid() {
        QFile::remove(site->site().templateDatabase());
        TF_choixz_base window;
        window.createAction->trigger();
        // Exactly one dialog, the error, is shown: no name is asked for.
        QCOMPARE(dialogs->shown().size(), 1); // no name is asked for a folder that cannot be made
        QCOMPARE(dialogs->lastMessage(),
                 QString("La base modèle %1 est introuvable : aucun dossier n'a été créé. "
                         "Relancez le programme, il la recrée à son démarrage.")
                     .arg(QDir::toNativeSeparators(site->site().templateDatabase())));
        QCOMPARE(dialogs->shown().last().icon, kit::DialogService::Icon::Critical);
        QCOMPARE(dataFiles(), QStringList{"ATELIER.TRV"});
    }

    void aFolderThatCannotBeCopiedIsSaid() {
        TF_choixz_base window;
        select(window, "ATELIER.TRV");
        // Removing the file after the window has read its list makes the copy fail on a listed
        // folder.
        QFile::remove(site->site().workingFolderPath("ATELIER.TRV")); // gone since the list was read
        dialogs->answerInput("copie");
        window.duplicateAction->trigger();
        QCOMPARE(dialogs->lastMessage(),
                 QString("Le fichier %1 est introuvable : aucun dossier n'a été créé.")
                     .arg(QDir::toNativeSeparators(site->site().workingFolderPath("ATELIER.TRV"))));
        QVERIFY(!dataFiles().contains("COPIE.TRV"));
    }

    void newFolderNameCancelledEmptyOrUnsafe_data() {
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<bool>("message");
        QTest::newRow("cancelled") << QVariant() << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("leaves the data folder") << QVariant(QString("../hors")) << true;
        QTest::newRow("path separator") << QVariant(QString("a/b")) << true;
    }
    // Cancelled and empty answers create nothing and say nothing; names leaving the data folder or
    // holding a separator create nothing and show one message. HORS.TRV must not appear in the
    // site folder either.
    void newFolderNameCancelledEmptyOrUnsafe() {
        QFETCH(QVariant, answer);
        QFETCH(bool, message);
        TF_choixz_base window;
        if (answer.isNull())
            dialogs->cancelInput();
        else
            dialogs->answerInput(answer.toString());
        window.createAction->trigger();
        // REPARATION.FDB is the template database added by init.
        QCOMPARE(dataFiles(), (QStringList{"ATELIER.TRV", "REPARATION.FDB"}));
        QVERIFY(!QFileInfo::exists(QDir(site->path()).filePath("HORS.TRV")));
        QCOMPARE(dialogs->messages().size(), message ? 1 : 0);
    }

    void duplicateCopiesTheSelectedFolderWithItsData() {
        site->addWorkingFolder("petit.TRV");
        TF_choixz_base window;
        select(window, "petit.TRV");
        dialogs->answerInput("copie");
        window.duplicateAction->trigger();
        QVERIFY(dataFiles().contains("COPIE.TRV"));
        const int vehicles = site->connect("ATELIER.TRV")->scalar("select count(*) from VEHICULE").toInt();
        QVERIFY(vehicles > 0);
        QCOMPARE(site->connect("COPIE.TRV")->scalar("select count(*) from VEHICULE").toInt(), vehicles);

        // "Copie" gives the same name as the earlier COPIE.TRV, so the copy is refused.
        select(window, "ATELIER.TRV");
        dialogs->answerInput("Copie");
        window.duplicateAction->trigger();
        QCOMPARE(dialogs->lastMessage(), copyExists);
    }

    void commandsNeedASelection() {
        TF_choixz_base window;
        window.show();
        window.ElShellList1->clearSelection();
        // With nothing selected, "Ouvrir" says so, keeps the window open and chooses nothing.
        QTest::mouseClick(window.cxButton2, Qt::LeftButton);
        QCOMPARE(dialogs->lastMessage(), noSelection);
        QVERIFY(window.isVisible());
        QCOMPARE(window.chosenFile(), QString());

        QTest::mouseClick(window.cxButton1, Qt::LeftButton);
        QCOMPARE(dialogs->lastMessage(), noPathSelection);
        QVERIFY(!QFileInfo::exists(QDir(site->path()).filePath("CH.Txt")));

        window.duplicateAction->trigger();
        // Duplicating without a selection adds a third message, consumes no scripted answer and
        // creates no file.
        QCOMPARE(dialogs->messages().size(), 3);
        QCOMPARE(dialogs->pendingAnswers(), 0);
        QCOMPARE(dataFiles(), (QStringList{"ATELIER.TRV", "REPARATION.FDB"}));
        for (const auto& shown : dialogs->shown())
            QCOMPARE(shown.icon, kit::DialogService::Icon::Critical);
    }

    // "Ouvrir", a double click and Enter in the list choose the selected folder, once.
    void openDoubleClickAndEnterChooseTheFile_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("Ouvrir") << "Ouvrir";
        QTest::newRow("double click") << "double click";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("keypad Enter") << "keypad Enter";
    }
    void openDoubleClickAndEnterChooseTheFile() {
        QFETCH(QString, way);
        site->addWorkingFolder("GARAGE.TRV");
        TF_choixz_base window;
        int accepted = 0;
        // Counting accepted signals checks the folder is chosen once, not once per event of a
        // double click.
        connect(&window, &QDialog::accepted, [&accepted] { ++accepted; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (way == "double click") {
            select(window, "ATELIER.TRV");
            QTreeWidgetItem* item = window.ElShellList1->selectedItems().first();
            const QRect cell = window.ElShellList1->visualItemRect(item);
            // A double-click comes after the press of its first click.
            QTest::mousePress(window.ElShellList1->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseRelease(window.ElShellList1->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(window.ElShellList1->viewport(), Qt::LeftButton, {}, cell.center());
        } else if (way == "Ouvrir") {
            select(window, "ATELIER.TRV");
            QTest::mouseClick(window.cxButton2, Qt::LeftButton);
        } else {
            // The keyboard alone: the list has the focus, the arrows pick the folder.
            QCOMPARE(QApplication::focusWidget(), window.ElShellList1);
            // End then Home move the current item to the first folder by keyboard alone.
            QTest::keyClick(window.ElShellList1, Qt::Key_End);
            QTest::keyClick(window.ElShellList1, Qt::Key_Home);
            QCOMPARE(window.selectedFile(), QString("ATELIER.TRV"));
            // Enter is Key_Return without modifier; keypad Enter is Key_Enter with the keypad
            // modifier.
            QTest::keyClick(window.ElShellList1, way == "Enter" ? Qt::Key_Return : Qt::Key_Enter,
                            way == "Enter" ? Qt::NoModifier : Qt::KeypadModifier);
        }
        QCOMPARE(window.chosenFile(), QString("ATELIER.TRV"));
        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(accepted, 1);
        QVERIFY(dialogs->shown().isEmpty());
    }

    void enterWithNothingSelectedSaysSo() {
        TF_choixz_base window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.ElShellList1->clearSelection();
        QTest::keyClick(window.ElShellList1, Qt::Key_Return);
        QCOMPARE(dialogs->messages(), QStringList{noSelection});
        QVERIFY(window.isVisible());
        QCOMPARE(window.chosenFile(), QString());
    }

    void clientPathFileIsWrittenAndReadBack() {
        TF_choixz_base window;
        select(window, "ATELIER.TRV");
        QTest::mouseClick(window.cxButton1, Qt::LeftButton);
        const QString path = QDir(site->site().dataDir()).filePath("ATELIER.TRV");
        // The file holds the host name, a colon and the folder's path, then the folder's name,
        // each line ended by CRLF, in UTF-8.
        QCOMPARE(clientFileBytes(),
                 (QSysInfo::machineHostName() + ":" + path + "\r\nATELIER.TRV\r\n").toUtf8());
        QCOMPARE(dialogs->lastMessage(),
                 QString(" لقد تم انشاء مسار جهاز الزبون \nمن أجل الاتصال بقاعدة المعطيات السيرفر\n"
                         "قم بنسخ ملف  (CH.txt) داخل مجلد الزيون...."));
        QCOMPARE(dialogs->shown().last().icon, kit::DialogService::Icon::Information);
        QCOMPARE(dialogs->shown().last().title, QString());
        const auto content = ClientPathFile::read(site->path()); // read as Ch.txt
        QCOMPARE(content.lines, (QStringList{QSysInfo::machineHostName() + ":" + path, "ATELIER.TRV"}));
        QVERIFY(content.error.isEmpty());

        // Written again for another folder: the earlier file is replaced.
        site->addWorkingFolder("AUTRE.TRV");
        // The folder is added after the window was built, so the list must be refreshed before it
        // can be selected.
        window.refreshList();
        select(window, "AUTRE.TRV");
        QTest::mouseClick(window.cxButton1, Qt::LeftButton);
        QCOMPARE(ClientPathFile::read(site->path()).lines.value(1), QString("AUTRE.TRV"));
    }

    void clientStartsFromItsPathFile_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("content"); // %1: the database path
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("message");
        // In each row, content is written under fileName with %1 replaced by ATELIER.TRV's path;
        // the file name's case varies to show the client finds it whatever the case.
        QTest::newRow("two lines") << "CH.Txt"
                                   << "%1\r\nATELIER.TRV\r\n"
                                   << true << "ATELIER.TRV" << false;
        QTest::newRow("any case of the name") << "ch.TXT"
                                              << "%1\r\nATELIER.TRV" << true << "ATELIER.TRV" << false;
        QTest::newRow("one line") << "Ch.txt"
                                  << "%1\r\n"
                                  << true << "" << true;
        // With no file the client starts unconnected, with no label and one message.
        QTest::newRow("no file") << ""
                                 << "" << false << "" << true;
        QTest::newRow("unknown database") << "Ch.txt"
                                          << "%1.ABSENT\r\nATELIER.TRV\r\n"
                                          << false << "" << true;
    }
    void clientStartsFromItsPathFile() {
        QFETCH(QString, fileName);
        QFETCH(QString, content);
        QFETCH(bool, connected);
        QFETCH(QString, label);
        QFETCH(bool, message);
        if (!fileName.isEmpty()) {
            QFile file(QDir(site->path()).filePath(fileName));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content.arg(site->site().workingFolderPath("ATELIER.TRV")).toUtf8());
        }
        startMainWindow("CLIENT");
        QCOMPARE(main->role(), QString("CLIENT"));
        QCOMPARE(main->dataModule()->connection().isOpen(), connected);
        QCOMPARE(main->folderLabel(), label);
        QCOMPARE(main->dataModule()->OPTION_LOCALS_UTILISATEUR->isOpen(), connected);
        QCOMPARE(dialogs->messages().size(), message ? 1 : 0);
        // Even when it cannot connect, the client start does not end the program.
        QCOMPARE(programEnds, 0);
    }

    void serverDoesNotReadThePathFile() {
        // The file is written for a folder that exists, so only the role keeps the server from
        // connecting to it.
        ClientPathFile::write(site->path(), site->site().workingFolderPath("ATELIER.TRV"), "ATELIER.TRV");
        startMainWindow("SERVEUR");
        QVERIFY(!main->dataModule()->connection().isOpen());
        QCOMPARE(main->folderLabel(), QString());
        QVERIFY(dialogs->shown().isEmpty());
    }
};

QTEST_MAIN(TestWorkingFolders)
#include "tst_working_folders.moc"
