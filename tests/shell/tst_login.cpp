// Start-up to a login, the rights a login grants, failed attempts and the folder choice.
#include "ShellFixture.h"
#include "shell/choixz_basse.h"

#include <QTreeWidget>

class TestLogin : public QObject, public ShellFixture {
    Q_OBJECT

    // Every entry the login may enable, with its state before any login.
    static QStringList controlledEntries() {
        return {"dxTileControl2Item4", "dxTileControl2Item12",
                "dxTileControl2Item1", "cxButton3",
                "cxButton1",           "cxButton4",
                "cxButton2",           "cxButton6",
                "cxButton5",           "cxButton14",
                "dxTileControl2Item6", "BitBtn1"};
    }
    QStringList enabledEntries() const {
        QStringList enabled;
        for (const QString& name : controlledEntries())
            if (main->entry(name)->isEnabled())
                enabled << name;
        return enabled;
    }
    static void chooseInFolderWindow(TF_choixz_base* folders, const QString& file) {
        const auto items = folders->ElShellList1->findItems(file, Qt::MatchExactly);
        if (!items.isEmpty())
            items.first()->setSelected(true);
        QTest::mouseClick(folders->cxButton2, Qt::LeftButton);
    }

    // A user of ATELIER.TRV with the given right columns "True" (or the given text).
    void addUser(const QString& name, const QString& password, const QStringList& rights,
                 const QString& granted = QStringLiteral("True")) {
        auto db = site->connect();
        db->execute("insert into UTILISATEUR (CLE_USER, UTILISATEUR, MOT) values (gen_id(GEN_UTILISATEUR, "
                    "1), :N, :M)",
                    {{"N", name}, {"M", password}});
        for (const QString& column : rights)
            db->execute(QString("update UTILISATEUR set %1 = :V where UTILISATEUR = :N").arg(column),
                        {{"V", granted}, {"N", name}});
    }

private slots:
    void init() { setUpSite(); }
    void cleanup() { tearDownSite(); }

    void serverStartUpChoosesFolderThenAdministratorLogsIn() {
        site->addWorkingFolder("ATELIER.TRV");
        site->addWorkingFolder("AUTRE.TRV");
        MainWindowOptions options;
        options.organisation = "Direction des Travaux Publics";
        options.showSplash = false; // the login timer stays armed
        main = std::make_unique<TMenu_principale>(options);
        QVERIFY(!main->dataModule()->connection().isOpen()); // a server connects only at login
        QString organisationShown;
        whenModal<TF_choixz_base>(
            [](TF_choixz_base* folders) { chooseInFolderWindow(folders, "ATELIER.TRV"); });
        whenModal<TPassw>(
            [&](TPassw* login) {
                organisationShown = login->Label3->text();
                fillLogin(login, "ADMIN", "1234");
                pressEnter(login);
            },
            [](TPassw* login) { return login->users()->count() > 0; });
        main->show();
        QTRY_COMPARE_WITH_TIMEOUT(main->userName(), QString("ADMIN"), 20000);

        QVERIFY(main->Timer1->isSingleShot());
        QCOMPARE(organisationShown, QString("Direction des Travaux Publics"));
        QCOMPARE(main->folderLabel(), QString("ATELIER.TRV"));
        QVERIFY(main->dataModule()->connection().databaseName().endsWith("data/ATELIER.TRV"));
        QCOMPARE(main->currentUserKey(),
                 site->connect()
                     ->scalar("select CLE_USER from UTILISATEUR where UTILISATEUR = 'ADMIN'")
                     .toString());
        QCOMPARE(enabledEntries(), controlledEntries());
        QVERIFY(main->dataModule()->OPTION_LOCALS_UTILISATEUR->isOpen());
        QCOMPARE(programEnds, 0);
    }

    void rightsEnableTheirEntries_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("granted");
        QTest::addColumn<QStringList>("expected");
        // The tile ETAT DE REPARATION is enabled from the start.
        const QString always = "dxTileControl2Item4";
        QTest::newRow("ETAT_REPARATION")
            << "U" << QStringList{"ETAT_REPARATION"} << "True" << QStringList{always};
        QTest::newRow("FICHE_SUIVI") << "U" << QStringList{"FICHE_SUIVI"} << "True"
                                     << QStringList{always, "dxTileControl2Item12"};
        QTest::newRow("LISTE_ETAT") << "U" << QStringList{"LISTE_ETAT"} << "True"
                                    << QStringList{always, "dxTileControl2Item1"};
        QTest::newRow("SUBDIVISION") << "U" << QStringList{"SUBDIVISION"} << "True"
                                     << QStringList{always, "cxButton3"};
        QTest::newRow("CHAUFFEUR") << "U" << QStringList{"CHAUFFEUR"} << "True"
                                   << QStringList{always, "cxButton1"};
        QTest::newRow("ENTRETIEN") << "U" << QStringList{"ENTRETIEN"} << "True"
                                   << QStringList{always, "cxButton4"};
        QTest::newRow("VIHICULE") << "U" << QStringList{"VIHICULE"} << "True"
                                  << QStringList{always, "cxButton2"};
        QTest::newRow("FAMILLE_PIECES")
            << "U" << QStringList{"FAMILLE_PIECES"} << "True" << QStringList{always, "cxButton6"};
        QTest::newRow("PIECE") << "U" << QStringList{"PIECE"} << "True" << QStringList{always, "cxButton5"};
        QTest::newRow("ENTREPRISES") << "U" << QStringList{"ENTREPRISES"} << "True"
                                     << QStringList{always, "cxButton14"};
        QTest::newRow("STATISTIQUES")
            << "U" << QStringList{"STATISTIQUES"} << "True" << QStringList{always, "dxTileControl2Item6"};
        QTest::newRow("only the exact text True grants")
            << "U" << QStringList{"FICHE_SUIVI", "PIECE"} << "true" << QStringList{always};
        QStringList everyModule = controlledEntries();
        everyModule.removeAll("BitBtn1");
        const QStringList columns{"ETAT_REPARATION", "FICHE_SUIVI", "LISTE_ETAT",  "SUBDIVISION",
                                  "CHAUFFEUR",       "ENTRETIEN",   "VIHICULE",    "FAMILLE_PIECES",
                                  "PIECE",           "ENTREPRISES", "STATISTIQUES"};
        QTest::newRow("every right, no user management") << "U" << columns << "True" << everyModule;
        QTest::newRow("administrator name in another case is ordinary")
            << "Admin" << columns << "True" << everyModule;
        QTest::newRow("administrator gets everything whatever its row says")
            << "ADMIN" << QStringList{} << "False" << controlledEntries();
    }
    void rightsEnableTheirEntries() {
        QFETCH(QString, user);
        QFETCH(QStringList, rights);
        QFETCH(QString, granted);
        QFETCH(QStringList, expected);
        site->addWorkingFolder("ATELIER.TRV", false);
        if (user == "ADMIN") {
            site->connect()->execute(
                "update UTILISATEUR set ETAT_REPARATION = 'False', FICHE_SUIVI = 'False', "
                "STATISTIQUES = 'False' where UTILISATEUR = 'ADMIN'");
        } else {
            addUser(user, "PW", rights, granted);
        }
        startMainWindow();
        main->dataModule()->openWorkingFolder("ATELIER.TRV");
        TPassw login(*main->dataModule(), TPassw::Mode::FolderChange, main.get());
        login.setPrepareOnShow(false);
        login.loadUsers();
        fillLogin(&login, user, user == "ADMIN" ? "1234" : "PW");
        pressEnter(&login);
        QVERIFY(login.loggedIn());
        QCOMPARE(main->userName(), user);
        QCOMPARE(enabledEntries(), expected);
    }

    void entriesAreNeverDisabledByALaterLogin() {
        startWithFolder();
        for (const QString& user : {QString("ADMIN"), QString("VISITEUR")}) {
            TPassw login(*main->dataModule(), TPassw::Mode::FolderChange, main.get());
            login.setPrepareOnShow(false);
            login.loadUsers();
            fillLogin(&login, user, user == "ADMIN" ? "1234" : "X");
            if (user == "VISITEUR") // an empty stored password can never be typed
                login.cxTextEdit2->clear();
            pressEnter(&login);
            QCOMPARE(login.loggedIn(), user == "ADMIN");
        }
        QCOMPARE(enabledEntries(), controlledEntries());
    }

    void passwordBoxTurnsLettersToCapitals() {
        startWithFolder();
        site->connect()->execute("update UTILISATEUR set MOT = 'abc' where UTILISATEUR = 'KARIM'");
        TPassw login(*main->dataModule(), TPassw::Mode::FolderChange, main.get());
        login.setPrepareOnShow(false);
        login.loadUsers();
        QCOMPARE(login.cxTextEdit1->currentText(), QString("admin"));
        QCOMPARE(login.cxTextEdit2->text().size(), 1);
        QCOMPARE(login.cxTextEdit2->echoMode(), QLineEdit::Password);
        fillLogin(&login, "KARIM", "abc");
        QCOMPARE(login.cxTextEdit2->text(), QString("ABC"));
        pressEnter(&login);
        QVERIFY(!login.loggedIn()); // a password stored in small letters cannot be matched
        QCOMPARE(login.failedAttempts(), 1);
    }

    void threeFailuresEndTheProgram() {
        startWithFolder();
        TPassw login(*main->dataModule(), TPassw::Mode::FirstLogin, main.get());
        login.setPrepareOnShow(false);
        login.show();
        login.loadUsers();
        fillLogin(&login, "KARIM", "");
        pressEnter(&login); // empty password: said, not counted
        QCOMPARE(login.failedAttempts(), 0);
        QCOMPARE(dialogs->messages(), QStringList{"Entrez le mot de passe."});
        dialogs->clear();
        for (int attempt = 1; attempt <= 3; ++attempt) {
            fillLogin(&login, "KARIM", "9999");
            pressEnter(&login);
            QCOMPARE(login.failedAttempts(), attempt);
            QCOMPARE(programEnds, attempt == 3 ? 1 : 0);
        }
        const QStringList expected{"معلومات المستخدم غير موجودة", "معلومات المستخدم غير موجودة",
                                   "معلومات المستخدم غير موجودة", "Vous n'avez le droit qu'au 3 essais..."};
        QCOMPARE(dialogs->messages(), expected);
        QCOMPARE(dialogs->shown().first().buttons, QMessageBox::StandardButtons(QMessageBox::Yes));
        QVERIFY(!login.isVisible());
        QVERIFY(!login.loggedIn());
        QCOMPARE(main->userName(), QString());
    }

    void anEmptyBoxIsSaid_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no name") << ""
                                 << "1234"
                                 << "Entrez le nom d'utilisateur."
                                 << "cxTextEdit1";
        QTest::newRow("blank name") << "   "
                                    << "1234"
                                    << "Entrez le nom d'utilisateur."
                                    << "cxTextEdit1";
        QTest::newRow("no password") << "KARIM"
                                     << ""
                                     << "Entrez le mot de passe."
                                     << "cxTextEdit2";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "Entrez le nom d'utilisateur."
                                 << "cxTextEdit1";
    }
    void anEmptyBoxIsSaid() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        startWithFolder();
        TPassw login(*main->dataModule(), TPassw::Mode::FirstLogin, main.get());
        login.setPrepareOnShow(false);
        login.show();
        QVERIFY(QTest::qWaitForWindowActive(&login));
        login.loadUsers();
        fillLogin(&login, name, password);
        pressEnter(&login);
        QCOMPARE(dialogs->messages(), QStringList{message});
        QCOMPARE(login.failedAttempts(), 0);
        QVERIFY(!login.loggedIn());
        auto* box = child<QWidget>(&login, focused);
        QVERIFY(box == QApplication::focusWidget() || box->isAncestorOf(QApplication::focusWidget()));
    }

    void leavingTheLogin_data() {
        QTest::addColumn<bool>("firstLogin");
        QTest::addColumn<bool>("logInFirst");
        QTest::addColumn<int>("ends");
        QTest::newRow("first login, Quitter") << true << false << 1;
        QTest::newRow("first login after success") << true << true << 0;
        QTest::newRow("folder change, Quitter") << false << false << 0;
    }
    void leavingTheLogin() {
        QFETCH(bool, firstLogin);
        QFETCH(bool, logInFirst);
        QFETCH(int, ends);
        startWithFolder();
        TPassw login(*main->dataModule(), firstLogin ? TPassw::Mode::FirstLogin : TPassw::Mode::FolderChange,
                     main.get());
        login.setPrepareOnShow(false);
        login.show();
        login.loadUsers();
        if (logInFirst) {
            fillLogin(&login, "KARIM", "1111");
            pressEnter(&login);
        } else {
            QTest::mouseClick(login.SpeedButton8, Qt::LeftButton);
        }
        QVERIFY(!login.isVisible());
        QCOMPARE(programEnds, ends);
    }

    void withoutWorkingFolderTheLoginSaysSo() {
        site->addWorkingFolder("ATELIER.TRV");
        startMainWindow("CLIENT"); // no Ch.txt: nothing is connected
        dialogs->clear();
        TPassw login(*main->dataModule(), TPassw::Mode::FirstLogin, main.get());
        login.Label7->setText("CLIENT");
        dialogs->answer(QMessageBox::Cancel);
        login.prepare();
        QCOMPARE(dialogs->lastMessage(),
                 QString("Aucun dossier de travail n'est ouvert. Choisissez un dossier."));
        QCOMPARE(login.cxTextEdit1->count(), 0);

        // Entrer offers the folder window again, counts nothing, and a folder chosen there works.
        whenModal<TF_choixz_base>(
            [](TF_choixz_base* folders) { chooseInFolderWindow(folders, "ATELIER.TRV"); });
        fillLogin(&login, "KARIM", "1111");
        dialogs->answer(QMessageBox::Ok);
        pressEnter(&login);
        QCOMPARE(login.failedAttempts(), 0);
        QVERIFY(main->dataModule()->connection().isOpen());
        QCOMPARE(login.Label9->text(), QString("ATELIER.TRV"));
        fillLogin(&login, "KARIM", "1111");
        pressEnter(&login);
        QVERIFY(login.loggedIn());
        QCOMPARE(main->folderLabel(), QString()); // a client keeps the label of its Ch.txt
        QCOMPARE(programEnds, 0);
    }

    void folderChangeWithoutNewChoiceKeepsTheOpenFolder() {
        startWithFolder();
        whenModal<TF_choixz_base>([](TF_choixz_base* folders) { folders->SpeedButton8->click(); });
        QString labelShown;
        whenModal<TPassw>(
            [&](TPassw* login) {
                labelShown = login->Label10->text();
                fillLogin(login, "KARIM", "1111");
                pressEnter(login);
            },
            [](TPassw* login) { return login->users()->count() > 0; });
        main->changeWorkingFolder();
        QCOMPARE(labelShown, QString("ATELIER.TRV"));
        QCOMPARE(main->userName(), QString("KARIM"));
        QCOMPARE(main->folderLabel(), QString("ATELIER.TRV"));
        QVERIFY(main->dataModule()->connection().databaseName().endsWith("data/ATELIER.TRV"));
    }

    void folderChangeOpensTheChosenFolder() {
        startWithFolder();
        site->addWorkingFolder("AUTRE.TRV");
        site->connect("AUTRE.TRV")
            ->execute("update UTILISATEUR set MOT = '4321' where UTILISATEUR = 'ADMIN'");
        whenModal<TF_choixz_base>(
            [](TF_choixz_base* folders) { chooseInFolderWindow(folders, "AUTRE.TRV"); });
        whenModal<TPassw>(
            [](TPassw* login) {
                fillLogin(login, "ADMIN", "4321");
                pressEnter(login);
            },
            [](TPassw* login) { return login->Label9->text() == "AUTRE.TRV"; });
        main->changeWorkingFolder();
        QCOMPARE(main->folderLabel(), QString("AUTRE.TRV"));
        QVERIFY(main->dataModule()->connection().databaseName().endsWith("data/AUTRE.TRV"));
        QCOMPARE(main->userName(), QString("ADMIN"));
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
