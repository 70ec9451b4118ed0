// User management: users, passwords, module rights and operation permissions, on the sample folder.
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "core/Base_agence.h"
#include "core/UserOptionStore.h"
#include "dataaccess/Dataset.h"
#include "kit/Grid.h"
#include "shell/GestionUtils.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

class TestGestionUtils : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSite> site;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<da::Connection> db;
    std::unique_ptr<TGUtils> window;
    ScriptedDialogs* dialogs = nullptr;

    template <typename T> T* child(const char* name) {
        auto* widget = window->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }
    void click(const char* name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
    void type(const char* name, const QString& text) {
        auto* box = child<QLineEdit>(name);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    void enter(const char* name) { QTest::keyClick(child<QLineEdit>(name), Qt::Key_Return); }
    // Clicks the user's row in the grid, as the administrator would.
    void select(const QString& user) {
        auto* grid = child<kit::Grid>("cxGrid2");
        const int row = window->users()->find({{"UTILISATEUR", user}});
        QVERIFY2(row >= 0, qPrintable(user));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->rowRect(row).center());
        QCOMPARE(window->users()->text("UTILISATEUR"), user);
    }
    QVariant column(const QString& user, const QString& name) {
        return db->scalar(QString("select %1 from UTILISATEUR where UTILISATEUR = :U").arg(name),
                          {{"U", user}});
    }
    QString key(const QString& user) { return column(user, "CLE_USER").toString(); }
    QList<QCheckBox*> permissionBoxes() {
        return {child<QCheckBox>("cxCheckBox1"), child<QCheckBox>("cxCheckBox2"),
                child<QCheckBox>("cxCheckBox3")};
    }
    QList<bool> checked(const QList<QCheckBox*>& boxes) {
        QList<bool> states;
        for (QCheckBox* box : boxes)
            states << box->isChecked();
        return states;
    }
    // Checks the old password and asks for a new one twice.
    void changePassword(const QString& oldPassword, const QString& newPassword, const QString& confirmation) {
        click("cxButton4");
        type("MaskEdit1", oldPassword);
        enter("MaskEdit1");
        type("MaskEdit2", newPassword);
        enter("MaskEdit2");
        type("MaskEdit3", confirmation);
        enter("MaskEdit3");
    }

private slots:
    void init() {
        site = std::make_unique<TestSite>();
        site->addWorkingFolder("ATELIER.TRV", true);
        db = site->connect();
        dm = std::make_unique<TDataModule1>();
        dm->openDatabase(site->site().workingFolderPath("ATELIER.TRV"));
        dialogs = ScriptedDialogs::install();
        window = std::make_unique<TGUtils>(dm->connection());
        window->show();
    }
    void cleanup() {
        window.reset();
        dm.reset();
        db.reset();
        site.reset();
    }

    void newUser_data() {
        QTest::addColumn<QVariant>("answer"); // null: the box is cancelled
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("users");
        QTest::newRow("empty") << QVariant("") << "Veuillez réessayer" << 4;
        QTest::newRow("blank") << QVariant("   ") << "Veuillez réessayer" << 4;
        QTest::newRow("cancelled") << QVariant() << "Veuillez réessayer" << 4;
        QTest::newRow("same name") << QVariant("KARIM")
                                   << "Cet utilisateur existe déjà Veuillez sélectionner un autre utilisateur"
                                   << 4;
        QTest::newRow("other case") << QVariant("karim") << "" << 5;
        QTest::newRow("new") << QVariant("Nadia") << "" << 5;
        // The column holds 40 characters: a longer name is refused whole, never stored cut.
        QTest::newRow("as long as its column") << QVariant(QString(40, u'N')) << "" << 5;
        QTest::newRow("one past its column")
            << QVariant(QString(41, u'N'))
            << "Le nom d'utilisateur ne peut pas dépasser 40 caractères (celui-ci en a 41). "
               "Aucun utilisateur n'a été créé."
            << 4;
        QTest::newRow("emoji counted as one character")
            << QVariant(QString(39, u'N') + QString::fromUtf8("\xF0\x9F\x94\xA7")) << "" << 5;
    }
    void newUser() {
        QFETCH(QVariant, answer);
        QFETCH(QString, message);
        QFETCH(int, users);
        if (answer.isNull())
            dialogs->cancelInput();
        else
            dialogs->answerInput(answer.toString());
        click("cxButton1");
        QCOMPARE(dialogs->shown().first().title, QString("Utilisateur"));
        QCOMPARE(dialogs->shown().first().text, QString("Nouveau nom d'utilisateur"));
        QCOMPARE(dialogs->shown().first().options.maxLength, 0); // checked once typed, not cut
        QCOMPARE(dialogs->lastMessage(), message);
        QCOMPARE(db->scalar("select count(*) from UTILISATEUR").toInt(), users);
        QCOMPARE(window->users()->count(), users);
        if (message.isEmpty()) {
            const QString name = answer.toString();
            QCOMPARE(db->scalar("select count(*) from UTILISATEUR where UTILISATEUR = :N", {{"N", name}}),
                     QVariant(1));
            QVERIFY(column(name, "MOT").isNull());
            QCOMPARE(db->scalar("select count(*) from OPTION_LOCALS_UTILISATEUR where CLE_USER = :K",
                                {{"K", key(name)}})
                         .toInt(),
                     0);
        }
    }

    void administratorIsProtected() {
        select("ADMIN");
        for (const auto& right : TGUtils::moduleRights())
            QVERIFY2(!child<QCheckBox>(qPrintable(right.column))->isEnabled(), qPrintable(right.column));
        for (QCheckBox* box : permissionBoxes()) {
            QVERIFY(!box->isEnabled());
            QVERIFY(box->isChecked());
        }
        click("cxButton2");
        QCOMPARE(dialogs->lastMessage(), QString("Vous ne pouvez pas supprimer cet utilisateur"));
        QCOMPARE(dialogs->shown().last().icon, kit::DialogService::Icon::Critical);
        QVERIFY(!key("ADMIN").isEmpty());

        // Another user's boxes can be changed.
        select("SAMIA");
        QVERIFY(child<QCheckBox>("VIHICULE")->isEnabled());
        QVERIFY(child<QCheckBox>("cxCheckBox1")->isEnabled());
    }

    void administratorParametersGrantEveryPermission() {
        UserOptionStore store(*db);
        const QString admin = key("ADMIN");
        store.write(admin, UserOptionStore::allowDelete, "False");
        select("ADMIN");
        click("cxButton5");
        QCOMPARE(store.read(admin, UserOptionStore::allowDelete), QString("True"));
        QVERIFY(!child<QPushButton>("cxButton5")->isEnabled());
    }

    void deleteUserAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("OK") << int(QMessageBox::Ok) << true;
        QTest::newRow("Cancel") << int(QMessageBox::Cancel) << false;
    }
    void deleteUserAsksFirst() {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        const QString samia = key("SAMIA");
        select("SAMIA");
        dialogs->answer(QMessageBox::StandardButton(answer));
        click("cxButton2");
        QCOMPARE(dialogs->lastMessage(), QString("Voulez-vous supprimer cet utilisateur?"));
        QCOMPARE(key("SAMIA").isEmpty(), deleted);
        QCOMPARE(window->users()->find({{"UTILISATEUR", "SAMIA"}}) < 0, deleted);
        // The user's option rows stay in the store.
        QCOMPARE(UserOptionStore(*db).read(samia, UserOptionStore::allowAdd), QString("True"));
    }

    void emptyOldPasswordThenLowerCaseNewOne() {
        select("VISITEUR");
        QVERIFY(!child<QLineEdit>("MaskEdit1")->isEnabled());
        changePassword("", "abc1é", "abc1é");
        QVERIFY(dialogs->messages().isEmpty());
        // Stored as the login box will type it: in capitals.
        QCOMPARE(column("VISITEUR", "MOT").toString(), QString("ABC1É"));
        QCOMPARE(window->users()->text("MOT"), QString("ABC1É"));
        for (const char* box : {"MaskEdit1", "MaskEdit2", "MaskEdit3"}) {
            QVERIFY(!child<QLineEdit>(box)->isEnabled());
            QVERIFY(child<QLineEdit>(box)->text().isEmpty());
        }
        QVERIFY(child<QPushButton>("cxButton1")->isEnabled());
        QVERIFY(child<QPushButton>("cxButton5")->isEnabled());
    }

    void newPasswordHoldsNoMoreThanItsColumn() {
        select("KARIM");
        changePassword("1111", "abcdefghijklm", "abcdefghijklm");
        QCOMPARE(column("KARIM", "MOT").toString(), QString("ABCDEFGHIJ"));
    }

    void mismatchedConfirmationChangesNothing_data() {
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        QTest::newRow("different") << "5555"
                                   << "5556"
                                   << "Vérifiez votre mot de passe";
        QTest::newRow("empty") << ""
                               << ""
                               << "Le mot de passe ne peut pas être vide";
    }
    void mismatchedConfirmationChangesNothing() {
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        select("KARIM");
        changePassword("1111", newPassword, confirmation);
        QCOMPARE(dialogs->lastMessage(), message);
        QCOMPARE(column("KARIM", "MOT").toString(), QString("1111"));
        QVERIFY(child<QLineEdit>("MaskEdit2")->text().isEmpty());
        QVERIFY(child<QLineEdit>("MaskEdit3")->text().isEmpty());
        QVERIFY(child<QPushButton>("cxButton3")->isEnabled());
        // A second, matching try goes through.
        type("MaskEdit2", "7777");
        type("MaskEdit3", "7777");
        enter("MaskEdit3");
        QCOMPARE(column("KARIM", "MOT").toString(), QString("7777"));
    }

    void threeWrongOldPasswordsCloseTheWindow() {
        select("KARIM");
        click("cxButton4");
        type("MaskEdit1", "1");
        enter("MaskEdit1");
        QCOMPARE(dialogs->lastMessage(), QString("Veuillez vérifier votre mot de passe"));
        QVERIFY(child<QLineEdit>("MaskEdit1")->text().isEmpty());
        QVERIFY(!child<QLineEdit>("MaskEdit2")->isEnabled());
        type("MaskEdit1", "2");
        enter("MaskEdit1");
        // Cancelling does not give the tries back.
        click("cxButton6");
        QVERIFY(window->isVisible());
        click("cxButton4");
        type("MaskEdit1", "3");
        enter("MaskEdit1");
        QCOMPARE(dialogs->lastMessage(), QString("Vous avez le droits qu'à 3 essais..."));
        QVERIFY(!window->isVisible());
        QCOMPARE(column("KARIM", "MOT").toString(), QString("1111"));
    }

    void passwordChangeKeepsTheUserSelected() {
        select("KARIM");
        click("cxButton4");
        QVERIFY(child<kit::Grid>("cxGrid2")->isLocked());
        QVERIFY(!child<QPushButton>("cxButton1")->isEnabled());
        QVERIFY(!child<QPushButton>("cxButton2")->isEnabled());
        click("cxButton6");
        QVERIFY(!child<kit::Grid>("cxGrid2")->isLocked());
        QVERIFY(child<QPushButton>("cxButton4")->isEnabled());
    }

    void permissionsGoThroughTheOptionStore() {
        UserOptionStore store(*db);
        select("SAMIA");
        QCOMPARE(checked(permissionBoxes()), (QList<bool>{true, false, false}));
        select("VISITEUR"); // no option row at all
        QCOMPARE(checked(permissionBoxes()), (QList<bool>{false, false, false}));
        QTest::mouseClick(child<QCheckBox>("cxCheckBox2"), Qt::LeftButton);
        QTest::mouseClick(child<QCheckBox>("cxCheckBox3"), Qt::LeftButton);
        click("cxButton5");
        const QString visiteur = key("VISITEUR");
        QCOMPARE(store.read(visiteur, UserOptionStore::allowAdd), QString("False"));
        QCOMPARE(store.read(visiteur, UserOptionStore::allowModify), QString("True"));
        QCOMPARE(store.read(visiteur, UserOptionStore::allowDelete), QString("True"));

        // Changed but not validated: lost when another user is selected.
        select("SAMIA");
        QTest::mouseClick(child<QCheckBox>("cxCheckBox1"), Qt::LeftButton);
        select("VISITEUR");
        QCOMPARE(checked(permissionBoxes()), (QList<bool>{false, true, true}));
        select("SAMIA");
        QCOMPARE(checked(permissionBoxes()), (QList<bool>{true, false, false}));
        QCOMPARE(store.read(key("SAMIA"), UserOptionStore::allowAdd), QString("True"));
    }

    void moduleRightsAreSavedWithTheRow() {
        select("SAMIA");
        QVERIFY(child<QCheckBox>("ETAT_REPARATION")->isChecked());
        QVERIFY(!child<QCheckBox>("VIHICULE")->isChecked());
        QTest::mouseClick(child<QCheckBox>("VIHICULE"), Qt::LeftButton);
        click("cxButton5");
        QCOMPARE(column("SAMIA", "VIHICULE").toString(), QString("True"));
        QCOMPARE(column("SAMIA", "ETAT_REPARATION").toString(), QString("True"));

        // Bound to the row: leaving the user saves its boxes.
        QTest::mouseClick(child<QCheckBox>("ETAT_REPARATION"), Qt::LeftButton);
        select("KARIM");
        QCOMPARE(column("SAMIA", "ETAT_REPARATION").toString(), QString("False"));
        select("SAMIA");
        QVERIFY(!child<QCheckBox>("ETAT_REPARATION")->isChecked());
    }

    void optionStoreReadsMissingRowsAsEmpty() {
        UserOptionStore store(*db);
        QCOMPARE(store.read("999", "AUTORISER AJOUT"), QString());
        QCOMPARE(store.read("pas un nombre", "AUTORISER AJOUT"), QString());
        store.write("999", "AUTORISER AJOUT", "True");
        QVERIFY(store.isGranted("999", "AUTORISER AJOUT"));
        store.write("999", "AUTORISER AJOUT", "False");
        QCOMPARE(store.read("999", "AUTORISER AJOUT"), QString("False"));
        QCOMPARE(db->scalar("select count(*) from OPTION_LOCALS_UTILISATEUR where CLE_USER = 999").toInt(),
                 1);
    }
};

QTEST_MAIN(TestGestionUtils)
#include "tst_gestion_utils.moc"
