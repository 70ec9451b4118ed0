// The windows of what is due, driven by their object names over the sample folder: the plans
// window, the due list (filters, status in words and colours, print, Excel, the order screens
// it opens, a plan marked done by hand), the start-up notice of the main window, the vehicle
// screen's readings and deletion, and the upgrade of a folder made before these tables.
#include "PlanningFixture.h"
#include "core/SchemaSteps.h"
#include "core/SchemaVersion.h"
#include "core/UserOptionStore.h"
#include "kit/AmountBox.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/Grid.h"
#include "kit/GridModel.h"
#include "kit/HostPanel.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "orders/U_Bon_Suivi_Auto.h"
#include "orders/U_Choix_Operation_entretion.h"
#include "orders/U_Modifier_Bon.h"
#include "planning/DueNotice.h"
#include "planning/MeterBox.h"
#include "planning/PartChooser.h"
#include "planning/PlanningSettings.h"
#include "planning/StatusCell.h"
#include "planning/U_Entretien_Fait.h"
#include "planning/U_Entretiens_A_Prevoir.h"
#include "planning/U_Plans_Entretien.h"
#include "planning/U_Releves_Compteur.h"
#include "reference/U_vehicule.h"
#include "sheets/SheetReader.h"
#include "shell/AccessRights.h"
#include "shell/NC.h"
#include "shell/ScreenOpeners.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// The day the sample folder's expected statuses are worked out for; each due list window is given
// it through setToday instead of the clock.
const QDate sampleToday(2026, 12, 13);

// The field's values in the dataset's current order, after any filter it has.
QStringList column(const da::Dataset& set, const QString& field) {
    QStringList values;
    for (int row = 0; row < set.count(); ++row)
        values << set.value(row, field).toString();
    return values;
}

// First row for that vehicle and plan label, or −1 when the list has none, which callers either
// compare or pass on.
int rowOf(const da::Dataset& set, const QString& vehicle, const QString& plan) {
    for (int row = 0; row < set.count(); ++row)
        if (set.value(row, "NOM_VEHICULE").toString() == vehicle &&
            set.value(row, "LIBELLE_PLAN").toString() == plan)
            return row;
    return -1;
}

// The button is found by object name; child fails when it is not there.
void click(QWidget* window, const char* name) {
    QTest::mouseClick(child<QPushButton>(window, name), Qt::LeftButton);
}

} // namespace

class TestPlanningWindows : public QObject {
    Q_OBJECT

private slots:
    // Runs after each slot and empties the order screen hooks, whose lambdas in dueListOpensOrders
    // capture that slot's local variables by reference.
    void cleanup() { planning::setOrderScreens({}); }

    // Plans entered in the window: by kind with a part picked in the catalogue (its lines on
    // orders become completions at once), for one vehicle; refused without a label or an
    // interval; deleted with the completions marked by hand, after saying how many.
    void plansWindow() {
        // The sample folder holds 7 plans before any is added.
        PlanningFixture f(true);
        TF_Plans_Entretien window(f.connection());
        QAbstractItemModelTester tester(window.plans());
        QAbstractItemModelTester gridTester(window.grid()->model());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.plans()->count(), 7);

        // A new plan with nothing filled in is refused for its label, then with a label but no
        // interval; the count shows neither was saved.
        click(&window, "cxButtonNouveau");
        click(&window, "cxButtonValider");
        QVERIFY(f.dialogs->lastMessage().contains("libellé"));
        typeText(child<kit::TextBox>(&window, "EditLibelle"), QStringLiteral("Graissage"));
        click(&window, "cxButtonValider");
        QVERIFY(f.dialogs->lastMessage().contains("au moins un intervalle"));
        QCOMPARE(f.count("select count(*) from PLAN_ENTRETIEN"), 7);

        // Index 0 of the scope box is the kind scope, saved as TYPE below.
        child<QComboBox>(&window, "ComboPortee")->setCurrentIndex(0);
        child<kit::ChoiceBox>(&window, "ComboType")->setText(QStringLiteral("Le Camion"));
        typeText(child<QLineEdit>(&window, "EditKm"), QStringLiteral("5000"));
        typeText(child<QLineEdit>(&window, "EditJours"), QStringLiteral("90"));
        // The handler is armed before the click that opens the part chooser; Return on the
        // filtered grid picks the grease.
        whenModal<TF_Choix_Piece_Plan>([](TF_Choix_Piece_Plan* chooser) {
            chooser->grid()->setFilterText(QStringLiteral("graisse"));
            chooser->grid()->view()->setFocus();
            QTest::keyClick(chooser->grid()->view(), Qt::Key_Return);
        });
        click(&window, "cxButtonPiece");
        QCOMPARE(child<QLineEdit>(&window, "EditPiece")->text(), QStringLiteral("Graisse multi-usage EP2"));
        click(&window, "cxButtonValider");
        const QVariantHash saved =
            f.check->execute("select * from PLAN_ENTRETIEN where LIBELLE_PLAN = 'Graissage'");
        QCOMPARE(saved.value("PORTEE_PLAN").toString(), QStringLiteral("TYPE"));
        QCOMPARE(saved.value("TYPE_VEHICULE").toString(), QStringLiteral("Le Camion"));
        QCOMPARE(saved.value("INTERVALLE_KM").toInt(), 5000);
        QCOMPARE(saved.value("INTERVALLE_JOURS").toInt(), 90);
        QVERIFY(saved.value("INTERVALLE_HEURES").isNull());
        // Part 6 is the grease picked, and three past orders already carry it, so the plan starts
        // with three completions.
        QCOMPARE(saved.value("ID_PIECES").toInt(), 6);
        // The grease of orders 3, 5 and 8 is done already.
        QCOMPARE(f.count("select count(*) from ENTRETIEN_EFFECTUE where ID_PIECES = 6"), 3);
        QCOMPARE(window.plans()->field("LIBELLE_PLAN").toString(), QStringLiteral("Graissage"));

        click(&window, "cxButtonNouveau");
        typeText(child<kit::TextBox>(&window, "EditLibelle"), QStringLiteral("Pneus hiver"));
        // Index 2 is the vehicle scope, saved as VEHICULE with vehicle 1 and no part.
        child<QComboBox>(&window, "ComboPortee")->setCurrentIndex(2);
        child<kit::LookupCombo>(&window, "LookupVehicule")->setKeyValue(1);
        typeText(child<QLineEdit>(&window, "EditJours"), QStringLiteral("365"));
        click(&window, "cxButtonValider");
        QCOMPARE(
            f.count("select count(*) from PLAN_ENTRETIEN where PORTEE_PLAN = 'VEHICULE' and ID_VEHICULE = 1 "
                    "and ID_PIECES is null"),
            1);

        // The inspection of the Annexe Centrale has two completions marked by hand.
        window.plans()->locate("LIBELLE_PLAN", QStringLiteral("Contrôle technique"));
        // Scripted answers are queued before the click that asks for them.
        f.dialogs->answerInput(QStringLiteral("0"));
        f.dialogs->answer(QMessageBox::Yes);
        click(&window, "cxButtonSupprimer");
        // The confirmation gives the number of hand completions about to go; afterwards no
        // completion with a plan remains, so those two were the only ones.
        QVERIFY(f.dialogs->lastMessage().contains("2 entretiens marqués faits à la main"));
        QCOMPARE(f.count("select count(*) from PLAN_ENTRETIEN where LIBELLE_PLAN = 'Contrôle technique'"), 0);
        QCOMPARE(f.count("select count(*) from ENTRETIEN_EFFECTUE where ID_PLAN is not null"), 0);

        // The plausible daily distance is saved with its own button and read back through the
        // settings store.
        child<QLineEdit>(&window, "EditUsageKm")->setText(QStringLiteral("900"));
        click(&window, "cxButtonReglages");
        QCOMPARE(planning::PlanningSettings(*f.check).plausiblePerDay(planning::MeterUnit::Kilometres),
                 900.0);
    }

    // The due list of the sample folder: a row per vehicle and plan it follows, statuses worked
    // out, filters, the status written and coloured.
    void dueList() {
        // The 13 rows split 8 late, 2 soon and 3 up to date, as the summary label says.
        PlanningFixture f(true);
        TF_Entretiens_A_Prevoir window(f.connection());
        QAbstractItemModelTester tester(window.list());
        QAbstractItemModelTester gridTester(window.grid()->model());
        window.setToday(sampleToday);
        window.resize(1400, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        da::Dataset& list = *window.list();
        QCOMPARE(list.count(), 13);
        // Returns an empty string for a pair the list does not hold, so a missing row fails the
        // comparison instead of reading row −1.
        const auto status = [&](const QString& vehicle, const QString& plan) {
            const int row = rowOf(list, vehicle, plan);
            return row < 0 ? QString() : list.value(row, "ETAT").toString();
        };
        QCOMPARE(status("Renault Kangoo", "Vidange moteur"), QStringLiteral("en retard"));
        QCOMPARE(status("Camion benne 19 T", "Freinage"), QStringLiteral("bientôt"));
        QCOMPARE(status("Camion benne 19 T", "Contrôle technique"), QStringLiteral("bientôt"));
        QCOMPARE(status("Camion citerne à eau", "Vidange moteur"), QStringLiteral("à jour"));
        QCOMPARE(status("Renault Kangoo", "Contrôle technique"), QStringLiteral("à jour"));
        // The Hilux follows its own oil change, every 7,500 km from 47,800 at order 010/2025.
        const int hilux = rowOf(list, "Toyota Hilux double cabine", "Vidange moteur");
        // 47,800 + 7,500 gives 55,300, counted from the last order with the plan's part.
        QCOMPARE(list.value(hilux, "COMPTEUR_PROCHAIN").toDouble(), 55300.0);
        QCOMPARE(list.value(hilux, "BON_DERNIER").toString(), QStringLiteral("010/2025"));
        // The Peugeot's replaced meter: due at 2,315 on its new meter.
        QCOMPARE(list.value(rowOf(list, "Peugeot 301", "Vidange moteur"), "COMPTEUR_PROCHAIN").toDouble(),
                 2315.0);
        // Late rows come first, so the first 8 of 13 are all en retard.
        QCOMPARE(child<QLabel>(&window, "LabelResume")->text(),
                 QStringLiteral("8 en retard · 2 bientôt · 3 à jour"));
        // Late first.
        QCOMPARE(column(list, "ETAT").mid(0, 8), QStringList(8, QStringLiteral("en retard")));

        // The status cell is painted in its colour, with the status written in it.
        window.grid()->view()->viewport()->repaint();
        const QImage shot = window.grid()->view()->viewport()->grab().toImage();
        const QRect late = window.grid()->view()->visualRect(window.grid()->model()->index(0, 0));
        // Two pixels in from the left of column 0, inside the status cell's fill, for the first
        // (late) row and the last (up to date) row.
        QCOMPARE(QColor(shot.pixel(late.left() + 2, late.center().y())),
                 planning::StatusCell::colourOf("en retard"));
        const int lastRow = window.grid()->model()->rowCount() - 1;
        const QRect fine = window.grid()->view()->visualRect(window.grid()->model()->index(lastRow, 0));
        QCOMPARE(QColor(shot.pixel(fine.left() + 2, fine.center().y())),
                 planning::StatusCell::colourOf("à jour"));
        QCOMPARE(window.grid()->model()->index(lastRow, 0).data().toString(), QStringLiteral("à jour"));

        // Picking "bientôt" leaves the two soon rows; index 0 brings every status back.
        auto* statusBox = child<QComboBox>(&window, "ComboEtat");
        statusBox->setCurrentIndex(statusBox->findText(QStringLiteral("bientôt")));
        QCOMPARE(column(list, "ETAT"), QStringList(2, QStringLiteral("bientôt")));
        statusBox->setCurrentIndex(0);
        auto* subdivisions = child<QComboBox>(&window, "ComboAnnexe");
        // The subdivision filter cuts the list to 7; the kind filter then acts on top of it,
        // leaving two rows of the same loader.
        subdivisions->setCurrentIndex(subdivisions->findText(QStringLiteral("Annexe Centrale")));
        QCOMPARE(list.count(), 7);
        child<QComboBox>(&window, "ComboType")
            ->setCurrentIndex(child<QComboBox>(&window, "ComboType")->findText(QStringLiteral("L'Engin")));
        QCOMPARE(column(list, "NOM_VEHICULE"), QStringList(2, QStringLiteral("Chargeuse-pelleteuse 428F")));
    }

    // Printed through its template with the rows the grid shows, and exported like every grid.
    void dueListPrintedAndExported() {
        // The template database is added so the print has its starting templates.
        PlanningFixture f(true);
        f.site.addTemplateDatabase(); // with the starting templates in etat/
        // The report loads templates relative to the current directory; the scope guard restores
        // it whatever way the slot ends.
        const QString previousDir = QDir::currentPath();
        QDir::setCurrent(f.site.path());
        const auto restoreDir = qScopeGuard([&] { QDir::setCurrent(previousDir); });
        TF_Entretiens_A_Prevoir window(f.connection());
        window.setToday(sampleToday);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The column filter narrows the grid to 5 rows whose vehicle names start with "Camion".
        window.grid()->setColumnFilterText("NOM_VEHICULE", QStringLiteral("camion"));
        QCOMPARE(window.grid()->visibleRowCount(), 5);
        // prepareList fills the report; on failure the report's errors become the message.
        QVERIFY2(window.prepareList(), qPrintable(window.report().errors().join('\n')));
        QVERIFY(window.report().pageCount() >= 1);
        const da::Dataset* printed = nullptr;
        // The dataset the template prints from is found by its name, and it holds only the 5 rows
        // the grid shows.
        for (da::Dataset* set : window.findChildren<da::Dataset*>())
            if (set->name() == QLatin1String("ENTRETIENS1"))
                printed = set;
        QVERIFY(printed);
        QCOMPARE(printed->count(), 5);
        for (int row = 0; row < printed->count(); ++row)
            QVERIFY(printed->value(row, "NOM_VEHICULE").toString().startsWith("Camion"));

        QTemporaryDir out;
        const QString file = QDir(out.path()).filePath("entretiens.xlsx");
        // The save path is scripted before the export asks for it.
        f.dialogs->answerPath(file);
        click(&window, "cxButtonExporter");
        const sheets::ReadResult back = sheets::read(file);
        QVERIFY2(back.ok(), qPrintable(back.error));
        // One header row and 5 data rows; the header starts with "Etat" and vehicle names sit in
        // the third column.
        QCOMPARE(back.table.rowCount(), 6);
        QCOMPARE(back.table.cell(0, 0).toString(), QStringLiteral("Etat"));
        QStringList vehicles;
        for (int row = 1; row < back.table.rowCount(); ++row)
            vehicles << back.table.cell(row, 2).toString();
        QVERIFY2(vehicles.filter("Camion").size() == 5, qPrintable(vehicles.join(',')));
    }

    // "Dernier bon" and "Nouveau bon" hand the vehicle's last order, or the vehicle and the plan's
    // part, to the order screens; the last order needs the permission to modify orders.
    void dueListOpensOrders() {
        PlanningFixture f(true);
        QVariant modified;
        QVariant newVehicle;
        QVariant newPart;
        // Designated initialisers name the two hooks; each records what it is handed instead of
        // opening a screen.
        planning::setOrderScreens(
            {.modifyOrder = [&](da::Connection&, const QVariant& order, QWidget*) { modified = order; },
             .newOrder =
                 [&](da::Connection&, const QVariant& vehicle, const QVariant& part, QWidget*) {
                     newVehicle = vehicle;
                     newPart = part;
                 }});
        // SAMIA types orders but may not modify them.
        const int samia = f.count("select CLE_USER from UTILISATEUR where UTILISATEUR = 'SAMIA'");
        planning::setSessionProvider([samia] {
            return planning::SessionUser{samia, QStringLiteral("SAMIA")};
        });
        TF_Entretiens_A_Prevoir window(f.connection());
        window.setToday(sampleToday);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.list()->setCurrentRow(rowOf(*window.list(), "Toyota Hilux double cabine", "Vidange moteur"));
        // Without the modify option, "Dernier bon" stays disabled; writing the option and
        // refreshing enables it.
        QVERIFY(!child<QPushButton>(&window, "cxButtonDernierBon")->isEnabled());
        UserOptionStore(*f.check).write(QString::number(samia), UserOptionStore::allowModify, "True");
        window.refresh();
        QVERIFY(child<QPushButton>(&window, "cxButtonDernierBon")->isEnabled());
        click(&window, "cxButtonDernierBon");
        // 10 is the Hilux's last order with the plan's part; "Nouveau bon" hands over vehicle 2
        // and the plan's part 17.
        QCOMPARE(modified.toInt(), 10);
        click(&window, "cxButtonNouveauBon");
        QCOMPARE(newVehicle.toInt(), 2);
        QCOMPARE(newPart.toInt(), 17);
    }

    // Through the program's own openers: a new order for the vehicle, its header prefilled, its
    // picking window on the plan's part; the plan is then done.
    void newOrderFromTheDueList() {
        PlanningFixture f(true);
        // The program's real openers replace the hooks, so "Nouveau bon" opens the actual order
        // screen in a modal dialog.
        registerScreenOpeners();
        TF_Entretiens_A_Prevoir window(f.connection());
        window.setToday(sampleToday);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int kangoo = rowOf(*window.list(), "Renault Kangoo", "Vidange moteur");
        window.list()->setCurrentRow(kangoo);
        QVariant shownVehicle;
        QString pickedPart;
        bool headerEntry = false;
        // The handler skips any dialog that does not host the order screen.
        whenModal<QDialog>([&](QDialog* entry) {
            auto* screen = entry->findChild<TF_Bon_Suivi_Auto*>();
            if (!screen)
                return;
            headerEntry = screen->state() == TF_Bon_Suivi_Auto::State::HeaderEntry;
            shownVehicle = child<kit::LookupCombo>(screen, "E4")->keyValue();
            child<kit::DateBox>(screen, "E10")->setDate(sampleToday);
            // 85,100 is typed as the order's meter, and the picking window opened from the screen
            // gets its line validated with an amount.
            typeText(child<planning::MeterBox>(screen, "EditCompteur"), QStringLiteral("85100"));
            whenModal<TF_Choix_Operation_entretion>([&](TF_Choix_Operation_entretion* picking) {
                pickedPart = child<QLineEdit>(picking, "cxCurrencyEdit1")->text();
                child<kit::AmountBox>(picking, "E4")->setText(QStringLiteral("1500"));
                picking->validateLine();
                picking->close();
            });
            // The two clicks drive the order screen's own buttons; their effect is checked through
            // the due list afterwards.
            QTest::mouseClick(child<QPushButton>(screen, "B2"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(screen, "B7"), Qt::LeftButton);
        });
        click(&window, "cxButtonNouveauBon");
        QVERIFY(headerEntry);
        QCOMPARE(shownVehicle.toInt(), 1);
        // The picking window showed part 17, the plan's part, and the Kangoo's row is then up to
        // date with the order's date and meter.
        QCOMPARE(pickedPart, QStringLiteral("17"));
        const int row = rowOf(*window.list(), "Renault Kangoo", "Vidange moteur");
        QCOMPARE(window.list()->value(row, "ETAT").toString(), QStringLiteral("à jour"));
        QCOMPARE(window.list()->value(row, "COMPTEUR_DERNIER").toDouble(), 85100.0);
        QCOMPARE(window.list()->value(row, "DATE_DERNIER").toDate(), sampleToday);
    }

    // A plan done elsewhere, marked by hand with its meter: the plan counts from there, and the
    // meter is a reading of the vehicle.
    void markedDoneByHand() {
        PlanningFixture f(true);
        TF_Entretiens_A_Prevoir window(f.connection());
        window.setToday(sampleToday);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.list()->setCurrentRow(
            rowOf(*window.list(), "Chargeuse-pelleteuse 428F", "Contrôle technique"));
        QCOMPARE(window.list()->field("ETAT").toString(), QStringLiteral("en retard"));
        // The dialog's date is set relative to the real date, not sampleToday, and the same date
        // is expected back.
        whenModal<TF_Entretien_Fait>([](TF_Entretien_Fait* done) {
            done->dateBox()->setDate(QDate::currentDate().addDays(-2));
            typeText(done->meterBox(), QStringLiteral("4200"));
            QTest::mouseClick(child<QPushButton>(done, "cxButtonValider"), Qt::LeftButton);
        });
        click(&window, "cxButtonMarquerFait");
        const int row = rowOf(*window.list(), "Chargeuse-pelleteuse 428F", "Contrôle technique");
        QCOMPARE(window.list()->value(row, "DATE_DERNIER").toDate(), QDate::currentDate().addDays(-2));
        // The completion is stored for vehicle 5 and plan 5 under the user ADMIN, and the meter
        // also becomes a reading of the vehicle.
        QCOMPARE(f.count("select count(*) from ENTRETIEN_EFFECTUE where ID_VEHICULE = 5 and ID_PLAN = 5 "
                         "and COMPTEUR_EFFECTUE = 4200 and UTILISATEUR = 'ADMIN'"),
                 1);
        QCOMPARE(
            f.count("select count(*) from RELEVE_COMPTEUR where ID_VEHICULE = 5 and VALEUR_RELEVE = 4200"),
            1);
    }

    // The main window's notice for the users whose rights open the orders, opening the due
    // list; turned off in the due list, it is gone when the list closes.
    void startUpNotice() {
        PlanningFixture f(true);
        registerScreenOpeners();
        // Splash and login timer are off so the main window opens straight away.
        MainWindowOptions options;
        options.showSplash = false;
        options.armLoginTimer = false;
        TMenu_principale main(options);
        main.dataModule()->openDatabase(f.site.site().workingFolderPath(QStringLiteral("ATELIER.TRV")));
        main.setUser(QStringLiteral("SAMIA"), QStringLiteral("3"));
        main.show();
        // Without the order entry's right, neither the tile nor the notice.
        main.enableEntries(AccessRights::entriesFor("SAMIA", [](const QString&) { return QString(); }));
        QVERIFY(!main.entry(TMenu_principale::dueEntry())->isEnabled());
        QVERIFY(main.dueNotice()->isHidden());

        main.setUser(QStringLiteral("ADMIN"), QStringLiteral("1"));
        main.enableEntries(AccessRights::entriesFor("ADMIN", [](const QString&) { return QString(); }));
        // The expected text is computed from the same counts for the real date, since the main
        // window uses it.
        const QDate today = QDate::currentDate();
        const QString expected =
            planning::noticeText(planning::countDue(planning::DueList(f.connection()).compute(today), today));
        QVERIFY(main.dueNotice()->isVisible());
        QCOMPARE(main.dueNotice()->text(), expected);
        QVERIFY(expected.endsWith("à prévoir sous 30 jours"));

        // Clicking the notice opens the due list in the main window's display.
        QTest::mouseClick(main.dueNotice(), Qt::LeftButton);
        auto* due = qobject_cast<TF_Entretiens_A_Prevoir*>(main.LMDFormDisplay1->screen());
        QVERIFY(due);
        child<QCheckBox>(due, "CheckAvis")->setChecked(false);
        // Unticking the box stores, for user key 1 (ADMIN's), that the notice is not shown.
        QVERIFY(!planning::PlanningSettings(*f.check).noticeShown(1));
        QTest::mouseClick(child<QPushButton>(due, "cxButtonRetour"), Qt::LeftButton);
        // QTRY polls, since closing the screen and hiding the notice happen through the event
        // loop.
        QTRY_VERIFY(main.LMDFormDisplay1->isEmpty());
        QTRY_VERIFY(main.dueNotice()->isHidden());
        // Closed by hand because the data module belongs to the main window, not the fixture.
        main.dataModule()->connection().close();
    }

    // Every entry box of the new windows has its caption label as buddy (a screen reader names
    // it by that caption), and every button without a caption says what it does.
    void windowsAreAccessible_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("plans") << "TF_Plans_Entretien";
        QTest::newRow("readings") << "TF_Releves_Compteur";
        QTest::newRow("done by hand") << "TF_Entretien_Fait";
        QTest::newRow("due list") << "TF_Entretiens_A_Prevoir";
    }
    void windowsAreAccessible() {
        QFETCH(QString, window);
        PlanningFixture f(true);
        // Each window is built with the sample's first vehicle (and first plan) where it needs
        // one.
        std::unique_ptr<QWidget> shown;
        if (window == "TF_Plans_Entretien")
            shown = std::make_unique<TF_Plans_Entretien>(f.connection());
        else if (window == "TF_Releves_Compteur")
            shown = std::make_unique<TF_Releves_Compteur>(f.connection(), 1);
        else if (window == "TF_Entretien_Fait")
            shown = std::make_unique<TF_Entretien_Fait>(f.connection(), 1, 1);
        else
            shown = std::make_unique<TF_Entretiens_A_Prevoir>(f.connection());
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));

        // The widgets that some label names as buddy are the ones with a caption.
        QSet<const QWidget*> captioned;
        for (const QLabel* label : shown->findChildren<QLabel*>())
            if (label->buddy())
                captioned << label->buddy();
        // Editors inside a grid or a combo box are parts of that widget and are skipped.
        const auto insideGridOrBox = [&](const QWidget* widget) {
            for (const QWidget* up = widget->parentWidget(); up && up != shown.get(); up = up->parentWidget())
                if (qobject_cast<const kit::Grid*>(up) || qobject_cast<const QComboBox*>(up))
                    return true;
            return false;
        };
        QList<QWidget*> boxes;
        for (QLineEdit* box : shown->findChildren<QLineEdit*>())
            boxes << box;
        for (QComboBox* box : shown->findChildren<QComboBox*>())
            boxes << box;
        for (QWidget* box : std::as_const(boxes)) {
            // Hidden widgets are skipped; the failure message gives the box's name and accessible
            // name.
            if (!box->isVisibleTo(shown.get()) || insideGridOrBox(box))
                continue;
            QVERIFY2(captioned.contains(box), qPrintable(box->objectName() + " " + box->accessibleName()));
        }
        // A button with text is named by it; one without must carry an accessible name.
        for (const QAbstractButton* button : shown->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(shown.get()) && button->text().isEmpty() && !insideGridOrBox(button))
                QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
    }

    // The vehicle screen opens a vehicle's readings, and says what goes with a vehicle deleted.
    void vehicleScreen() {
        PlanningFixture f(true);
        TF_vehicule screen(f.connection());
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Vehicle 2 is the Toyota Hilux, whose readings window should show its name.
        screen.list()->locate("ID_VEHICULE", 2);
        QString readingsOf;
        whenModal<TF_Releves_Compteur>([&](TF_Releves_Compteur* readings) {
            readingsOf = child<QLabel>(readings, "LabelVehicule")->text();
            readings->close();
        });
        QTest::mouseClick(child<QPushButton>(&screen, "cxButtonReleves"), Qt::LeftButton);
        QVERIFY2(readingsOf.startsWith("Toyota Hilux double cabine"), qPrintable(readingsOf));

        // Scripted answers are queued before deletion asks; the message names the 4 readings and 1
        // plan that go with it.
        f.dialogs->answerInput(QStringLiteral("0"));
        f.dialogs->answer(QMessageBox::Yes);
        QTest::mouseClick(child<QPushButton>(&screen, "cxButtonSupprimer"), Qt::LeftButton);
        QVERIFY2(f.dialogs->lastMessage().contains(
                     "Ce véhicule a 4 relevés de compteur et 1 plan d'entretien à lui"),
                 qPrintable(f.dialogs->lastMessage()));
        // The vehicle, its readings and its own plan are gone, while its one order stays.
        QCOMPARE(f.count("select count(*) from VEHICULE where ID_VEHICULE = 2"), 0);
        QCOMPARE(f.count("select count(*) from RELEVE_COMPTEUR where ID_VEHICULE = 2"), 0);
        QCOMPARE(f.count("select count(*) from PLAN_ENTRETIEN where ID_VEHICULE = 2"), 0);
        // Its orders stay, as the deletion of a vehicle always left them.
        QCOMPARE(f.count("select count(*) from REPARATION where ID_VEHICULE = 2"), 1);
    }

    // A folder of the version before these tables: opened, upgraded with nothing lost, and the
    // plans then take the lines of its old orders; opened again, nothing more is done.
    void folderOfThePreviousVersion() {
        TestSite site;
        // Scripted dialogs are installed so the upgrade can run without a real dialog.
        ScriptedDialogs::install();
        QDir::setCurrent(site.path());
        const QString path = site.addVersion0Folder(QStringLiteral("ANCIEN.TRV"));
        // Counted on a separate connection before the program opens the folder, so the upgrade can
        // be compared against it.
        const int orders =
            site.connect(QStringLiteral("ANCIEN.TRV"))->scalar("select count(*) from REPARATION").toInt();
        {
            TDataModule1 data;
            data.openDatabase(path);
            // Opening the folder brings its schema to the latest bundled step, keeps every order
            // and adds no reading.
            QCOMPARE(SchemaVersion::read(data.connection()), SchemaSteps::bundled().latest());
            QCOMPARE(data.connection().scalar("select count(*) from REPARATION").toInt(), orders);
            QCOMPARE(data.connection().scalar("select count(*) from RELEVE_COMPTEUR").toInt(), 0);
            planning::Plan plan;
            plan.label = QStringLiteral("Vidange");
            plan.kind = QStringLiteral("Le Vehicule");
            plan.kilometres = 10000;
            plan.days = 365;
            plan.part = 1;
            // A plan on part 1 takes completions from the old order lines, and the due list then
            // has rows.
            planning::Plans(data.connection()).add(plan);
            QVERIFY(data.connection().scalar("select count(*) from ENTRETIEN_EFFECTUE").toInt() > 0);
            QVERIFY(!planning::DueList(data.connection()).compute(QDate::currentDate()).isEmpty());
            data.connection().close();
        }
        // One backup file is written in ARCHIVE_SERVICE by the upgrade.
        const QStringList backups = QDir(QDir(site.path()).filePath("ARCHIVE_SERVICE")).entryList({"*.fbk"});
        QCOMPARE(backups.size(), 1);
        {
            TDataModule1 data;
            data.openDatabase(path);
            // The plan added before is still there after reopening.
            QCOMPARE(data.connection().scalar("select count(*) from PLAN_ENTRETIEN").toInt(), 1);
            data.connection().close();
        }
        // The backup list is unchanged, so the second opening did no upgrade.
        QCOMPARE(QDir(QDir(site.path()).filePath("ARCHIVE_SERVICE")).entryList({"*.fbk"}), backups);
        // Moves the current directory off the site's folder before the TestSite goes out of scope.
        QDir::setCurrent(QDir::tempPath());
    }
};

QTEST_MAIN(TestPlanningWindows)
#include "tst_planning_windows.moc"
