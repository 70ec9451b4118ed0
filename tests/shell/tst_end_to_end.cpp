// A user's day through the main window: choose the folder, log in, open a reference screen
// from its button, enter a record, save it, and find it in the list and in the database.
#include "ShellFixture.h"
#include "kit/Grid.h"
#include "kit/LookupCombo.h"
#include "reference/U_vehicule.h"
#include "shell/ScreenOpeners.h"
#include "shell/choixz_basse.h"

#include <QTreeWidget>

class TestEndToEnd : public QObject, public ShellFixture {
    Q_OBJECT

private slots:
    void init() {
        setUpSite();
        registerScreenOpeners();
    }
    void cleanup() {
        ScreenOpeners::clear();
        tearDownSite();
    }

    void loginOpenVehiclesEnterSaveAndList() {
        site->addWorkingFolder("ATELIER.TRV");
        startMainWindow();
        whenModal<TF_choixz_base>([](TF_choixz_base* folders) {
            const auto items = folders->ElShellList1->findItems("ATELIER.TRV", Qt::MatchExactly);
            if (!items.isEmpty())
                items.first()->setSelected(true);
            QTest::mouseClick(folders->cxButton2, Qt::LeftButton);
        });
        whenModal<TPassw>(
            [](TPassw* login) {
                fillLogin(login, "ADMIN", "1234");
                pressEnter(login);
            },
            [](TPassw* login) { return login->users()->count() > 0; });
        main->show();
        main->openFirstLogin();
        QTRY_COMPARE_WITH_TIMEOUT(main->userName(), QString("ADMIN"), 20000);

        auto* vehicles = main->entry("cxButton2");
        QVERIFY(vehicles->isEnabled());
        int listed = 0;
        QString shownName;
        whenModal<TF_vehicule>([&](TF_vehicule* screen) {
            QTest::mouseClick(screen->findChild<QPushButton*>("cxButtonNouveau"), Qt::LeftButton);
            auto* name = qobject_cast<QLineEdit*>(screen->field("NOM_VEHICULE"));
            QTest::keyClicks(name, "Tracteur routier");
            auto* annexe = screen->findChild<kit::LookupCombo*>();
            annexe->setKeyValue(annexe->dataset()->value(0, 0));
            QTest::keyClicks(qobject_cast<QLineEdit*>(screen->field("IMATRTICULE_VEHICULE")), "abc-123");
            QTest::mouseClick(screen->findChild<QPushButton*>("cxButtonValider"), Qt::LeftButton);
            listed = screen->list()->count();
            shownName = screen->list()->text("NOM_VEHICULE");
            screen->findChild<QPushButton*>("cxButtonFermer")->click();
        });
        QTest::mouseClick(static_cast<QAbstractButton*>(vehicles), Qt::LeftButton);

        auto db = site->connect();
        QCOMPARE(
            db->scalar("select IMATRTICULE_VEHICULE from VEHICULE where NOM_VEHICULE = 'Tracteur routier'")
                .toString(),
            QString("ABC-123"));
        QCOMPARE(listed, db->scalar("select count(*) from VEHICULE").toInt());
        QCOMPARE(shownName, QString("Tracteur routier"));
        QVERIFY(main->Panel1->isVisible());
        QVERIFY(dialogs->messages().isEmpty());
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
