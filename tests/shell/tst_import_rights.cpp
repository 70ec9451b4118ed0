// "Importer…" follows the user's rights: a reference screen reached from an order screen's "+"
// offers it only to users whose rights open that screen from the main window.
#include "ShellFixture.h"
#include "orders/ReferenceDialogs.h"
#include "reference/RecordMaintenance.h"
#include "shell/ScreenOpeners.h"

using orders::ReferenceTable;

class TestImportRights : public QObject, public ShellFixture {
    Q_OBJECT

private slots:
    void init() { setUpSite(); }
    void cleanup() {
        ScreenOpeners::clear();
        tearDownSite();
    }

    void importFollowsTheScreensRight_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("screenClass");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<bool>("offered");
        const QString orders = "dxTileControl2Item4";
        QTest::newRow("vehicles, orders only")
            << int(ReferenceTable::Vehicles) << "TF_vehicule" << QStringList{orders} << false;
        QTest::newRow("vehicles, with the right")
            << int(ReferenceTable::Vehicles) << "TF_vehicule" << QStringList{orders, "cxButton2"} << true;
        QTest::newRow("parts, drivers' right only") << int(ReferenceTable::Parts) << "TF_Operation_entretion"
                                                    << QStringList{orders, "cxButton1"} << false;
        QTest::newRow("parts, with the right")
            << int(ReferenceTable::Parts) << "TF_Operation_entretion" << QStringList{"cxButton5"} << true;
        // The workshops have no entry of their own: the order entry opens them.
        QTest::newRow("workshops") << int(ReferenceTable::Workshops) << "TF_entretien_interne"
                                   << QStringList{orders} << true;
    }

    void importFollowsTheScreensRight() {
        QFETCH(int, table);
        QFETCH(QString, screenClass);
        QFETCH(QStringList, entries);
        QFETCH(bool, offered);
        startWithFolder();
        registerScreenOpeners();
        main->enableEntries(entries);
        main->show();
        bool seen = false;
        whenModal<reference::RecordMaintenanceScreen>([&](reference::RecordMaintenanceScreen* screen) {
            seen = true;
            QCOMPARE(screen->objectName(), screenClass);
            auto* button = screen->findChild<QPushButton*>("importButton");
            QVERIFY(button);
            QCOMPARE(button->isVisible(), offered);
            screen->close();
        });
        orders::openReferenceDialog(ReferenceTable(table), main->dataModule()->connection(), main.get());
        QVERIFY(seen);
    }
};

QTEST_MAIN(TestImportRights)
#include "tst_import_rights.moc"
