// The repair order entry screen: its states, the header save with its checks and the values
// it writes, the subdivision cascade, the Enter chain, the lines with their totals.
#include "OrderFixture.h"
#include "kit/AmountBox.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/LookupCombo.h"
#include "kit/NumberFormat.h"
#include "kit/TextBox.h"
#include "orders/U_Bon_Suivi_Auto.h"
#include "orders/U_Choix_Operation_entretion.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

using State = TF_Bon_Suivi_Auto::State;

// Each test slot gets a new fixture and a new, shown, active screen from init, and cleanup
// destroys both, so no state carries from one test or data row to the next.
class TestOrderEntry : public QObject {
    Q_OBJECT

    std::unique_ptr<OrderFixture> f;
    // Built on f's connection in init, so cleanup resets it before f.
    std::unique_ptr<TF_Bon_Suivi_Auto> screen;

    // Looks a child widget of the screen up by object name and casts it to T; QWidget is the
    // default when only visibility, focus or enabled state is checked.
    template <typename T = QWidget> T* box(const QString& name) const { return child<T>(screen.get(), name); }
    kit::LookupCombo* lookup(const QString& name) const { return box<kit::LookupCombo>(name); }
    QPushButton* button(const QString& name) const { return box<QPushButton>(name); }
    // A failing QVERIFY here only returns from this helper: QTest records the failure, but the
    // calling test goes on.
    void choose(const QString& name, int key) const { QVERIFY(lookup(name)->setKeyValue(key)); }
    // Reads one column of the current order's row; the column name is spliced into the SQL, so
    // only constant names from the tests are passed, while the order id is a bound parameter.
    QVariant stored(const QString& column) const {
        return f->check->scalar(QString("select %1 from REPARATION where ID_REPARATION = :ID").arg(column),
                                {{"ID", screen->currentOrderId()}});
    }
    // Row count of the whole table, taken before and after a save to prove that a refused save
    // inserted nothing.
    int orders() const { return f->count("select count(*) from REPARATION"); }
    // Names come out in the fixed order B1, B2, B5, B7, so QCOMPARE against a literal list checks
    // both which commands show and their order.
    QStringList visibleCommands() const {
        QStringList names;
        for (const char* name : {"B1", "B2", "B5", "B7"})
            if (button(name)->isVisible())
                names << name;
        return names;
    }
    // A header with a subdivision, vehicle and driver chosen, type interne with its workshop.
    void fillHeader() const {
        // Starts from newOrder so that the header boxes take input.
        screen->newOrder();
        box<kit::TextBox>("E1")->setText("0142/2024");
        // E3 must be chosen first: until then E4 and E5 hold no rows. With key 1, E4 lists
        // vehicles 1, 3, 5 and E5 lists drivers 1, 2, so the 3 and 2 chosen next are both on
        // offer.
        choose("E3", 1);
        choose("E4", 3);
        choose("E5", 2);
        // Set as text, without typing; providerColumnsFollowTheType types the value to test the
        // per-keystroke reaction.
        box<kit::ChoiceBox>("E20")->setText("interne");
        choose("E21", 1);
    }
    // Drives the picking window without showing it, on the screen's line target; the rate is given
    // as the text of its number, and the helper fails when validateLine refuses the line.
    void addLine(const QString& label, const QString& price, const QString& quantity, int rate = 0) {
        TF_Choix_Operation_entretion picking(f->connection(), screen->lineTarget());
        picking.searchBox()->setText(label);
        picking.rate()->setCurrentText(QString::number(rate));
        picking.unitPrice()->setText(price);
        picking.quantity()->setText(quantity);
        QVERIFY(picking.validateLine());
    }

private slots:
    // The window must be active, because several tests compare QApplication::focusWidget and send
    // key clicks to it.
    void init() {
        f = std::make_unique<OrderFixture>();
        screen = std::make_unique<TF_Bon_Suivi_Auto>(f->connection());
        screen->resize(1280, 720);
        screen->show();
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
    }
    // Reset order matters: the screen goes before the fixture whose connection it uses.
    void cleanup() {
        screen.reset();
        f.reset();
    }

    // Walks the full cycle Waiting → HeaderEntry → LineEntry → Waiting; expect checks the state,
    // the visible commands, whether the header group takes input and whether both line buttons are
    // enabled.
    void threeStatesAndTheirButtons() {
        const auto expect = [this](State state, const QStringList& commands, bool header, bool lineButtons) {
            QCOMPARE(screen->state(), state);
            QCOMPARE(visibleCommands(), commands);
            QCOMPARE(box("cxGroupBox1")->isEnabled(), header);
            QCOMPARE(button("cxButton2")->isEnabled(), lineButtons);
            QCOMPARE(button("cxButton4")->isEnabled(), lineButtons);
        };
        // With no type chosen yet, neither P1 nor P2 shows.
        expect(State::Waiting, {"B1", "B7"}, false, false);
        QVERIFY(box("P1")->isHidden() && box("P2")->isHidden());
        QTest::mouseClick(button("B1"), Qt::LeftButton);
        expect(State::HeaderEntry, {"B2", "B7"}, true, false);
        // B1 puts the cursor in E1, the first box of the Enter chain.
        QCOMPARE(QApplication::focusWidget(), box("E1"));
        fillHeader();
        QVERIFY(screen->writeHeader());
        expect(State::LineEntry, {"B5", "B7"}, false, true);
        // B5 ends the line entry and brings back the starting commands.
        QTest::mouseClick(button("B5"), Qt::LeftButton);
        expect(State::Waiting, {"B1", "B7"}, false, false);
    }

    // B2 writes the header, then opens the picking window modally.
    void validerWritesTheHeaderAndOpensThePicking() {
        fillHeader();
        QString picking;
        QVariant orderSeen;
        // The handler is set up before the click, because the click only returns once the modal
        // window is closed.
        whenModal<TF_Choix_Operation_entretion>([&](TF_Choix_Operation_entretion* window) {
            picking = window->objectName();
            // Read while the picking is open, it proves the header row is written before the
            // window appears.
            orderSeen = screen->currentOrderId();
            window->close();
        });
        QTest::mouseClick(button("B2"), Qt::LeftButton);
        QCOMPARE(picking, QString("TF_Choix_Operation_entretion"));
        // The highest id is the row this click inserted, since the fixture starts afresh for each
        // test.
        const int newest = f->check->scalar("select max(ID_REPARATION) from REPARATION").toInt();
        QCOMPARE(orderSeen.toInt(), newest);
        QCOMPARE(screen->state(), State::LineEntry);
    }

    // Every parameter the header save gives, read back from the row.
    void headerValuesAreStored() {
        // Every optional box is filled so that each column the header save writes can be checked
        // against a known value.
        fillHeader();
        box<kit::TextBox>("E7")->setText("BC-77");
        box<kit::DateBox>("E8")->setDate(QDate(2024, 3, 4));
        box<kit::DateBox>("E10")->setDate(QDate(2024, 3, 9));
        box<kit::TextBox>("E11")->setText("Vidange");
        box<kit::TextBox>("E15")->setText("F-12");
        box<kit::DateBox>("E16")->setDate(QDate(2024, 3, 20));
        box<kit::ChoiceBox>("E12")->setText("à terme");
        box<kit::DateBox>("E13")->setDate(QDate(2024, 4, 30));
        box<kit::TextBox>("E14")->setText("Chèque 5512");
        QVERIFY(screen->writeHeader());
        // Names, plate, vehicle type and series come from the chosen entries and are copied into
        // the order row next to their keys; the amount is 0 while the order has no line.
        const QList<QPair<QString, QVariant>> expected = {
            {"NUM_REPARATION", "0142/2024"},
            {"ID_SUBDIVISION", 1},
            {"LEB_SUBDIVISION", "Annexe Centrale"},
            {"ID_VEHICULE", 3},
            {"NOM_VEHICULE", "Camion benne 19 T"},
            {"IMATRTICULE_VEHICULE", "00891-312-19"},
            {"TYPE_VEHICULE", "Le Camion"},
            {"MAT_SERIE", "Immatricule"},
            {"ID_CHAUFFEUR", 2},
            {"NOM_CHAUFFEUR", "Rachid HAMIDI"},
            {"NUM_BON_COMMANDE", "BC-77"},
            {"DATE_BON_COMMANDE", QDate(2024, 3, 4)},
            {"DATE_ACHEVEMENT", QDate(2024, 3, 9)},
            {"OBSERVATION_REPARATION", "Vidange"},
            {"NUM_FACTURE", "F-12"},
            {"DATE_FACTURE", QDate(2024, 3, 20)},
            {"MODE_PAIMENT", "à terme"},
            {"DATE_PAIMENT", QDate(2024, 4, 30)},
            {"NUM_CHEQUE", "Chèque 5512"},
            {"MONTANT_REPARATION", 0.0},
        };
        // stored is called a second time only to put the actual value in the failure message.
        for (const auto& [column, value] : expected)
            QVERIFY2(stored(column) == value, qPrintable(column + ": " + stored(column).toString()));
        // A fresh header save leaves these four columns null.
        for (const char* column : {"TYPE_REPARATION", "INTERNE", "EXTERNE", "LETTRE_FACTURE"})
            QVERIFY2(stored(column).isNull(), column);
    }

    // The provider and workshop keys expected are the 3 and 2 the test chooses in E6 and E21, or 0
    // for the side the type leaves out.
    void providerColumnsFollowTheType_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("workshopShown");
        QTest::addColumn<bool>("providerShown");
        QTest::addColumn<int>("provider");
        QTest::addColumn<QString>("providerName");
        QTest::addColumn<int>("workshop");
        QTest::addColumn<QString>("workshopName");
        QTest::newRow("interne") << "interne" << true << false << 0 << "" << 2 << "Atelier Mécanique Est";
        QTest::newRow("externe") << "externe" << false << true << 3 << "Ets Benaïssa Hydraulique" << 0 << "";
        QTest::newRow("both") << "interne et externe" << true << true << 3 << "Ets Benaïssa Hydraulique" << 2
                              << "Atelier Mécanique Est";
        // Typed "Interne" with a capital shows neither panel and writes neither side, so the type
        // must match its choices letter for letter.
        QTest::newRow("typed text") << "Interne" << false << false << 0 << "" << 0 << "";
    }
    // The type is typed key by key into the focused box, so the panels follow the text as it is
    // typed.
    void providerColumnsFollowTheType() {
        QFETCH(QString, type);
        QFETCH(bool, workshopShown);
        QFETCH(bool, providerShown);
        QFETCH(int, provider);
        QFETCH(QString, providerName);
        QFETCH(int, workshop);
        QFETCH(QString, workshopName);
        screen->newOrder();
        auto* typeBox = box<kit::ChoiceBox>("E20");
        typeBox->setFocus();
        typeText(typeBox, type);
        QCOMPARE(box("P1")->isVisible(), workshopShown);
        QCOMPARE(box("P2")->isVisible(), providerShown);
        // Both lists stand on a row, shown or not: only the sides of the type are written.
        choose("E6", 3);
        choose("E21", 2);
        QVERIFY(screen->writeHeader());
        // INT_EXT holds the text exactly as typed, even when it matches no choice.
        QCOMPARE(stored("INT_EXT").toString(), type);
        // toInt gives 0 for null as well, so the ID checks accept either; the isNull checks on the
        // names require an empty text, not null.
        QCOMPARE(stored("ID_ENTRETIEN").toInt(), provider);
        QCOMPARE(stored("NOM_ENTRETIEN").toString(), providerName);
        QVERIFY(!stored("NOM_ENTRETIEN").isNull());
        QCOMPARE(stored("ID_ENTRETIEN_INTERNE").toInt(), workshop);
        QCOMPARE(stored("NOM_ENTRETIEN_INTERNE").toString(), workshopName);
        QVERIFY(!stored("NOM_ENTRETIEN_INTERNE").isNull());
    }

    // Each row leaves one side empty; when both sides are empty, only the externe message shows,
    // so the checks stop at the first failure.
    void checksStopTheSave_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("provider");
        QTest::addColumn<int>("workshop");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("externe, no provider") << "externe" << 0 << 1 << "Sélectionnez l'Entretien externe"
                                              << "E6";
        QTest::newRow("interne, no workshop") << "interne" << 1 << 0 << "Sélectionnez l'Entretien interne"
                                              << "E21";
        QTest::newRow("both, provider only")
            << "interne et externe" << 1 << 0 << "Sélectionnez l'Entretien interne"
            << "E21";
        QTest::newRow("both, none") << "interne et externe" << 0 << 0 << "Sélectionnez l'Entretien externe"
                                    << "E6";
    }
    // A refused check must leave one message, the cursor in the box to fill, no new row and the
    // screen still in HeaderEntry.
    void checksStopTheSave() {
        QFETCH(QString, type);
        QFETCH(int, provider);
        QFETCH(int, workshop);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        const int before = orders();
        screen->newOrder();
        box<kit::ChoiceBox>("E20")->setText(type);
        // A key of 0 in the data means the list is left empty.
        if (provider)
            choose("E6", provider);
        if (workshop)
            choose("E21", workshop);
        QTest::mouseClick(button("B2"), Qt::LeftButton);
        QCOMPARE(f->dialogs->messages(), QStringList{message});
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QCOMPARE(orders(), before);
        QCOMPARE(screen->state(), State::HeaderEntry);
    }

    // Cleared dates are stored as null; E10 gets 31 February, which is no date, and the stored
    // completion date is then today.
    void emptyDatesAreNullAndAnUnreadableMaintenanceDateIsToday() {
        fillHeader();
        box<kit::DateBox>("E8")->clear();
        box<kit::DateBox>("E16")->clear();
        box<kit::DateBox>("E13")->clear();
        box<kit::DateBox>("E10")->setText("31/02/2024");
        QVERIFY(screen->writeHeader());
        QVERIFY(stored("DATE_BON_COMMANDE").isNull());
        QVERIFY(stored("DATE_FACTURE").isNull());
        QVERIFY(stored("DATE_PAIMENT").isNull());
        QCOMPARE(stored("DATE_ACHEVEMENT").toDate(), QDate::currentDate());
    }

    // After newMaintenance and B1, the invoice and payment boxes keep the earlier order's values,
    // while the other boxes are emptied and E8 and E10 go back to today.
    void invoiceAndPaymentAreKeptThroughNouveau() {
        fillHeader();
        box<kit::TextBox>("E15")->setText("F-900");
        box<kit::DateBox>("E16")->setDate(QDate(2024, 5, 2));
        box<kit::ChoiceBox>("E12")->setText("Virement");
        box<kit::DateBox>("E13")->setDate(QDate(2024, 6, 1));
        box<kit::TextBox>("E14")->setText("Virement BNA");
        box<kit::TextBox>("E7")->setText("BC-1");
        box<kit::TextBox>("E11")->setText("Première");
        QVERIFY(screen->writeHeader());
        const QVariant first = screen->currentOrderId();
        // Called between two orders, before B1 opens the next one.
        screen->newMaintenance();
        QTest::mouseClick(button("B1"), Qt::LeftButton);
        QCOMPARE(box<kit::TextBox>("E15")->text(), QString("F-900"));
        QCOMPARE(box<kit::DateBox>("E16")->date(), QDate(2024, 5, 2));
        QCOMPARE(box<kit::ChoiceBox>("E12")->text(), QString("Virement"));
        QCOMPARE(box<kit::DateBox>("E13")->date(), QDate(2024, 6, 1));
        QCOMPARE(box<kit::TextBox>("E14")->text(), QString("Virement BNA"));
        for (const char* cleared : {"E1", "E7", "E11"})
            QVERIFY2(box<kit::TextBox>(cleared)->text().isEmpty(), cleared);
        for (const char* cleared : {"E3", "E4", "E5", "E6", "E21"})
            QVERIFY2(lookup(cleared)->isEmpty(), cleared);
        QVERIFY(box<kit::ChoiceBox>("E20")->text().isEmpty());
        QCOMPARE(box<kit::DateBox>("E8")->date(), QDate::currentDate());
        QCOMPARE(box<kit::DateBox>("E10")->date(), QDate::currentDate());
        // The second save inserts a new row, so the kept invoice and payment values are written a
        // second time under another id.
        QVERIFY(screen->writeHeader());
        QVERIFY(screen->currentOrderId() != first);
        QCOMPARE(stored("NUM_FACTURE").toString(), QString("F-900"));
        QCOMPARE(stored("NUM_CHEQUE").toString(), QString("Virement BNA"));
        QCOMPARE(stored("DATE_PAIMENT").toDate(), QDate(2024, 6, 1));
        // Nothing chosen is stored as nothing, never as the previous order's choice.
        QVERIFY(stored("ID_SUBDIVISION").isNull());
        QVERIFY(stored("ID_VEHICULE").isNull());
    }

    // keys reads one field from every row of a lookup's dataset, in dataset order.
    void subdivisionRestrictsVehiclesAndDrivers() {
        screen->newOrder();
        auto keys = [this](const QString& name, const QString& field) {
            QList<int> found;
            da::Dataset* list = lookup(name)->dataset();
            for (int row = 0; row < list->count(); ++row)
                found << list->value(row, field).toInt();
            return found;
        };
        QCOMPARE(lookup("E4")->count(), 0);
        QCOMPARE(lookup("E5")->count(), 0);
        choose("E3", 1);
        QCOMPARE(keys("E4", "ID_VEHICULE"), (QList<int>{1, 3, 5}));
        QCOMPARE(keys("E5", "ID_CHAUFFEUR"), (QList<int>{1, 2}));
        // Choosing key 2 replaces both lists rather than adding to them: vehicles 2, 7 and drivers
        // 3, 6.
        choose("E3", 2);
        QCOMPARE(keys("E4", "ID_VEHICULE"), (QList<int>{2, 7}));
        QCOMPARE(keys("E5", "ID_CHAUFFEUR"), (QList<int>{3, 6}));
    }

    // Columns are walked in visual order and mapped to logical indexes, so the names come out in
    // the order the user sees; hidden columns are skipped and each logical index names a dataset
    // field.
    void vehicleDropDownHasThreeHeadedColumns() {
        screen->newOrder();
        choose("E3", 1);
        auto* view = qobject_cast<QTableView*>(lookup("E4")->view());
        QVERIFY(view);
        QStringList headers;
        for (int visual = 0; visual < view->model()->columnCount(); ++visual) {
            const int logical = view->horizontalHeader()->logicalIndex(visual);
            if (!view->isColumnHidden(logical))
                headers << lookup("E4")->dataset()->fieldNames().at(logical);
        }
        QCOMPARE(headers, (QStringList{"NOM_VEHICULE", "IMATRTICULE_VEHICULE", "MARQUE_VEHICULE"}));
        // The drop-down is at least 500 pixels wide so that its three columns fit.
        QVERIFY(view->minimumWidth() >= 500);
    }

    // Only the step out of E5 depends on the type: none goes to E7, interne to E21, externe and
    // both to E6.
    void enterMovesAlongTheChain_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("afterDriver");
        QTest::newRow("no type") << ""
                                 << "E7";
        QTest::newRow("interne") << "interne"
                                 << "E21";
        QTest::newRow("externe") << "externe"
                                 << "E6";
        QTest::newRow("both") << "interne et externe"
                              << "E6";
    }
    void enterMovesAlongTheChain() {
        QFETCH(QString, type);
        QFETCH(QString, afterDriver);
        screen->newOrder();
        box<kit::ChoiceBox>("E20")->setText(type);
        const auto step = [](const char* from, const char* to) {
            return std::pair{QString(from), QString(to)};
        };
        // Each pair is tried on its own, with focus set on its source first, so one broken step
        // does not shift the steps after it.
        const QList<std::pair<QString, QString>> chain = {
            step("E1", "E3"),   step("E3", "E4"),   step("E4", "E5"),   {"E5", afterDriver},
            step("E7", "E8"),   step("E10", "E11"), step("E11", "E15"), step("E15", "E16"),
            step("E12", "E13"), step("E13", "E14")};
        for (const auto& [from, to] : chain) {
            box(from)->setFocus();
            QTest::keyClick(box(from), Qt::Key_Return);
            // On failure the message names the source and whatever holds the focus, or "nothing"
            // when no widget does.
            QVERIFY2(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == to,
                     qPrintable(from + " → " +
                                (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                             : QString("nothing"))));
        }
    }

    // Enter in E14 does what B2 does: the header is written, the picking opens and the screen
    // moves to LineEntry.
    void enterInTheLowerObservationRunsValider() {
        fillHeader();
        bool picked = false;
        whenModal<TF_Choix_Operation_entretion>([&](TF_Choix_Operation_entretion* window) {
            picked = true;
            window->close();
        });
        box("E14")->setFocus();
        QTest::keyClick(box("E14"), Qt::Key_Return);
        QVERIFY(picked);
        QCOMPARE(screen->state(), State::LineEntry);
        QCOMPARE(stored("NUM_REPARATION").toString(), QString("0142/2024"));
    }

    // Each box's limit is the length of its column: 20 for the numbers, 200 and 30 for the two
    // observations.
    void textBoxesHoldNoMoreThanTheirColumns_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("length");
        QTest::newRow("N°") << "E1" << 20;
        QTest::newRow("Num Commande") << "E7" << 20;
        QTest::newRow("Observation") << "E11" << 200;
        QTest::newRow("N° Facture") << "E15" << 20;
        QTest::newRow("lower Observation") << "E14" << 30;
    }
    void textBoxesHoldNoMoreThanTheirColumns() {
        QFETCH(QString, name);
        QFETCH(int, length);
        fillHeader();
        auto* edit = box<kit::TextBox>(name);
        edit->setFocus();
        // Five characters too many of a non-ASCII letter are typed, so the limit counts characters
        // and is applied while typing; é is a single UTF-16 unit in QString.
        typeText(edit, QString(length + 5, QChar(u'é')));
        QCOMPARE(edit->text().size(), length);
        // A box filled to its limit still saves without any message.
        QVERIFY(screen->writeHeader());
        QVERIFY(f->dialogs->messages().isEmpty());
    }

    void aRefusedHeaderLeavesTheEntryAsItWas() {
        // With this trigger every insert into REPARATION raises the exception, whose text then
        // reaches the message.
        f->check->execute("CREATE EXCEPTION BON_REFUSE 'Bon refusé'");
        f->check->execute(
            "CREATE TRIGGER REFUSE_BON FOR REPARATION BEFORE INSERT AS BEGIN EXCEPTION BON_REFUSE; END");
        const int before = orders();
        fillHeader();
        QTest::mouseClick(button("B2"), Qt::LeftButton);
        // The refusal shows one message; the screen keeps the typed header, B2 stays usable, no
        // row exists and no order id is kept.
        QCOMPARE(f->dialogs->messages().size(), 1);
        QVERIFY(f->dialogs->lastMessage().contains("Bon refusé"));
        QCOMPARE(screen->state(), State::HeaderEntry);
        QVERIFY(button("B2")->isVisible() && button("B2")->isEnabled());
        QCOMPARE(box<kit::TextBox>("E1")->text(), QString("0142/2024"));
        QCOMPARE(orders(), before);
        QVERIFY(screen->currentOrderId().isNull());
    }

    // The screen shows the sum of the lines; the order's stored amount stays as saved.
    void linesTotalsAndRemoval() {
        QAbstractItemModelTester tester(screen->lines());
        fillHeader();
        QVERIFY(screen->writeHeader());
        auto* total = box<kit::AmountBox>("E9");
        auto* grid = box<kit::Grid>("cxGrid1");
        // With no line, the delete button asks nothing and does nothing.
        QTest::mouseClick(button("cxButton4"), Qt::LeftButton);
        QVERIFY(f->dialogs->messages().isEmpty()); // no line: nothing asked, nothing done
        // Each added line comes in alone, as one inserted row: the lines already shown are not
        // read again.
        QSignalSpy addResets(screen->lines(), &QAbstractItemModel::modelReset);
        QSignalSpy inserted(screen->lines(), &QAbstractItemModel::rowsInserted);
        // 850 × 2 at rate 0 makes 1700 both before and after tax.
        addLine("Filtre à huile", "850", "2");
        QCOMPARE(screen->lines()->count(), 1);
        QCOMPARE(grid->summaryText("LIB_PIECES"), QString("1"));
        QCOMPARE(total->amount(), 1700.0);
        // 1000.25 × 1 at rate 19 gives 1190.2975 with tax.
        addLine("Main d'oeuvre", "1000.25", "1", 19);
        QCOMPARE(addResets.count(), 0);
        QCOMPARE(inserted.count(), 2);
        // The arguments of rowsInserted are parent, first and last, so 1 as the second one means
        // the new line is appended after the first.
        QCOMPARE(inserted.at(1).at(1).toInt(), 1);
        QCOMPARE(screen->lines()->count(), 2);
        // The current row moves to the line just added.
        QCOMPARE(screen->lines()->currentRow(), 1);
        QCOMPARE(screen->lines()->text("LIB_PIECES"), QString("Main d'oeuvre"));
        // The second line's 1 190,2975 counts as it is shown, 1 190,30: the total adds the lines to
        // the cent.
        const double withTax = 1700 + 1190.30;
        QCOMPARE(total->amount(), withTax);
        QCOMPARE(grid->summaryText("LIB_PIECES"), QString("2"));
        // Before tax the lines add up to 1700 + 1000.25 = 2700.25.
        QCOMPARE(grid->summaryText("MONTANT_HT_PIECES"), kit::formatNumber(2700.25, "0.00"));
        QCOMPARE(grid->summaryText("MONTANT_TTC_PIECES"), kit::formatNumber(withTax, "0.00"));
        // Adding lines changes the total on screen only; the order row keeps the amount its header
        // save wrote.
        QCOMPARE(stored("MONTANT_REPARATION").toDouble(), 0.0);
        QStringList shown;
        // Captions of the columns not hidden, in model order.
        for (int column = 0; column < grid->columns().size(); ++column)
            if (!grid->view()->isColumnHidden(column))
                shown << grid->columns().at(column).caption;
        QCOMPARE(shown, (QStringList{"Pieces et Réparation", "Unite", "Qte", "Prix U", "Montant", "Type",
                                     "Observation"}));

        // With the first line made current, a No answer leaves both lines, but the question must
        // still be asked with this text.
        screen->lines()->locate("LIB_PIECES", "Filtre à huile");
        f->dialogs->answer(QMessageBox::No);
        QTest::mouseClick(button("cxButton4"), Qt::LeftButton);
        QCOMPARE(f->dialogs->lastMessage(), QString("Voulez vous supprimer L'Opération.........."));
        QCOMPARE(screen->lines()->count(), 2);
        // The scripted answer is for the next question, the one the following click asks.
        f->dialogs->answer(QMessageBox::Yes);
        // The removed line leaves the grid alone: the other lines are not read again.
        QSignalSpy resets(screen->lines(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(screen->lines(), &QAbstractItemModel::rowsRemoved);
        QTest::mouseClick(button("cxButton4"), Qt::LeftButton);
        QCOMPARE(resets.count(), 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(screen->lines()->count(), 1);
        QCOMPARE(screen->lines()->text("LIB_PIECES"), QString("Main d'oeuvre"));
        // The line is removed from the database as well as from the grid.
        QCOMPARE(f->count("select count(*) from REPARATION_PIECES where ID_REPARATION = :ID",
                          {{"ID", screen->currentOrderId()}}),
                 1);
        // 2890.30 − 1700 leaves 1190.30.
        QCOMPARE(total->amount(), withTax - 1700);
        f->dialogs->answer(QMessageBox::Yes);
        QTest::mouseClick(button("cxButton4"), Qt::LeftButton);
        QCOMPARE(screen->lines()->count(), 0);
        // With no line left, the total shows 0 in the same 0.00 format.
        QCOMPARE(total->text(), kit::formatNumber(0, "0.00"));
        QCOMPARE(stored("MONTANT_REPARATION").toDouble(), 0.0);
    }
};

// QTEST_MAIN provides main(); the .moc include is needed because the Q_OBJECT class is declared in
// this .cpp.
QTEST_MAIN(TestOrderEntry)
#include "tst_order_entry.moc"
