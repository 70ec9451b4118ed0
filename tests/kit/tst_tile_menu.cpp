// The tile menu as assistive tools see it: each tile a button named by its first text,
// described by its third, pressable while enabled.
#include "kit/TileMenu.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QtTest>

class TestTileMenu : public QObject {
    Q_OBJECT

private slots:
    void tileIsAnAccessibleButton_data() {
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("text3");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << "QUITTER"
                                 << "Quitter logiciel" << true;
        QTest::newRow("disabled") << "STATS"
                                  << "STATISTIQUES" << false;
        QTest::newRow("same texts") << "ETAT DE REPARATION"
                                    << "ETAT DE REPARATION" << true;
    }
    void tileIsAnAccessibleButton() {
        QFETCH(QString, text1);
        QFETCH(QString, text3);
        QFETCH(bool, enabled);
        kit::TileMenu menu;
        kit::Tile* tile = menu.addTile("dxTileControl2Item9", kit::Tile::Size::Regular);
        tile->setText1(text1);
        tile->setText3(text3);
        tile->setEnabled(enabled);
        menu.show();

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tile);
        QVERIFY(face);
        QCOMPARE(face->role(), QAccessible::Button);
        QCOMPARE(face->text(QAccessible::Name), text1);
        QCOMPARE(face->text(QAccessible::Description), text3);
        QCOMPARE(bool(face->state().disabled), !enabled);

        QAccessibleActionInterface* actions = face->actionInterface();
        QVERIFY(actions);
        QCOMPARE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()), enabled);
        QSignalSpy clicked(tile, &kit::Tile::clicked);
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicked.size(), enabled ? 1 : 0); // a disabled tile cannot be pressed either

        // Texts changed later are what the tools read next.
        tile->setText1("LISTE DES ETATS");
        QCOMPARE(face->text(QAccessible::Name), QString("LISTE DES ETATS"));
        tile->setEnabled(true);
        QVERIFY(!face->state().disabled);
    }

    void menuListsItsTilesAsButtons() {
        kit::TileMenu menu;
        const QStringList names{"ETAT DE REPARATION", "FICHE DE SUIVI", "QUITTER"};
        for (const QString& name : names)
            menu.addTile(name, kit::Tile::Size::Regular)->setText1(name);
        menu.show();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&menu);
        QVERIFY(face);
        QStringList found;
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* child = face->child(i);
            if (child->role() == QAccessible::Button)
                found << child->text(QAccessible::Name);
        }
        QCOMPARE(found, names);
    }
};

QTEST_MAIN(TestTileMenu)
#include "tst_tile_menu.moc"
