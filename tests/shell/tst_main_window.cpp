// The main window: layout state at start, embedding, entries and their screens (and the import
// they offer from an order screen), the quit flow, the option stores, and the splash bitmap.
#include "ShellFixture.h"
#include "kit/HostPanel.h"
#include "kit/StatusBar.h"
#include "orders/ReferenceDialogs.h"
#include "reference/RecordMaintenance.h"
#include "shell/ScreenOpeners.h"
#include "shell/SplashScreen.h"

#include <QAccessible>
#include <QDialog>
#include <QFrame>
#include <QLabel>

using orders::ReferenceTable;

class TestMainWindow : public QObject, public ShellFixture {
    Q_OBJECT

    struct Surfaces {
        bool header, buttons, users, tiles, status;
        bool operator==(const Surfaces&) const = default;
    };
    Surfaces surfaces() const {
        return {main->cxPageControl1->isVisible(), main->Panel1->isVisible(), main->Panel2->isVisible(),
                main->dxTileControl2->isVisible(), main->dxStatusBar1->isVisible()};
    }
    static constexpr Surfaces allShown{true, true, true, true, true};
    int optionRows(const QString& sql, const QVariantHash& params = {}) {
        return site->connect()->scalar(sql, params).toInt();
    }

private slots:
    void init() { setUpSite(); }
    void cleanup() {
        ScreenOpeners::clear();
        tearDownSite();
    }

    void startsWithTheLayoutValues() {
        startMainWindow();
        QVERIFY(main->windowTitle().startsWith("برنامج متابعة صيانة العتاد"));
        const QStringList texts{"Utilisateur ", "", "Version", "Direction des Travaux Publics",
                                "Dossier",      "", "Poste",   "SERVEUR"};
        QCOMPARE(main->dxStatusBar1->panelCount(), texts.size());
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(main->panelText(i), texts[i]);
        QCOMPARE(main->Label1->text(), QString("0"));
        for (const char* name : {"dxTileControl2Item4", "dxTileControl2Item9", "cxButton13", "cxButton60"})
            QVERIFY2(main->entry(name)->isEnabled(), name);
        for (const char* name :
             {"dxTileControl2Item12", "dxTileControl2Item1", "dxTileControl2Item6", "cxButton3", "cxButton1",
              "cxButton4", "cxButton2", "cxButton6", "cxButton5", "cxButton14", "BitBtn1"})
            QVERIFY2(!main->entry(name)->isEnabled(), name);
        QVERIFY(!main->Timer1->isActive());
    }

    void embeddedScreenHidesAndRestoresTheMenu() {
        startMainWindow();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QCOMPARE(surfaces(), allShown);
        for (bool dialog : {false, true}) {
            QPointer<QWidget> screen = dialog ? new QDialog : new QWidget;
            main->embed(screen);
            QCOMPARE(surfaces(), (Surfaces{false, false, false, false, true}));
            QVERIFY(screen->isVisible());
            QCOMPARE(main->LMDFormDisplay1->screen(), screen.data());
            if (dialog)
                static_cast<QDialog*>(screen.data())->reject();
            else
                screen->close();
            QTRY_COMPARE(surfaces(), allShown);
            QVERIFY(main->LMDFormDisplay1->isEmpty());
            QTRY_VERIFY(screen.isNull()); // a new opening makes a new instance
        }
    }

    void tilesAndButtonsOpenWhatIsRegistered() {
        startMainWindow();
        main->show();
        int opened = 0;
        ScreenOpeners::set("cxButton2", [&](QWidget* parent, TDataModule1& data) {
            QCOMPARE(parent, static_cast<QWidget*>(main.get()));
            QCOMPARE(&data, main->dataModule()); // screens work on the main window's data module
            ++opened;
        });
        ScreenOpeners::setEmbedded<QWidget>("dxTileControl2Item4");
        main->enableEntries({"cxButton2", "cxButton3"});
        QTest::mouseClick(static_cast<QPushButton*>(main->entry("cxButton2")), Qt::LeftButton);
        QTest::mouseClick(static_cast<QPushButton*>(main->entry("cxButton3")),
                          Qt::LeftButton); // none registered
        QCOMPARE(opened, 1);
        QCOMPARE(surfaces(), allShown);
        QTest::mouseClick(main->entry("dxTileControl2Item4"), Qt::LeftButton);
        QVERIFY(!main->LMDFormDisplay1->isEmpty());
        QVERIFY(!main->dxTileControl2->isVisible());
    }

    void administrationDialogsRunWithTheMenuHidden_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("users") << "BitBtn1";
        QTest::newRow("archive parameters") << "cxButton13";
    }
    void administrationDialogsRunWithTheMenuHidden() {
        QFETCH(QString, entry);
        startMainWindow();
        main->show();
        main->enableEntries({entry});
        Surfaces during{};
        ScreenOpeners::set(entry, [&](QWidget*, TDataModule1&) { during = surfaces(); });
        QTest::mouseClick(main->entry(entry), Qt::LeftButton);
        QCOMPARE(during, (Surfaces{false, true, false, false, true}));
        QCOMPARE(surfaces(), allShown);
    }

    // Assistive tools find the tiles as buttons by their captions and can press them.
    void tilesAreButtonsForAssistiveTools() {
        startMainWindow("CLIENT");
        main->show();
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(main->dxTileControl2);
        QVERIFY(menu);
        QHash<QString, QAccessibleInterface*> buttons;
        for (int i = 0; i < menu->childCount(); ++i)
            if (menu->child(i)->role() == QAccessible::Button)
                buttons.insert(menu->child(i)->text(QAccessible::Name), menu->child(i));
        QVERIFY(buttons.contains("ETAT DE REPARATION"));
        QVERIFY(buttons.value("ETAT DE REPARATION")->state().disabled == false);
        QVERIFY(buttons.value("FICHE DE SUIVI")->state().disabled); // no user logged in yet
        QAccessibleInterface* quit = buttons.value("QUITTER");
        QVERIFY(quit);
        QCOMPARE(quit->text(QAccessible::Description), QString("Quitter logiciel"));
        dialogs->clear();
        dialogs->answer(QMessageBox::No);
        quit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(dialogs->messages(), QStringList{"Voulez-vous quitter le programme"});
    }

    void quitFlow_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<int>("ends");
        QTest::addColumn<bool>("stillShown");
        QTest::newRow("No on the tile") << "CLIENT" << QList<int>{QMessageBox::No}
                                        << QStringList{"Voulez-vous quitter le programme"} << 0 << true;
        QTest::newRow("client, Cancel")
            << "CLIENT" << QList<int>{QMessageBox::Yes, QMessageBox::Cancel}
            << QStringList{"Voulez-vous quitter le programme", "Voulez-vous quitter le programme..."} << 0
            << true;
        QTest::newRow("client, OK ends at once")
            << "CLIENT" << QList<int>{QMessageBox::Yes, QMessageBox::Ok}
            << QStringList{"Voulez-vous quitter le programme", "Voulez-vous quitter le programme..."} << 1
            << true;
    }
    void quitFlow() {
        QFETCH(QString, role);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, questions);
        QFETCH(int, ends);
        QFETCH(bool, stillShown);
        startMainWindow(role);
        main->show();
        dialogs->clear();
        for (int answer : answers)
            dialogs->answer(QMessageBox::StandardButton(answer));
        QTest::mouseClick(main->entry("dxTileControl2Item9"), Qt::LeftButton);
        QCOMPARE(dialogs->messages(), questions);
        QCOMPARE(programEnds, ends);
        QCOMPARE(main->isVisible(), stillShown);
        QVERIFY(!QFileInfo::exists(QDir(site->path()).filePath("ARCHIVE_SERVICE")));
        const auto first = dialogs->shown().first();
        QCOMPARE(first.title, QString("LOGICIEL DE REPARATION"));
        QCOMPARE(first.buttons, QMessageBox::Yes | QMessageBox::No);
        if (dialogs->shown().size() > 1) {
            QCOMPARE(dialogs->shown().at(1).title, QString());
            QCOMPARE(dialogs->shown().at(1).buttons, QMessageBox::Ok | QMessageBox::Cancel);
        }
    }

    void closeQuestionDefaultsToCancel() {
        startMainWindow();
        main->show();
        dialogs->clear();
        main->close(); // unanswered: the default button
        QVERIFY(main->isVisible());
        QCOMPARE(programEnds, 0);
    }

    void globalOptionStore() {
        startWithFolder();
        QCOMPARE(main->ReadString("Archivage sur disk dur", "C:\\defaut"), QString()); // missing row
        main->writeString("Archivage sur disk dur", "/mnt/disque");
        QCOMPARE(main->ReadString("Archivage sur disk dur"), QString("/mnt/disque"));
        main->writeString("Archivage sur disk dur", "/mnt/autre");
        QCOMPARE(main->ReadString("Archivage sur disk dur"), QString("/mnt/autre"));
        QCOMPARE(optionRows("select count(*) from OPTION_STOCK where OPTI = 'Archivage sur disk dur' "
                            "and PARAM = '/mnt/autre'"),
                 1);
        QCOMPARE(optionRows("select count(*) from OPTION_STOCK"), 1);
        site->connect()->execute(
            "insert into OPTION_STOCK (OPTI, PARAM) values ('Archivage sur Falsh disk', null)");
        main->dataModule()->OPTION_TOURISM->refresh();
        QCOMPARE(main->ReadString("Archivage sur Falsh disk"), QString()); // null value
    }

    void perUserOptionStore() {
        startWithFolder();
        const QString karim = site->connect()
                                  ->scalar("select CLE_USER from UTILISATEUR where UTILISATEUR = 'KARIM'")
                                  .toString();
        const QString visitor =
            site->connect()
                ->scalar("select CLE_USER from UTILISATEUR where UTILISATEUR = 'VISITEUR'")
                .toString();
        QCOMPARE(main->ReadStringc(karim, "AUTORISER AJOUT", "False"), QString("True"));
        QCOMPARE(main->ReadStringc(visitor, "AUTORISER AJOUT", "True"), QString()); // missing row
        QCOMPARE(main->ReadStringc("abc", "AUTORISER AJOUT"), QString());
        main->writeStringc(visitor, "AUTORISER AJOUT", "True");
        QCOMPARE(main->ReadStringc(visitor, "AUTORISER AJOUT"), QString("True"));
        main->writeStringc(karim, "AUTORISER AJOUT", "False");
        QCOMPARE(main->ReadStringc(karim, "AUTORISER AJOUT"), QString("False"));
        QCOMPARE(optionRows("select count(*) from OPTION_LOCALS_UTILISATEUR where CLE_USER = :K "
                            "and OPTI = 'AUTORISER AJOUT' and PARAM = 'False'",
                            {{"K", karim.toInt()}}),
                 1);
        QCOMPARE(optionRows("select count(*) from OPTION_LOCALS_UTILISATEUR where CLE_USER = :K",
                            {{"K", visitor.toInt()}}),
                 1);
    }

    void splashBitmapIsPremultipliedAndTruncated_data() {
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<QRgb>("expected");
        QTest::newRow("half transparent") << qRgba(255, 128, 1, 128) << qRgba(128, 64, 0, 128);
        QTest::newRow("truncated, not rounded") << qRgba(200, 100, 3, 254) << qRgba(199, 99, 2, 254);
        QTest::newRow("opaque unchanged") << qRgba(12, 34, 56, 255) << qRgba(12, 34, 56, 255);
        QTest::newRow("transparent is black") << qRgba(255, 255, 255, 0) << qRgba(0, 0, 0, 0);
    }
    void splashBitmapIsPremultipliedAndTruncated() {
        QFETCH(QRgb, pixel);
        QFETCH(QRgb, expected);
        QImage png(1, 1, QImage::Format_ARGB32);
        png.setPixel(0, 0, pixel);
        const QImage bitmap = TSplash::premultiplied(png);
        QCOMPARE(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(reinterpret_cast<const QRgb*>(bitmap.constScanLine(0))[0], expected);
    }

    void splashPictureIsTheResource() {
        const QImage picture = TSplash::resourceImage();
        QCOMPARE(picture.size(), QSize(600, 400));
        QVERIFY(picture.hasAlphaChannel());
        TSplash splash(picture);
        splash.Show(true);
        QVERIFY(splash.form()->isVisible());
        QCOMPARE(splash.form()->size(), QSize(600, 400));
        QVERIFY(splash.form()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(splash.form()->windowFlags().testFlag(Qt::FramelessWindowHint));
        splash.Close();
        QVERIFY(!splash.form()->isVisible());
    }

    // "Importer…" on a reference screen reached from an order screen's "+" is offered only
    // to users whose rights open that screen from the main window.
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

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
