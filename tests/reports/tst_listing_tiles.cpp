// The tiles "FICHE DE SUIVI", "LISTE DES ETATS" and "STATS" embed their window in the main
// window; "Retour" brings the menu back, and the next opening starts afresh.
#include "../shell/ShellFixture.h"
#include "kit/HostPanel.h"
#include "kit/TileMenu.h"
#include "reports/U_Fiches_Suivi.h"
#include "reports/U_Fiches_Suivi2.h"
#include "shell/ScreenOpeners.h"

// init sets up a site and cleanup tears it down, so each data row starts on a fresh site.
class TestListingTiles : public QObject, ShellFixture {
    Q_OBJECT
private slots:
    void init() { setUpSite(); }
    void cleanup() {
        // Clearing the openers registered during the row leaves the next row to register them
        // again.
        ScreenOpeners::clear();
        tearDownSite();
    }

    void tilesEmbedTheirWindow_data() {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("window");
        QTest::newRow("FICHE DE SUIVI") << "dxTileControl2Item12"
                                        << "TF_Liste_Bon_Suivi";
        QTest::newRow("LISTE DES ETATS") << "dxTileControl2Item1"
                                         << "TF_Fiches_Suivi";
        QTest::newRow("STATS") << "dxTileControl2Item6"
                               << "TF_Fiches_Suivi2";
    }
    void tilesEmbedTheirWindow() {
        QFETCH(QString, tile);
        QFETCH(QString, window);
        startWithFolder();
        registerScreenOpeners();
        main->show();
        // The tile stays disabled until enableEntries allows it.
        QVERIFY(!main->entry(tile)->isEnabled()); // until a login allows it
        main->enableEntries({tile});
        // The second pass proves that reopening after "Retour" gives a fresh, empty list rather
        // than the list left from the first pass.
        for (int opening = 0; opening < 2; ++opening) {
            QTest::mouseClick(main->entry(tile), Qt::LeftButton);
            QWidget* shown = main->LMDFormDisplay1->screen();
            QVERIFY(shown);
            QCOMPARE(shown->objectName(), window);
            QVERIFY(!main->dxTileControl2->isVisible());
            auto* list = shown->findChild<da::Dataset*>("Liste_operation");
            QVERIFY(list);
            QCOMPARE(list->count(), 0); // each opening starts empty
            QTest::mouseClick(child<QAbstractButton>(shown, "cxButton13"), Qt::LeftButton);
            QVERIFY(list->count() > 0);
            QTest::mouseClick(child<QPushButton>(shown, "cxButton2"), Qt::LeftButton);
            // The check keeps polling until the display is empty or the timeout ends, so the panel
            // does not have to empty at once.
            QTRY_VERIFY(main->LMDFormDisplay1->isEmpty());
            QVERIFY(main->dxTileControl2->isVisible());
        }
        // Both openings and returns must show no message dialog.
        QVERIFY(dialogs->messages().isEmpty());
    }
};

QTEST_MAIN(TestListingTiles)
#include "tst_listing_tiles.moc"
