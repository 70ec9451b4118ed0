// The picking windows: searching and picking with the keyboard, the checks, the line written
// with its amounts, and the boxes prepared for the next line.
#include "OrderFixture.h"
#include "kit/AmountBox.h"
#include "kit/BoxNotice.h"
#include "kit/ChoiceBox.h"
#include "kit/NumberBox.h"
#include "kit/TextBox.h"
#include "orders/OrderLines.h"
#include "orders/OrderStore.h"
#include "orders/U_Choix_Operation_entretion.h"
#include "orders/U_Choix_Operation_entretion_Liste.h"
#include "orders/U_Modifier_Operation_entretion.h"
#include "orders/U_Modifier_Operation_entretion2.h"
#include "shell/ScreenOpeners.h"

#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

class TestPartPicking : public QObject {
    Q_OBJECT

    std::unique_ptr<OrderFixture> f;
    int order = 0;
    int linesAdded = 0;

    orders::PartLineTarget target() {
        return {.orderId = [this] { return QVariant(order); }};
    }
    template <typename Window> std::unique_ptr<Window> open() {
        auto window = std::make_unique<Window>(f->connection(), target());
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qWarning("the window did not become active");
        return window;
    }
    QVariant stored(const QString& column) const {
        return f->check->scalar(
            QString("select %1 from REPARATION_PIECES where ID_REPARATION = :ID order by ID_RP desc rows 1")
                .arg(column),
            {{"ID", order}});
    }
    int lineCount() const {
        return f->count("select count(*) from REPARATION_PIECES where ID_REPARATION = :ID", {{"ID", order}});
    }
    static void typeInto(QWidget* box, const QString& text) {
        if (auto* edit = qobject_cast<QLineEdit*>(box))
            edit->clear();
        box->setFocus();
        typeText(box, text);
    }

private slots:
    void init() {
        f = std::make_unique<OrderFixture>();
        order = f->addOrder();
        linesAdded = 0;
        QObject::connect(&orders::OrderStore::of(f->connection()), &orders::OrderStore::lineAdded,
                         [this] { ++linesAdded; });
    }
    void cleanup() { f.reset(); }

    void typingThenKeyboardPicksAPart() {
        auto w = open<TF_Choix_Operation_entretion>();
        QCOMPARE(QApplication::focusWidget(), w->searchBox());
        QVERIFY(!w->isListShown());
        typeInto(w->searchBox(), "huile mo");
        QVERIFY(waitForRows(w->search()));
        QVERIFY(w->isListShown());
        QCOMPARE(w->results()->count(), 1);
        QTest::keyClick(w->searchBox(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), w->resultList()->view());
        QTest::keyClick(w->resultList()->view(), Qt::Key_Return);

        QCOMPARE(w->searchBox()->text(), QString("Huile moteur 15W40"));
        QCOMPARE(w->partId()->text(), QString("4"));
        QCOMPARE(w->unit()->text(), QString("L"));
        QCOMPARE(QApplication::focusWidget(), w->quantity());
        QCOMPARE(w->quantity()->text(), QString("1"));
        // The search runs again with the full designation, but the list stays hidden.
        QVERIFY(waitForRows(w->search()));
        QTest::qWait(50);
        QVERIFY(!w->isListShown());
        QCOMPARE(w->results()->count(), 1);
    }

    void doubleClickPicksAndTextsThatMatchNothingHideTheList() {
        auto w = open<TF_Choix_Operation_entretion>();
        typeInto(w->searchBox(), "frein");
        QVERIFY(waitForRows(w->search()));
        QVERIFY(w->isListShown());
        typeInto(w->searchBox(), "zzz");
        QVERIFY(waitForRows(w->search()));
        QVERIFY(!w->isListShown());
        typeInto(w->searchBox(), "disque");
        QVERIFY(waitForRows(w->search()));
        QVERIFY(w->isListShown());
        QTableView* view = w->resultList()->view();
        const QRect row = view->visualRect(view->model()->index(0, 2));
        // A double-click comes after the press of its first click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row.center());
        QCOMPARE(w->searchBox()->text(), QString("Disque de frein AV"));
        QCOMPARE(w->partId()->text(), QString("9"));
    }

    // The Enter chain ends by writing the line; the picked part's id stays with an edited label.
    void enterChainWritesThePickedLine() {
        auto w = open<TF_Choix_Operation_entretion>();
        typeInto(w->searchBox(), "filtre à a");
        QVERIFY(waitForRows(w->search()));
        QTest::keyClick(w->searchBox(), Qt::Key_Return);
        QTest::keyClick(w->resultList()->view(), Qt::Key_Return);
        QVERIFY(waitForRows(w->search()));
        w->searchBox()->setText("Filtre à air (modèle court)");
        QCOMPARE(QApplication::focusWidget(), w->quantity());
        typeInto(w->quantity(), "3");
        QTest::keyClick(w->quantity(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->unit());
        QTest::keyClick(w->unit(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->repairedBy());
        w->repairedBy()->setText("Externe");
        QTest::keyClick(w->repairedBy(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->unitPrice());
        typeInto(w->unitPrice(), "450.5"); // read in every locale (the keypad point)
        QTest::keyClick(w->unitPrice(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->observation());
        typeInto(w->observation(), "Urgent");
        QTest::keyClick(w->observation(), Qt::Key_Return);

        QCOMPARE(lineCount(), 1);
        QCOMPARE(linesAdded, 1);
        QCOMPARE(stored("ID_PIECES").toInt(), 2);
        QCOMPARE(stored("LIB_PIECES").toString(), QString("Filtre à air (modèle court)"));
        QCOMPARE(stored("QTE_PIECES").toDouble(), 3.0);
        QCOMPARE(stored("PRIX_U_PIECES").toDouble(), 450.5);
        QCOMPARE(stored("UNITE_PIECES").toString(), QString("U"));
        QCOMPARE(stored("TYPE_REP").toString(), QString("Externe"));
        QCOMPARE(stored("OBSERVATION_PIECES").toString(), QString("Urgent"));
        QCOMPARE(stored("TVA_PIECES").toInt(), 0);
        QCOMPARE(stored("MONTANT_HT_PIECES").toDouble(), 1351.5);
        QCOMPARE(stored("MONTANT_TTC_PIECES").toDouble(), 1351.5);
        QVERIFY(f->dialogs->messages().isEmpty());
    }

    void amountsAreComputedUnrounded_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<double>("beforeTax");
        QTest::addColumn<double>("withTax");
        QTest::newRow("rate 19") << 19 << "100"
                                 << "2" << 200.0 << 238.0;
        QTest::newRow("rate 0") << 0 << "12.35"
                                << "3" << 12.35 * 3 << 12.35 * 3;
        QTest::newRow("rate 9, unrounded") << 9 << "0.1"
                                           << "3" << 0.1 * 3 << (9 * 0.1 / 100 + 0.1) * 3;
        QTest::newRow("zero quantity accepted") << 0 << "50"
                                                << "0" << 0.0 << 0.0;
    }
    void amountsAreComputedUnrounded() {
        QFETCH(int, rate);
        QFETCH(QString, price);
        QFETCH(QString, quantity);
        QFETCH(double, beforeTax);
        QFETCH(double, withTax);
        auto w = open<TF_Choix_Operation_entretion>();
        w->searchBox()->setText("Main d'oeuvre");
        w->rate()->setCurrentText(QString::number(rate));
        w->unitPrice()->setText(price);
        w->quantity()->setText(quantity);
        QVERIFY(w->validateLine());
        // Exact comparison: the stored doubles are those of the formulas, bit for bit.
        QCOMPARE(stored("MONTANT_HT_PIECES").toDouble(), beforeTax);
        QCOMPARE(stored("MONTANT_TTC_PIECES").toDouble(), withTax);
        QCOMPARE(stored("TVA_PIECES").toInt(), rate);
    }

    // Quantities typed key by key in both windows that write lines: litres and kilograms keep
    // their decimals in the line, its amount and the line editor; a key the box does not take
    // is said on the box.
    void quantitiesKeepTheirDecimals_data() {
        QTest::addColumn<bool>("fromList");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("shown"); // in the line editor
        QTest::addColumn<QString>("notice");
        const QString keys("Cette case ne prend que des chiffres et leurs séparateurs.");
        for (const bool fromList : {false, true}) {
            const char* window = fromList ? "list" : "entry";
            QTest::addRow("%s: 2,5", window) << fromList << "2,5" << 2.5 << "2,5"
                                             << "";
            QTest::addRow("%s: 0,25", window) << fromList << "0,25" << 0.25 << "0,25"
                                              << "";
            QTest::addRow("%s: 1 234", window) << fromList << "1 234" << 1234.0 << "1234"
                                               << "";
            QTest::addRow("%s: letters", window) << fromList << "12 kg" << 12.0 << "12" << keys;
        }
    }
    void quantitiesKeepTheirDecimals() {
        QFETCH(bool, fromList);
        QFETCH(QString, typed);
        QFETCH(double, quantity);
        QFETCH(QString, shown);
        QFETCH(QString, notice);
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        std::unique_ptr<orders::PartLineWindow> w;
        if (fromList)
            w = open<TF_Modifier_Operation_entretion>();
        else
            w = open<TF_Choix_Operation_entretion>();
        typeInto(w->searchBox(), "Gasoil");
        typeInto(w->quantity(), typed);
        QCOMPARE(kit::boxNotice(w->quantity()), notice);
        typeInto(w->unitPrice(), "100,5");
        QTest::mouseClick(child<QPushButton>(w.get(), "cxButton2"), Qt::LeftButton);
        QVERIFY(f->dialogs->messages().isEmpty());
        QCOMPARE(stored("QTE_PIECES").toDouble(), quantity);
        QCOMPARE(stored("MONTANT_HT_PIECES").toDouble(), 100.5 * quantity);
        QCOMPARE(w->quantity()->text(), QString("1")); // ready for the next line

        da::Dataset lines(f->check.get(), "Liste_operation",
                          "select * from REPARATION_PIECES where ID_REPARATION = :P");
        lines.setParam("P", order);
        lines.open();
        TF_Modifier_Operation_entretion2 editor(f->connection(), lines);
        QCOMPARE(child<kit::NumberBox>(&editor, "E3")->text(), shown);
    }

    void checksRefuseAndFocusTheBox_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        QTest::newRow("no quantity") << ""
                                     << "10"
                                     << "Vidange"
                                     << "Entrer la Quantité"
                                     << "E3";
        QTest::newRow("no price") << "1"
                                  << ""
                                  << "Vidange"
                                  << "Entrer le Prix"
                                  << "E4";
        QTest::newRow("price that is no amount")
            << "1"
            << "1.000.000"
            << "Vidange"
            << "« 1.000.000 » n'est pas un montant. Tapez un nombre comme 1\u202F234\u202F567,89."
            << "E4";
        QTest::newRow("no designation") << "1"
                                        << "10"
                                        << ""
                                        << "Sélectionnez l'Operation"
                                        << "cxTextEdit2";
        QTest::newRow("quantity first") << ""
                                        << ""
                                        << ""
                                        << "Entrer la Quantité"
                                        << "E3";
    }
    void checksRefuseAndFocusTheBox() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, label);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
        auto w = open<TF_Choix_Operation_entretion>();
        w->quantity()->setText(quantity);
        w->unitPrice()->setText(price);
        w->searchBox()->setText(label);
        QTest::mouseClick(child<QPushButton>(w.get(), "cxButton2"), Qt::LeftButton);
        QCOMPARE(f->dialogs->messages(), QStringList{message});
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QCOMPARE(lineCount(), 0);
        QCOMPARE(w->quantity()->text(), quantity);
    }

    // A line typed by hand keeps part 0; the next line starts with quantity 1, price 1 and no
    // observation, and keeps designation, part, unit and who did it.
    void handTypedLineAndTheNextOne() {
        auto w = open<TF_Choix_Operation_entretion>();
        typeInto(w->searchBox(), "Soudure du châssis");
        w->unit()->setText("U");
        w->repairedBy()->setText("Externe");
        w->unitPrice()->setText("2000");
        w->observation()->setText("Atelier Benali");
        QVERIFY(w->validateLine());
        QCOMPARE(stored("ID_PIECES").toInt(), 0);
        QCOMPARE(stored("LIB_PIECES").toString(), QString("Soudure du châssis"));

        QCOMPARE(QApplication::focusWidget(), w->searchBox());
        QCOMPARE(w->quantity()->text(), QString("1"));
        QCOMPARE(w->unitPrice()->amount(), 1.0);
        QVERIFY(w->observation()->text().isEmpty());
        QCOMPARE(w->searchBox()->text(), QString("Soudure du châssis"));
        QCOMPARE(w->partId()->text(), QString());
        QCOMPARE(w->unit()->text(), QString("U"));
        QCOMPARE(w->repairedBy()->text(), QString("Externe"));
        QVERIFY(w->isVisible());
        QVERIFY(w->validateLine());
        QCOMPARE(lineCount(), 2);
        QCOMPARE(stored("PRIX_U_PIECES").toDouble(), 1.0);
    }

    void aFailedWriteKeepsTheBoxes() {
        auto w = open<TF_Choix_Operation_entretion>();
        f->check->execute("CREATE EXCEPTION LIGNE_REFUSEE 'Ligne refusée'");
        f->check->execute("CREATE TRIGGER REFUSE_LIGNE FOR REPARATION_PIECES BEFORE INSERT AS "
                          "BEGIN EXCEPTION LIGNE_REFUSEE; END");
        w->searchBox()->setText("Vidange");
        w->unitPrice()->setText("300");
        w->observation()->setText("note");
        QVERIFY(!w->validateLine());
        QCOMPARE(f->dialogs->messages().size(), 1);
        QVERIFY(f->dialogs->lastMessage().contains("Ligne refusée"));
        QCOMPARE(w->observation()->text(), QString("note"));
        QCOMPARE(w->unitPrice()->text(), QString("300"));
        QCOMPARE(linesAdded, 0);
    }

    // From the order list: the observation stays and the search runs again for the next line.
    void listWindowKeepsTheObservationAndSearchesAgain() {
        auto w = open<TF_Modifier_Operation_entretion>();
        typeInto(w->searchBox(), "pneu 195");
        QVERIFY(waitForRows(w->search()));
        QTest::keyClick(w->searchBox(), Qt::Key_Down);
        QTest::keyClick(w->resultList()->view(), Qt::Key_Return);
        w->unitPrice()->setText("9000");
        w->observation()->setText("Avant gauche");
        QVERIFY(waitForRows(w->search()));
        QVERIFY(!w->isListShown());
        QVERIFY(w->validateLine());
        QCOMPARE(stored("ID_PIECES").toInt(), 10);
        QCOMPARE(w->observation()->text(), QString("Avant gauche"));
        QCOMPARE(w->unitPrice()->amount(), 1.0);
        QVERIFY(waitForRows(w->search()));
        QVERIFY(w->isListShown());
        QCOMPARE(linesAdded, 1);
    }

    void listWindowFollowsTheListsCurrentOrder() {
        const int other = f->addOrder();
        da::Dataset orders(f.get()->check.get(), "BON_SUIVI",
                           "select * from REPARATION order by ID_REPARATION");
        // The list's lines follow the order store of the window's connection.
        orders::OrderLines lineModel(f->connection(),
                                     {.name = "Liste_operation",
                                      .sql = "select * from REPARATION_PIECES where ID_REPARATION = :P",
                                      .sortField = {},
                                      .currentOnAdd = false});
        da::Dataset& lines = *lineModel.lines();
        orders.open();
        QVERIFY(orders.locate("ID_REPARATION", other));
        lineModel.show(other);
        TF_Modifier_Operation_entretion w(f->connection(), &orders);
        w.searchBox()->setText("Graissage");
        w.unitPrice()->setText("100");
        QVERIFY(w.validateLine());
        QCOMPARE(lines.count(), 1);
        QCOMPARE(lines.text("LIB_PIECES"), QString("Graissage"));
    }

    void choosingAnotherPartHandsItBack() {
        TF_Choix_Operation_entretion_Liste w(f->connection());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(QApplication::focusWidget(), w.searchBox());
        // Nothing found: "Valider" does nothing and the window stays.
        QTest::mouseClick(child<QPushButton>(&w, "cxButton2"), Qt::LeftButton);
        QVERIFY(w.isVisible());
        typeText(w.searchBox(), "batterie");
        QVERIFY(waitForRows(w.search()));
        QVERIFY(w.isListShown());
        // A double click does not choose.
        QTableView* view = w.resultList()->view();
        const QPoint row = view->visualRect(view->model()->index(0, 2)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row);
        QVERIFY(w.isVisible());
        QTest::keyClick(w.searchBox(), Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.chosenPart().id.toInt(), 13);
        QCOMPARE(w.chosenPart().label, QString("Batterie 12V 100Ah"));
        QCOMPARE(w.chosenPart().unit, QString("U"));
        QCOMPARE(lineCount(), 0);
    }

    void libraryRunsTheSearchAgain() {
        registerScreenOpeners();
        auto w = open<TF_Choix_Operation_entretion>();
        typeInto(w->searchBox(), "courroie");
        QVERIFY(waitForRows(w->search()));
        QVERIFY(!w->isListShown());
        whenModal<QDialog>([this](QDialog* catalogue) {
            da::StoredProc(*f->check, "BIB_PIECES_INS")
                .set("LIBELLE_PIECES", "Courroie d'alternateur")
                .set("UNITE_PIECES", "U")
                .execute();
            catalogue->close();
        });
        QTest::mouseClick(child<QPushButton>(w.get(), "cxButton1"), Qt::LeftButton);
        QVERIFY(waitForRows(w->search()));
        QVERIFY(w->isListShown());
        QCOMPARE(w->results()->text("LIBELLE_PIECES"), QString("Courroie d'alternateur"));
    }
};

QTEST_MAIN(TestPartPicking)
#include "tst_part_picking.moc"
