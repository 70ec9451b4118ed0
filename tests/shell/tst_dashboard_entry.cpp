// The dashboard from the main window: its tile, and the register it opens on a figure's orders,
// for users whose rights open the register and for those whose rights do not.
#include "ShellFixture.h"
#include "kit/HostPanel.h"
#include "orders/U_Liste_Bon_Suivi.h"
#include "reports/U_Tableau_Bord.h"
#include "shell/ScreenOpeners.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>

class TestDashboardEntry : public QObject, public ShellFixture {
    Q_OBJECT

    TF_Tableau_Bord* openDashboard() {
        QTest::mouseClick(main->entry("TableauDeBord"), Qt::LeftButton);
        auto* dashboard = qobject_cast<TF_Tableau_Bord*>(main->LMDFormDisplay1->screen());
        if (dashboard)
            // The sample's two years: 2026, against 2025.
            dashboard->setRange(QDate(2026, 1, 1), QDate(2026, 12, 31));
        return dashboard;
    }

private slots:
    void init() {
        setUpSite();
        registerScreenOpeners();
    }
    void cleanup() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<TF_Liste_Bon_Suivi*>(window))
                delete window;
        ScreenOpeners::clear();
        TF_Tableau_Bord::setOrderOpener({});
        tearDownSite();
    }

    void figureOpensTheRegisterOnItsOrders() {
        startWithFolder();
        main->show();
        QVERIFY(!main->entry("TableauDeBord")->isEnabled()); // nobody logged in
        main->enableEntries({"TableauDeBord", "dxTileControl2Item12"});
        TF_Tableau_Bord* dashboard = openDashboard();
        QVERIFY(dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(dashboard->figures().request.from == QDate(2026, 1, 1), 20000);
        QVERIFY(dashboard->figures().orders > 0);

        QTest::mouseClick(dashboard->findChild<QToolButton*>("CoutTotal"), Qt::LeftButton);
        QPointer<TF_Liste_Bon_Suivi> orders;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<TF_Liste_Bon_Suivi*>(window); found && found->isVisible())
                orders = found;
        QVERIFY(orders);
        QCOMPARE(orders->orders()->count(), dashboard->figures().orders);
        QVERIFY(orders->findChild<QLabel*>("SelectionCaption")->text().contains("01/01/2026"));
        // "Retour" closes the register's window and the dashboard is there as it was.
        QTest::mouseClick(orders->findChild<QAbstractButton*>("cxButton2"), Qt::LeftButton);
        QTRY_VERIFY(orders.isNull()); // a window of its own, gone with its close
        QCOMPARE(main->LMDFormDisplay1->screen(), static_cast<QWidget*>(dashboard));
    }

    void withoutTheRegistersRightNoOrdersAreListed() {
        startWithFolder();
        main->show();
        main->enableEntries({"TableauDeBord"});
        TF_Tableau_Bord* dashboard = openDashboard();
        QVERIFY(dashboard);
        QTRY_VERIFY_WITH_TIMEOUT(dashboard->figures().request.from == QDate(2026, 1, 1), 20000);
        QTest::mouseClick(dashboard->findChild<QToolButton*>("CoutTotal"), Qt::LeftButton);
        QVERIFY(dialogs->lastMessage().contains("FICHE DE SUIVI"));
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TF_Liste_Bon_Suivi*>(window) || !window->isVisible());
    }
};

QTEST_MAIN(TestDashboardEntry)
#include "tst_dashboard_entry.moc"
