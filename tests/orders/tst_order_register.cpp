// The repair order register: the listings and their bounds, the provider columns of internal
// orders, the line grid following the cursor, the operation permissions, "Plus Détail", the
// deletion of an order and of a line, and the re-reading of single rows after a change.
#include "OrderFixture.h"
#include "core/DeletionPassword.h"
#include "kit/AmountBox.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/TextBox.h"
#include "orders/OrderDocuments.h"
#include "orders/U_Liste_Bon_Suivi.h"
#include "orders/U_Modifier_Bon.h"
#include "orders/U_Modifier_Operation_entretion.h"
#include "orders/U_Modifier_Operation_entretion2.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QTableView>
#include <QToolButton>

using Period = TF_Liste_Bon_Suivi::Period;
using Command = std::function<void(TF_Liste_Bon_Suivi*)>;
// Registers the std::function alias with the meta-type system, so that QTest::addColumn<Command>
// and QFETCH can carry a lambda in each data row. The data-driven slots that pick a listing
// command per row depend on it.
Q_DECLARE_METATYPE(Command)

class TestOrderRegister : public QObject {
    Q_OBJECT

    std::unique_ptr<OrderFixture> f;
    // Only open() creates the window, so a slot that never calls it, such as periodMenuRanges,
    // runs with no window at all. cleanup() resets it before the fixture whose connection it uses.
    std::unique_ptr<TF_Liste_Bon_Suivi> window;
    QString userKey; // the user the window asks its permissions for
    // One QAbstractItemModelTester per model, set to report through QtTest, so a model that breaks
    // the item-model contract fails the running slot. cleanup() clears them first because they
    // watch models owned by the window.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;

    // Every widget lookup is by object name under the window, so a renamed widget in the form
    // breaks these helpers rather than the checks themselves.
    template <typename T = QWidget> T* box(const QString& name) const { return child<T>(window.get(), name); }
    QAbstractButton* button(const QString& name) const { return box<QAbstractButton>(name); }
    // cxGrid1 is the grid that the tests treat as showing the orders dataset, and cxGrid2 the one
    // whose footer sums the line amounts.
    kit::Grid* orderGrid() const { return box<kit::Grid>("cxGrid1"); }
    kit::Grid* lineGrid() const { return box<kit::Grid>("cxGrid2"); }

    // The tests seed data first, then call open(); a slot that adds data after open() has to list
    // or refresh to see it. The user lambda captures this and returns userKey when the window
    // calls it, so a later change to userKey reaches the window at its next read of permissions.
    void open() {
        window = std::make_unique<TF_Liste_Bon_Suivi>(f->connection(), [this] { return userKey; });
        // The three datasets get testers before the window is shown, so any reset during
        // construction or the first listing is also checked.
        for (da::Dataset* set : {window->orders(), window->lines(), window->externalLines()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                set, QAbstractItemModelTester::FailureReportingMode::QtTest));
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            orderGrid()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest));
        // The window is shown and exposed before any click, because QTest mouse and key events
        // need a mapped widget. The fixed size keeps the grids' row geometry the same from run to
        // run.
        window->resize(1360, 720);
        window->show();
        // QVERIFY inside a void helper returns only from open(), not from the calling slot, so the
        // slot keeps running after a failure here.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Only sets the two boxes and lists nothing; a listing needs cxButton12 or listPeriod().
    // cxDateEdit2 is the "Du" bound and cxDateEdit3 the "Au" bound.
    void setPeriod(const QDate& from, const QDate& to) const {
        box<kit::DateBox>("cxDateEdit2")->setDate(from);
        box<kit::DateBox>("cxDateEdit3")->setDate(to);
    }
    // Looks the user key up by name in UTILISATEUR, so the permission tests follow whatever keys
    // the fixture gave its users.
    int userKeyOf(const QString& name) const {
        return f->check->scalar("select CLE_USER from UTILISATEUR where UTILISATEUR = :U", {{"U", name}})
            .toInt();
    }
    // An order of the test's own; provider 0 is an internal order.
    void addOrder(int id, const QDate& ordered, int provider = 0, const QString& type = "interne") const {
        // The same :d binds both dates, so these orders are completed on their order date. The
        // provider name is copied from ENTRETIEN at insert time, which is why renaming a provider
        // afterwards shows in NOM_ENTRETIEN_1 but not in NOM_ENTRETIEN. NUM_REPARATION is "T-"
        // plus the id, so 700 to 703 all match the "T-70" filter used below. The observation
        // 'Contrôle' is what later checks expect to stay on screen when the order row is not
        // re-read.
        f->check->execute(
            "insert into REPARATION (ID_REPARATION, DATE_BON_COMMANDE, DATE_ACHEVEMENT, ID_ENTRETIEN, "
            "NOM_ENTRETIEN, INT_EXT, NUM_REPARATION, OBSERVATION_REPARATION) values (:id, :d, :d, :p, "
            "(select NOM_ENTRETIEN from ENTRETIEN where ID_ENTRETIEN = :p), :t, :n, 'Contrôle')",
            {{"id", id}, {"d", ordered}, {"p", provider}, {"t", type}, {"n", QString("T-%1").arg(id)}});
    }
    // Inserts through the REPARATION_PIECES_INS stored procedure and returns its NOUVELLE_CLE
    // output, which the tests use as the line's ID_RP. With quantity 1 and no tax, the amount
    // excluding tax and the total both equal amount. For example, lines of 100 and 250 give the
    // 350.00 footer checked in deleteLine.
    int addLine(int order, const QString& label, double amount, const QString& type = "Interne") const {
        return da::StoredProc(*f->check, "REPARATION_PIECES_INS")
            .set("ID_REPARATION", order)
            .set("ID_PIECES", 1)
            .set("LIB_PIECES", label)
            .set("PRIX_U_PIECES", amount)
            .set("QTE_PIECES", 1)
            .set("TVA_PIECES", 0)
            .set("MONTANT_HT_PIECES", amount)
            .set("MONTANT_TTC_PIECES", amount)
            .set("OBSERVATION_PIECES", QString("obs %1").arg(label))
            .set("UNITE_PIECES", "U")
            .set("TYPE_REP", type)
            .execute()
            .value("NOUVELLE_CLE")
            .toInt();
    }
    // Reads the field row by row in dataset order, so comparing the list also checks the sort
    // order, not just membership.
    static QList<int> ids(const da::Dataset* set, const QString& field = "ID_REPARATION") {
        QList<int> values;
        for (int row = 0; row < set->count(); ++row)
            values << set->value(row, field).toInt();
        return values;
    }
    // Moves the orders cursor to the given order. A failed locate fails the slot but returns only
    // from this helper.
    void focusOrder(int id) const { QVERIFY(window->orders()->locate("ID_REPARATION", id)); }

private slots:
    // Each slot starts with no user, so permissions stay off unless the slot sets userKey before
    // open().
    void init() {
        f = std::make_unique<OrderFixture>();
        userKey.clear();
    }
    // Torn down in reverse order of dependency: the testers watch the window's models, and the
    // window uses the fixture's connection.
    void cleanup() {
        testers.clear();
        window.reset();
        f.reset();
    }

    // Opening lists nothing and puts today in both bounds, but the lines dataset is already open,
    // so bindings to it work before any listing. With no user and no order, each of the five
    // commands starts disabled.
    void opensWithTodayAndNoOrder() {
        open();
        QCOMPARE(box<kit::DateBox>("cxDateEdit2")->date(), QDate::currentDate());
        QCOMPARE(box<kit::DateBox>("cxDateEdit3")->date(), QDate::currentDate());
        QCOMPARE(window->orders()->count(), 0);
        // The alias column for the current provider name exists even before any listing, so the
        // grid can bind it at construction.
        QVERIFY(window->orders()->hasField("NOM_ENTRETIEN_1"));
        QVERIFY(window->lines()->isOpen());
        QCOMPARE(window->lines()->count(), 0);
        for (const char* name : {"cxButton10", "cxButton4", "cxButton5", "cxButton8", "cxButton3"})
            QVERIFY2(!button(name)->isEnabled(), name);
    }

    // The orders are dated 28 Feb, 1, 10, 20 and 21 Mar 2030. Bounds of 1 to 20 Mar list 101, 102
    // and 103, so both ends are inclusive and 100 and 104 stay out. "Du" after "Au", or either
    // bound empty, lists nothing and raises no message.
    void periodBounds_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("listed");
        QTest::newRow("both bounds on an order")
            << QDate(2030, 3, 1) << QDate(2030, 3, 20) << QList<int>{101, 102, 103};
        QTest::newRow("one day") << QDate(2030, 3, 10) << QDate(2030, 3, 10) << QList<int>{102};
        QTest::newRow("Du after Au") << QDate(2030, 3, 20) << QDate(2030, 3, 1) << QList<int>{};
        QTest::newRow("empty Du") << QDate() << QDate(2030, 3, 20) << QList<int>{};
        QTest::newRow("empty Au") << QDate(2030, 3, 1) << QDate() << QList<int>{};
    }
    // Order 102 has a provider, so the bounds are checked to apply to external orders as well as
    // internal ones.
    void periodBounds() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, listed);
        addOrder(100, QDate(2030, 2, 28));
        addOrder(101, QDate(2030, 3, 1));
        addOrder(102, QDate(2030, 3, 10), 1, "externe");
        addOrder(103, QDate(2030, 3, 20));
        addOrder(104, QDate(2030, 3, 21));
        open();
        // Listing everything first makes the period listing replace a non-empty result, so the
        // test catches stale rows left from the earlier listing.
        QTest::mouseClick(button("cxButton13"), Qt::LeftButton); // something listed before
        QVERIFY(window->orders()->count() > 0);
        setPeriod(from, to);
        QTest::mouseClick(button("cxButton12"), Qt::LeftButton);
        QCOMPARE(ids(window->orders()), listed); // oldest first
        // The grid footer counts the listed orders, for example "3" for the 1 to 20 March row and
        // "0" for the empty ones.
        QCOMPARE(orderGrid()->summaryText("ID_REPARATION"), QString::number(listed.size()));
        // An empty listing must also empty the lines, and their footer then reads "0.00" rather
        // than staying blank or showing the old total.
        if (listed.isEmpty()) {
            QCOMPARE(window->lines()->count(), 0);
            QCOMPARE(lineGrid()->summaryText("MONTANT_TTC_PIECES"), QString("0.00"));
        }
        QVERIFY(f->dialogs->shown().isEmpty());
    }

    // The range applies to the order date, whatever the completion date: orders whose two dates
    // fall on either side of a bound are listed by their order date alone.
    void rangesFollowTheOrderDateNotTheCompletionDate_data() {
        // With bounds of 1 to 31 March, 111 (ordered on "Du") and 112 (ordered on "Au") are
        // listed. 110 and 113, completed inside the range but ordered outside it, are not. For the
        // "Aujourd'hui" row, 114, ordered today, is listed and 115, only completed today, is not.
        QTest::addColumn<Command>("command");
        QTest::addColumn<QList<int>>("listed");
        QTest::newRow("Periode") << Command([](TF_Liste_Bon_Suivi* w) {
            w->findChild<kit::DateBox*>("cxDateEdit2")->setDate(QDate(2030, 3, 1));
            w->findChild<kit::DateBox*>("cxDateEdit3")->setDate(QDate(2030, 3, 31));
            w->listPeriod();
        }) << QList<int>{111, 112};
        QTest::newRow("Aujourd'hui") << Command([](TF_Liste_Bon_Suivi* w) {
            w->listMenuPeriod(Period::Today);
        }) << QList<int>{114};
    }
    void rangesFollowTheOrderDateNotTheCompletionDate() {
        QFETCH(Command, command);
        QFETCH(QList<int>, listed);
        const QDate today = QDate::currentDate();
        // Inserts directly rather than through addOrder, so the order date and the completion date
        // can differ.
        const auto add = [this](int id, const QDate& ordered, const QDate& completed) {
            f->check->execute("insert into REPARATION (ID_REPARATION, DATE_BON_COMMANDE, DATE_ACHEVEMENT, "
                              "INT_EXT) values (:id, :o, :c, 'interne')",
                              {{"id", id}, {"o", ordered}, {"c", completed}});
        };
        add(110, QDate(2030, 2, 27), QDate(2030, 3, 10)); // ordered before the range, completed in it
        add(111, QDate(2030, 3, 1), QDate(2030, 2, 20));  // ordered on "Du", completed before it
        add(112, QDate(2030, 3, 31), QDate(2030, 4, 15)); // ordered on "Au", completed after it
        add(113, QDate(2030, 4, 1), QDate(2030, 3, 15));  // ordered after the range, completed in it
        add(114, today, today.addDays(-40));              // ordered today, completed long before
        add(115, today.addDays(-40), today);              // completed today, ordered long before
        open();
        command(window.get());
        QList<int> shown = ids(window->orders());
        // Sorted before comparing, because the period button lists oldest first and the menu lists
        // newest first, as the next test checks.
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, listed);
    }

    // Every listing command lists internal orders (no provider) with empty provider columns, and
    // the provider columns give the provider's data as it is now.
    void internalOrdersListedByEveryCommand_data() {
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("newestFirst");
        // Rows carrying false expect the oldest order first: the full listing and the period
        // button. The menu periods below expect the newest first.
        QTest::newRow("Tous les Fiches") << Command([](TF_Liste_Bon_Suivi* w) { w->listAll(); }) << false;
        QTest::newRow("Periode") << Command([](TF_Liste_Bon_Suivi* w) { w->listPeriod(); }) << false;
        // Each lambda captures its own period by value, so every row keeps the period it was built
        // with after the loop ends.
        for (const auto& [name, period] :
             {std::pair{"Tous Les BL", Period::AllOrders}, std::pair{"Aujourd'hui", Period::Today},
              std::pair{"Ce Mois", Period::ThisMonth}, std::pair{"Cette Année", Period::ThisYear}})
            QTest::newRow(name) << Command([period](TF_Liste_Bon_Suivi* w) { w->listMenuPeriod(period); })
                                << true;
    }
    void internalOrdersListedByEveryCommand() {
        QFETCH(Command, command);
        QFETCH(bool, newestFirst);
        const QDate today = QDate::currentDate();
        // Both orders are dated today, so every command, including "Aujourd'hui" and the period
        // button with its default bounds of today, lists them.
        addOrder(200, today, 0, "interne");
        addOrder(201, today, 1, "externe");
        // Provider 1 is renamed after order 201 copied its name, so the two provider-name columns
        // must differ for that order.
        f->check->execute("update ENTRETIEN set NOM_ENTRETIEN = 'Garage renommé' where ID_ENTRETIEN = 1");
        open();
        command(window.get());
        da::Dataset* orders = window->orders();
        QVERIFY(ids(orders).contains(200));
        QVERIFY(ids(orders).contains(201));
        const QList<int> listed = ids(orders);
        QVERIFY(listed.indexOf(200) >= 0);
        // Only the first and last rows are compared. That is enough to catch a reversed sort,
        // though not a disorder in the middle.
        const QDate first = orders->value(0, "DATE_BON_COMMANDE").toDate();
        const QDate last = orders->value(orders->count() - 1, "DATE_BON_COMMANDE").toDate();
        QVERIFY(newestFirst ? first >= last : first <= last);

        // find returns the row index of the record with that id, which the checks below use as a
        // row number.
        const int internal = orders->find({{"ID_REPARATION", 200}});
        // An internal order has no provider row, so every provider column from the join is null
        // rather than empty or zero.
        for (const char* field : {"NOM_ENTRETIEN_1", "ADRESSE_ENTRETIEN", "TEL_ENTRETIEN", "FAX_ENTRETIEN",
                                  "ACTIVITE_ENTRETIEN", "RC_ENTRETIEN", "NIF_ENTRETIEN", "NIS_ENTRETIEN",
                                  "ART_ENTRETIEN", "NATURE_ENTRETIEN", "RIB_ENTRETIEN", "BANQUE_ENTRETIEN"})
            QVERIFY2(orders->value(internal, field).isNull(), field);
        // The grid's visible provider-name column must also display nothing for the internal
        // order.
        const int column = orderGrid()->model()->columnOf("NOM_ENTRETIEN");
        QCOMPARE(orderGrid()->model()->displayText(internal, column), QString());

        const int external = orders->find({{"ID_REPARATION", 201}});
        // NOM_ENTRETIEN is the name stored on the order, while NOM_ENTRETIEN_1 and the other
        // provider columns come from ENTRETIEN as it is now.
        QCOMPARE(orders->value(external, "NOM_ENTRETIEN").toString(), QString("SARL Garage El Amel"));
        QCOMPARE(orders->value(external, "NOM_ENTRETIEN_1").toString(), QString("Garage renommé"));
        QVERIFY(!orders->value(external, "ADRESSE_ENTRETIEN").toString().isEmpty());
    }

    // "Tous les Fiches" on a large folder shows its progress; cancelled, it leaves the orders
    // listed before, and the listing kept for later re-reads is that one too. The folder is
    // large enough for the listing to outlast the progress dialog's delay on a fast machine.
    void cancelledListingKeepsThePreviousOne() {
        // A server-side loop inserts 100000 orders, ids 100000 to 199999, all dated 2020-01-01, in
        // one statement. Adding them one by one from the test would take far longer.
        f->check->execute("execute block as declare i integer = 0; begin while (i < 100000) do begin "
                          "insert into REPARATION (ID_REPARATION, DATE_BON_COMMANDE, INT_EXT) values "
                          "(100000 + :i, '2020-01-01', 'interne'); i = i + 1; end end");
        addOrder(1000, QDate(2031, 1, 1));
        addOrder(1001, QDate(2031, 1, 2));
        open();
        // The period listing shows only 1000 and 1001, and it is the one the cancelled full
        // listing must leave in place.
        setPeriod(QDate(2031, 1, 1), QDate(2031, 1, 31));
        QTest::mouseClick(button("cxButton12"), Qt::LeftButton);
        focusOrder(1001);
        bool cancelled = false;
        // The timer can fire only while the listing processes events for its progress dialog. It
        // cancels whichever progress dialog is visible and records that one was found.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&cancelled] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* progress = qobject_cast<QProgressDialog*>(widget);
                    progress && progress->isVisible()) {
                    progress->cancel();
                    cancelled = true;
                }
        });
        poll.start(10);
        // The click returns only when the listing has ended or been cancelled, so the timer is
        // stopped after it.
        QTest::mouseClick(button("cxButton13"), Qt::LeftButton);
        poll.stop();
        QVERIFY(cancelled);
        QCOMPARE(ids(window->orders()), QList<int>({1000, 1001}));
        // The cursor stays on the order it was on before the cancelled listing, here 1001.
        QCOMPARE(window->orders()->field("ID_REPARATION").toInt(), 1001);
        addOrder(1002, QDate(2031, 1, 3));
        // A refresh re-runs the listing that was kept, the 2031 period. It picks up 1002 but none
        // of the 2020 orders from the cancelled full listing.
        QVERIFY(window->orders()->refresh());
        QCOMPARE(ids(window->orders()), QList<int>({1000, 1001, 1002}));
    }

    // These rows check orders::periodRange alone, with no window, for given values of today.
    // Yesterday on 1 Jan 2025 gives 31 Dec 2024. This month in February 2024 ends on the 29th.
    // Last month on 31 Mar 2024 gives 1 to 29 February.
    void periodMenuRanges_data() {
        QTest::addColumn<Period>("period");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("Aujourd'hui") << Period::Today << QDate(2024, 2, 15) << QDate(2024, 2, 15)
                                     << QDate(2024, 2, 15);
        QTest::newRow("Hier, first of the year")
            << Period::Yesterday << QDate(2025, 1, 1) << QDate(2024, 12, 31) << QDate(2024, 12, 31);
        QTest::newRow("Ce Mois, leap February")
            << Period::ThisMonth << QDate(2024, 2, 15) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("Ce Mois, February")
            << Period::ThisMonth << QDate(2025, 2, 28) << QDate(2025, 2, 1) << QDate(2025, 2, 28);
        QTest::newRow("Mois passé, January")
            << Period::LastMonth << QDate(2025, 1, 31) << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        QTest::newRow("Mois passé, March 31st")
            << Period::LastMonth << QDate(2024, 3, 31) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("Cette Année") << Period::ThisYear << QDate(2025, 7, 9) << QDate(2025, 1, 1)
                                     << QDate(2025, 12, 31);
    }
    void periodMenuRanges() {
        QFETCH(Period, period);
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // The range comes back as a pair, first the "Du" date and then the "Au" date.
        const auto range = orders::periodRange(period, today);
        QCOMPARE(range.first, from);
        QCOMPARE(range.second, to);
    }

    // The menu of the "list all" button holds the period entries in a fixed order. The entry at
    // index 2, "Hier", both sets the date boxes and lists the orders.
    void periodMenuSetsTheDates() {
        // Dated yesterday, so the "Hier" listing has at least one row to check.
        addOrder(300, QDate::currentDate().addDays(-1));
        open();
        auto* menu = button("cxButton13")->findChild<QMenu*>();
        QVERIFY(menu);
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << action->text();
        QCOMPARE(entries,
                 QStringList({"Tous Les BL", "Aujourd'hui", "Hier", "Ce Mois", "Mois passé", "Cette Année"}));
        menu->actions().at(2)->trigger(); // "Hier"
        QCOMPARE(box<kit::DateBox>("cxDateEdit2")->date(), QDate::currentDate().addDays(-1));
        QCOMPARE(box<kit::DateBox>("cxDateEdit3")->date(), QDate::currentDate().addDays(-1));
        QVERIFY(ids(window->orders()).contains(300));
        // Every listed row must carry yesterday's order date, so the range is exactly one day.
        for (int row = 0; row < window->orders()->count(); ++row)
            QCOMPARE(window->orders()->value(row, "DATE_BON_COMMANDE").toDate(),
                     QDate::currentDate().addDays(-1));
    }

    // Relies on the fixture's seeded orders 1, 2 and 3 and their lines. The footer totals and the
    // line counts come from those rows.
    void lineGridFollowsTheCursor() {
        open();
        QTest::mouseClick(button("cxButton13"), Qt::LeftButton);
        // Only the first three ids are checked, since the full listing also holds any other orders
        // in the fixture.
        QCOMPARE(ids(window->orders()).mid(0, 3), QList<int>({1, 2, 3}));
        QCOMPARE(window->lines()->count(), 3); // order 1
        QCOMPARE(lineGrid()->summaryText("MONTANT_TTC_PIECES"), QString("5975.00"));
        QCOMPARE(box<QLineEdit>("ObservationBon")->text(), QString("Vidange 60 000 km"));

        // The keyboard in the order grid moves the cursor; the lines follow at once.
        QTableView* view = orderGrid()->view();
        // The view needs focus so the Down key moves the orders cursor instead of going to another
        // widget.
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(window->orders()->field("ID_REPARATION").toInt(), 2);
        QCOMPARE(window->lines()->count(), 4);
        QCOMPARE(window->externalLines()->count(), 4);
        QCOMPARE(lineGrid()->summaryText("MONTANT_TTC_PIECES"), QString("42040.00"));
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(window->orders()->field("ID_REPARATION").toInt(), 3);
        QCOMPARE(window->lines()->count(), 5);
        // The lines come out sorted by type with the internal lines first. In order 3 that puts an
        // external line in the last of its five rows.
        QCOMPARE(window->lines()->value(0, "TYPE_REP").toString(), QString("Interne")); // Interne first
        QCOMPARE(window->lines()->value(4, "TYPE_REP").toString(), QString("Externe"));
        QCOMPARE(window->externalLines()->count(), 2);
        // The line observation box follows the current line, both on a cursor move in the orders
        // and on setCurrentRow in the lines.
        QCOMPARE(box<QLineEdit>("ObservationOperation")->text(), window->lines()->text("OBSERVATION_PIECES"));
        window->lines()->setCurrentRow(4);
        QCOMPARE(box<QLineEdit>("ObservationOperation")->text(), QString("Vérin de godet"));

        // A line added elsewhere shows at the next click on the order.
        addLine(3, "Joint de vérin", 100);
        // rowRect(2) is in viewport coordinates, so its centre clicks the third row, which is
        // order 3.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, orderGrid()->rowRect(2).center());
        QCOMPARE(window->lines()->count(), 6);

        // A listing that returns nothing empties the line grid.
        setPeriod(QDate(1990, 1, 1), QDate(1990, 1, 2));
        QTest::mouseClick(button("cxButton12"), Qt::LeftButton);
        QCOMPARE(window->orders()->count(), 0);
        QCOMPARE(window->lines()->count(), 0);
        QCOMPARE(window->externalLines()->count(), 0);
        QCOMPARE(window->lines()->param("P").toInt(), 0);
        QCOMPARE(box<QLineEdit>("ObservationBon")->text(), QString());
    }

    // The four buttons follow the user's permissions. The fully permitted user enables all four,
    // the add-only user enables only cxButton5, and both the unpermitted user and an empty user
    // enable none.
    void permissionsEnableTheCommands_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("enabled");
        QTest::newRow("all three") << "KARIM"
                                   << QStringList{"cxButton10", "cxButton4", "cxButton5", "cxButton8"};
        QTest::newRow("add only") << "SAMIA" << QStringList{"cxButton5"};
        QTest::newRow("none") << "VISITEUR" << QStringList{};
        QTest::newRow("no user") << "" << QStringList{};
    }
    void permissionsEnableTheCommands() {
        QFETCH(QString, user);
        QFETCH(QStringList, enabled);
        // An empty name leaves userKey empty rather than looking up a key.
        userKey = user.isEmpty() ? QString() : QString::number(userKeyOf(user));
        open();
        QStringList shown;
        for (const char* name : {"cxButton10", "cxButton4", "cxButton5", "cxButton8"})
            if (button(name)->isEnabled())
                shown << name;
        QCOMPARE(shown, enabled);
        // cxButton3 is enabled only by the deletion check box, whatever the user.
        QVERIFY(!button("cxButton3")->isEnabled()); // permissions play no part there
    }

    // The permissions are read again when the window is activated. The permission just granted
    // enables cxButton8 and cxButton10, while the add permission just revoked leaves cxButton5
    // enabled, because the window never disables a command once enabled.
    void permissionsReadAtEachActivationAndNeverWithdrawn() {
        const int samia = userKeyOf("SAMIA");
        userKey = QString::number(samia);
        open();
        QVERIFY(!button("cxButton8")->isEnabled());
        f->check->execute(
            "update OPTION_LOCALS_UTILISATEUR set PARAM = 'True' where CLE_USER = :U and OPTI = "
            "'AUTORISER LA MODIFICATION'",
            {{"U", samia}});
        f->check->execute(
            "update OPTION_LOCALS_UTILISATEUR set PARAM = 'False' where CLE_USER = :U and OPTI = "
            "'AUTORISER AJOUT'",
            {{"U", samia}});
        // Sending WindowActivate directly runs the window's activation handling without depending
        // on the platform's window manager.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window.get(), &activate);
        QVERIFY(button("cxButton8")->isEnabled());
        QVERIFY(button("cxButton10")->isEnabled());
        QVERIFY(button("cxButton5")->isEnabled()); // once enabled, stays so
        QVERIFY(!button("cxButton4")->isEnabled());
    }

    // Space on the focused check box toggles it, and cxButton3 follows its state each way.
    void deletionCheckBoxEnablesTheButton() {
        open();
        QVERIFY(!button("cxButton3")->isEnabled());
        box<QCheckBox>("cxCheckBox1")->setFocus();
        QTest::keyClick(box<QCheckBox>("cxCheckBox1"), Qt::Key_Space);
        QVERIFY(button("cxButton3")->isEnabled());
        QTest::keyClick(box<QCheckBox>("cxCheckBox1"), Qt::Key_Space);
        QVERIFY(!button("cxButton3")->isEnabled());
    }

    // The "Plus Détail" box CH1 shows these six extra columns. They must stay visible after each
    // of the three listing paths, which rebuild the grid's data, until the box is unticked.
    void moreDetailKeptAcrossListings() {
        const QStringList extra{"MODE_PAIMENT",      "NOM_CHAUFFEUR",    "IMATRTICULE_VEHICULE",
                                "DATE_BON_COMMANDE", "NUM_BON_COMMANDE", "NUM_CHEQUE"};
        const auto visible = [this, &extra] {
            int shown = 0;
            for (const QString& field : extra)
                shown += orderGrid()->isColumnVisible(field) ? 1 : 0;
            return shown;
        };
        open();
        QCOMPARE(visible(), 0);
        QTest::mouseClick(box<QCheckBox>("CH1"), Qt::LeftButton);
        QCOMPARE(visible(), 6);
        QTest::mouseClick(button("cxButton13"), Qt::LeftButton);
        QCOMPARE(visible(), 6);
        setPeriod(QDate(2025, 1, 1), QDate(2025, 12, 31));
        QTest::mouseClick(button("cxButton12"), Qt::LeftButton);
        QCOMPARE(visible(), 6);
        window->listMenuPeriod(Period::ThisYear);
        QCOMPARE(visible(), 6);
        // The id column stays visible whatever the state of the check box.
        QVERIFY(orderGrid()->isColumnVisible("ID_REPARATION"));
        QTest::mouseClick(box<QCheckBox>("CH1"), Qt::LeftButton);
        QCOMPARE(visible(), 0);
    }

    void deleteOrder_data() {
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("deleted");
        // An order with a line is refused with a message and no question. An order without lines
        // is deleted only if the question is answered Yes.
        QTest::newRow("order with a line") << true << QMessageBox::Yes << false;
        QTest::newRow("no line, confirmed") << false << QMessageBox::Yes << true;
        QTest::newRow("no line, refused") << false << QMessageBox::No << false;
    }
    void deleteOrder() {
        QFETCH(bool, withLine);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, deleted);
        addOrder(400, QDate(2030, 5, 1));
        addOrder(401, QDate(2030, 5, 2));
        open();
        setPeriod(QDate(2030, 5, 1), QDate(2030, 5, 31));
        QTest::mouseClick(button("cxButton12"), Qt::LeftButton);
        focusOrder(400);
        QCOMPARE(window->lines()->count(), 0);
        // The line is added after the listing showed no lines, so refusing the deletion needs a
        // check against the database, not the stale line grid.
        if (withLine)
            addLine(400, "Ajoutée ailleurs", 10); // by another workstation, after the order was shown
        // Order 402 is in the range but never appears afterwards, so a deletion removes the row
        // from the listing instead of listing again.
        addOrder(402, QDate(2030, 5, 3));         // likewise; a full listing would show it
        // The check box enables the delete button, which is otherwise disabled.
        QTest::mouseClick(box<QCheckBox>("cxCheckBox1"), Qt::LeftButton);
        // Queues the answer for the next question the window asks.
        f->dialogs->answer(answer);
        QTest::mouseClick(button("cxButton3"), Qt::LeftButton);

        const QStringList messages = f->dialogs->messages();
        // Exactly one message: either the refusal or the confirmation question, never both.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first(), withLine ? QString("Vous devez d'abord supprimer les Articles liés avant "
                                                      "de supprimer le Bon de reparation")
                                            : QString("Voulez vous supprimer le Bon de Reparation"));
        QCOMPARE(f->count("select count(*) from REPARATION where ID_REPARATION = 400"), deleted ? 0 : 1);
        // When deleted, the row leaves the listing and the cursor moves to the remaining order
        // 401.
        QCOMPARE(ids(window->orders()), deleted ? QList<int>{401} : QList<int>({400, 401}));
        if (deleted)
            QCOMPARE(window->orders()->field("ID_REPARATION").toInt(), 401);
    }

    // Another workstation adds a line while the user confirms the deletion: the order is kept
    // with its line, which the register then shows, and the user is told why.
    void aLineAddedWhileConfirmingKeepsTheOrder() {
        // The hook runs while the question is on screen and adds an external line at that moment.
        // After Yes, the window checks again, refuses with the second message, keeps the order and
        // shows the new line in both line grids.
        addOrder(410, QDate(2030, 5, 1));
        open();
        setPeriod(QDate(2030, 5, 1), QDate(2030, 5, 31));
        QTest::mouseClick(button("cxButton12"), Qt::LeftButton);
        focusOrder(410);
        QCOMPARE(window->lines()->count(), 0);
        int line = 0;
        f->dialogs->whileMessageShown([&](const ScriptedDialogs::Shown& shown) {
            if (shown.text == "Voulez vous supprimer le Bon de Reparation")
                line = addLine(410, "Ajoutée pendant la question", 10, "Externe");
        });
        f->dialogs->answer(QMessageBox::Yes);
        QTest::mouseClick(box<QCheckBox>("cxCheckBox1"), Qt::LeftButton);
        QTest::mouseClick(button("cxButton3"), Qt::LeftButton);

        QCOMPARE(f->dialogs->messages(),
                 QStringList({"Voulez vous supprimer le Bon de Reparation",
                              "Vous devez d'abord supprimer les Articles liés avant de supprimer le Bon de "
                              "reparation"}));
        QCOMPARE(f->count("select count(*) from REPARATION where ID_REPARATION = 410"), 1);
        QCOMPARE(f->count("select count(*) from REPARATION_PIECES where ID_REPARATION = 410"), 1);
        QCOMPARE(ids(window->orders()), QList<int>{410});
        QCOMPARE(ids(window->lines(), "ID_RP"), QList<int>{line});
        QCOMPARE(window->externalLines()->count(), 1);
    }

    // With no order listed, the delete button raises neither the question nor any message.
    void deleteOrderOnEmptyListDoesNothing() {
        open();
        QTest::mouseClick(box<QCheckBox>("cxCheckBox1"), Qt::LeftButton);
        QTest::mouseClick(button("cxButton3"), Qt::LeftButton);
        QVERIFY(f->dialogs->shown().isEmpty());
    }

    // A wrong password or a cancelled password box ends silently, with no question. Only the right
    // password leads to the confirmation, and only Yes deletes.
    void deleteLine_data() {
        QTest::addColumn<QVariant>("password"); // null: the box cancelled
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("wrong password") << QVariant("x") << QMessageBox::Yes << false;
        QTest::newRow("password box cancelled") << QVariant() << QMessageBox::Yes << false;
        QTest::newRow("right password, refused") << QVariant(deletionPassword) << QMessageBox::No << false;
        QTest::newRow("right password, confirmed") << QVariant(deletionPassword) << QMessageBox::Yes << true;
    }
    void deleteLine() {
        QFETCH(QVariant, password);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, deleted);
        userKey = QString::number(userKeyOf("KARIM"));
        addOrder(500, QDate(2030, 6, 1));
        const int kept = addLine(500, "Filtre", 100, "Interne");
        const int line = addLine(500, "Main d'oeuvre", 250, "Externe");
        open();
        setPeriod(QDate(2030, 6, 1), QDate(2030, 6, 1));
        QTest::mouseClick(button("cxButton12"), Qt::LeftButton);
        QVERIFY(window->lines()->locate("ID_RP", line));
        QCOMPARE(window->externalLines()->count(), 1);
        // Written elsewhere meanwhile: only the lines of the order are read again.
        f->check->execute(
            "update REPARATION set OBSERVATION_REPARATION = 'changée' where ID_REPARATION = 500");
        addOrder(501, QDate(2030, 6, 1));

        // Scripts the password box: a null value cancels it, any other value is typed in.
        if (password.isNull())
            f->dialogs->cancelInput();
        else
            f->dialogs->answerInput(password.toString());
        // Queued even when the question is never asked, so the rows without a question must show
        // no message at all.
        f->dialogs->answer(answer);
        QTest::mouseClick(button("cxButton4"), Qt::LeftButton);

        const auto& shown = f->dialogs->shown();
        // The first dialog is always the masked password input, titled for deleting an operation.
        QCOMPARE(shown.first().kind, QString("input"));
        QCOMPARE(shown.first().title, QString("SUPPRIMER UN OPERATION"));
        QCOMPARE(shown.first().text, QString("Mot de Passe"));
        QVERIFY(shown.first().options.masked);
        // The confirmation is expected only when the right password was given.
        const bool asked = password == QVariant(deletionPassword);
        QCOMPARE(f->dialogs->messages(),
                 asked ? QStringList{"Voulez vous supprimer l'Operation"} : QStringList{});
        QCOMPARE(f->count("select count(*) from REPARATION_PIECES where ID_RP = :L", {{"L", line}}),
                 deleted ? 0 : 1);
        QCOMPARE(ids(window->lines(), "ID_RP"), deleted ? QList<int>{kept} : QList<int>({kept, line}));
        QCOMPARE(window->externalLines()->count(), deleted ? 0 : 1);
        // The footer falls from 100 + 250 = 350.00 to 100.00 once the external line of 250 is
        // deleted, and the external grid empties with it.
        QCOMPARE(lineGrid()->summaryText("MONTANT_TTC_PIECES"),
                 deleted ? QString("100.00") : QString("350.00"));
        QCOMPARE(ids(window->orders()), QList<int>{500});
        QCOMPARE(window->orders()->text("OBSERVATION_REPARATION"), QString("Contrôle"));
    }

    // With every permission, both line commands are enabled but do nothing with no order listed:
    // no message and no modal window.
    void lineCommandsOnEmptyListDoNothing() {
        userKey = QString::number(userKeyOf("KARIM"));
        open();
        for (const char* name : {"cxButton4", "cxButton5"}) {
            QVERIFY(button(name)->isEnabled());
            QTest::mouseClick(button(name), Qt::LeftButton);
        }
        QVERIFY(f->dialogs->shown().isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The callback runs once the picking window is modal. It fills a line, writes it with
    // validateLine and closes the window. The register then shows the new external line without a
    // new listing.
    void addLineOpensThePickingWindowOnTheOrder() {
        userKey = QString::number(userKeyOf("KARIM"));
        addOrder(600, QDate(2030, 7, 1));
        open();
        setPeriod(QDate(2030, 7, 1), QDate(2030, 7, 1));
        QTest::mouseClick(button("cxButton12"), Qt::LeftButton);
        bool opened = false;
        whenModal<TF_Modifier_Operation_entretion>([&opened](TF_Modifier_Operation_entretion* picking) {
            opened = true;
            // A line of this order written by the window's "Valider".
            picking->searchBox()->setText("Externe ajoutée");
            picking->unitPrice()->setText("40");
            picking->repairedBy()->setText("Externe");
            if (picking->validateLine())
                picking->reject();
        });
        QTest::mouseClick(button("cxButton5"), Qt::LeftButton);
        QVERIFY(opened);
        QCOMPARE(window->externalLines()->count(), 1);
    }

    // After a save elsewhere, the order or the line is read again alone: the listing's range,
    // the filter and the cursor stay.
    void savedOrderReadAgainAlone() {
        addOrder(700, QDate(2030, 8, 1));
        addOrder(701, QDate(2030, 8, 2));
        addOrder(702, QDate(2030, 8, 3));
        open();
        setPeriod(QDate(2030, 8, 1), QDate(2030, 8, 31));
        QTest::mouseClick(button("cxButton12"), Qt::LeftButton);
        orderGrid()->setColumnFilterText("NUM_REPARATION", "T-70");
        focusOrder(701);
        addOrder(703, QDate(2030, 8, 4));
        f->check->execute("update REPARATION set OBSERVATION_REPARATION = 'Revue', NUM_REPARATION = 'T-701b' "
                          "where ID_REPARATION = 701");
        // Re-reads only the current order: its new number and observation show, while the rest of
        // the listing is left as it was.
        window->refreshCurrentOrder();
        QCOMPARE(ids(window->orders()), QList<int>({700, 701, 702}));
        QCOMPARE(window->orders()->field("ID_REPARATION").toInt(), 701);
        QCOMPARE(window->orders()->text("NUM_REPARATION"), QString("T-701b"));
        QCOMPARE(box<QLineEdit>("ObservationBon")->text(), QString("Revue"));
        QCOMPARE(orderGrid()->columnFilterText("NUM_REPARATION"), QString("T-70"));
        // The grid's selected source row is 1, which is order 701, with the filter still applied.
        QCOMPARE(orderGrid()->selectedSourceRow(), 1);
        QVERIFY(f->dialogs->shown().isEmpty());
    }

    // The lines total 100 + 200 + 300 = 600. After the second line is changed to 600, the footer
    // reads 100 + 600 + 300 = 1000.00, and the cursor keeps its row.
    void savedLineReadAgainAlone() {
        addOrder(800, QDate(2030, 9, 1));
        const int first = addLine(800, "Filtre", 100, "Interne");
        const int second = addLine(800, "Courroie", 200, "Interne");
        const int outside = addLine(800, "Alignement", 300, "Externe");
        open();
        setPeriod(QDate(2030, 9, 1), QDate(2030, 9, 1));
        QTest::mouseClick(button("cxButton12"), Qt::LeftButton);
        QVERIFY(window->lines()->locate("ID_RP", second));
        const int row = window->lines()->currentRow();

        f->check->execute("update REPARATION_PIECES set QTE_PIECES = 3, MONTANT_TTC_PIECES = 600, "
                          "OBSERVATION_PIECES = 'trois' where ID_RP = :L",
                          {{"L", second}});
        // Re-reads only the current line and refreshes its observation box and the footer.
        window->refreshCurrentLine();
        QCOMPARE(window->lines()->currentRow(), row);
        QCOMPARE(window->lines()->field("QTE_PIECES").toDouble(), 3.0);
        QCOMPARE(box<QLineEdit>("ObservationOperation")->text(), QString("trois"));
        QCOMPARE(lineGrid()->summaryText("MONTANT_TTC_PIECES"), QString("1000.00"));
        QCOMPARE(window->externalLines()->count(), 1);

        // Done outside now: it joins the outside-work lines and moves after the internal ones.
        f->check->execute("update REPARATION_PIECES set TYPE_REP = 'Externe' where ID_RP = :L",
                          {{"L", second}});
        window->refreshCurrentLine();
        QCOMPARE(window->lines()->field("ID_RP").toInt(), second);
        QCOMPARE(window->lines()->value(0, "ID_RP").toInt(), first);
        QCOMPARE(window->lines()->value(0, "TYPE_REP").toString(), QString("Interne"));
        const QList<int> external = ids(window->externalLines(), "ID_RP");
        // Compared as sets, because the order of the two external lines between themselves is not
        // part of the rule.
        QCOMPARE(QSet<int>(external.begin(), external.end()), QSet<int>({second, outside}));
    }

    // "Modifier Fiche de Suivi" and the grid's entry open the order's modification; once saved,
    // the order alone is read again: the range, the filter and the cursor stay, and an order
    // added meanwhile elsewhere does not show up.
    void modifyOrder_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("button") << "KARIM" << false;
        QTest::newRow("context menu, no permission") << "VISITEUR" << true;
    }
    void modifyOrder() {
        QFETCH(QString, user);
        QFETCH(bool, fromMenu);
        userKey = QString::number(userKeyOf(user));
        open();
        setPeriod(QDate(2025, 1, 1), QDate(2025, 12, 31));
        QTest::mouseClick(button("cxButton12"), Qt::LeftButton);
        // Sets a column filter that must survive the re-read. Order 950 is added in range but must
        // not join the listing afterwards.
        orderGrid()->setColumnFilterText("NUM_REPARATION", "/2025");
        focusOrder(2);
        const int row = window->orders()->currentRow();
        const QList<int> listed = ids(window->orders());
        addOrder(950, QDate(2025, 6, 1));
        bool saved = false;
        // The callback edits E11, saves, and closes the dialog itself if the save fails, so the
        // modal loop always ends.
        whenModal<TF_Modifier_Bon>([&saved](TF_Modifier_Bon* dialog) {
            child<QLineEdit>(dialog, "E11")->setText("Plaquettes changées");
            saved = dialog->save();
            if (!saved)
                dialog->reject();
        });
        if (fromMenu) {
            QVERIFY(!button("cxButton10")->isEnabled());
            // PopupMenu6 is the order grid's context menu. Modify is its first entry and the
            // grid's export action its last.
            auto* menu = orderGrid()->findChild<QMenu*>("PopupMenu6");
            QCOMPARE(menu->actions().first()->text(), QString("Modifier Bon de Réparation"));
            QCOMPARE(menu->actions().last(), orderGrid()->exportAction());
            menu->actions().first()->trigger();
        } else {
            QTest::mouseClick(button("cxButton10"), Qt::LeftButton);
        }
        QVERIFY(saved);
        QCOMPARE(f->check->scalar("select OBSERVATION_REPARATION from REPARATION where ID_REPARATION = 2")
                     .toString(),
                 QString("Plaquettes changées"));
        QCOMPARE(window->orders()->text("OBSERVATION_REPARATION"), QString("Plaquettes changées"));
        QCOMPARE(box<QLineEdit>("ObservationBon")->text(), QString("Plaquettes changées"));
        // The cursor row, the listed ids, the filter and the selected source row all stay as they
        // were before the modification.
        QCOMPARE(window->orders()->currentRow(), row);
        QCOMPARE(ids(window->orders()), listed);
        QCOMPARE(orderGrid()->columnFilterText("NUM_REPARATION"), QString("/2025"));
        QCOMPARE(orderGrid()->selectedSourceRow(), row);
    }

    // cxButton10 on an empty list and cxButton8 on an order with no line open no window and show
    // no message.
    void modifyCommandsWithNothingToModify() {
        userKey = QString::number(userKeyOf("KARIM"));
        addOrder(960, QDate(2030, 10, 1)); // no line
        open();
        QTest::mouseClick(button("cxButton10"), Qt::LeftButton); // the list is empty
        setPeriod(QDate(2030, 10, 1), QDate(2030, 10, 1));
        QTest::mouseClick(button("cxButton12"), Qt::LeftButton);
        QTest::mouseClick(button("cxButton8"), Qt::LeftButton); // the order has no line
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(f->dialogs->shown().isEmpty());
    }

    // "Modifier Opération": once saved, the line alone is read again with its new amounts; the
    // order row is not.
    void modifyLine() {
        userKey = QString::number(userKeyOf("KARIM"));
        addOrder(970, QDate(2030, 11, 1));
        addLine(970, "Filtre", 100, "Interne");
        const int line = addLine(970, "Courroie", 50, "Interne");
        open();
        setPeriod(QDate(2030, 11, 1), QDate(2030, 11, 1));
        QTest::mouseClick(button("cxButton12"), Qt::LeftButton);
        QVERIFY(window->lines()->locate("ID_RP", line));
        f->check->execute(
            "update REPARATION set OBSERVATION_REPARATION = 'ailleurs' where ID_REPARATION = 970");
        bool saved = false;
        whenModal<TF_Modifier_Operation_entretion2>([&saved](TF_Modifier_Operation_entretion2* editor) {
            child<QLineEdit>(editor, "E3")->setText("3");
            saved = editor->save();
            if (!saved)
                editor->reject();
        });
        QTest::mouseClick(button("cxButton8"), Qt::LeftButton);
        QVERIFY(saved);
        QCOMPARE(window->lines()->field("ID_RP").toInt(), line);
        QCOMPARE(window->lines()->field("QTE_PIECES").toDouble(), 3.0);
        QCOMPARE(window->lines()->field("MONTANT_TTC_PIECES").toDouble(), 150.0);
        QCOMPARE(lineGrid()->summaryText("MONTANT_TTC_PIECES"), QString("250.00"));
        QCOMPARE(window->orders()->text("OBSERVATION_REPARATION"), QString("Contrôle"));
    }

    // The print commands preview the document of the order under the cursor, from the
    // register's own datasets; the design commands open the designer on their template.
    void printCommands_data() {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("menu"); // the menu holding the entry, or "" for a plain click
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file"); // "" when nothing prints
        QTest::newRow("with prices") << 3 << "PopupMenu2"
                                     << "Avec Prix et Quantité"
                                     << "bon_suivi.fr3";
        QTest::newRow("without prices") << 3 << "PopupMenu2"
                                        << "Sans Prix et Quantité"
                                        << "bon_suivi_sans_prix.fr3";
        QTest::newRow("invoice, interne") << 1 << ""
                                          << "cxButton6"
                                          << "facture.fr3";
        QTest::newRow("invoice, externe") << 2 << ""
                                          << "cxButton6"
                                          << "facture_externe.fr3";
        QTest::newRow("invoice, both") << 3 << ""
                                       << "cxButton6"
                                       << "facture_externe.fr3";
        QTest::newRow("invoice, no type") << 900 << ""
                                          << "cxButton6"
                                          << "";
        QTest::newRow("voucher") << 2 << ""
                                 << "cxButton7"
                                 << "decharge.fr3";
    }
    void printCommands() {
        QFETCH(int, order);
        QFETCH(QString, menu);
        QFETCH(QString, command);
        QFETCH(QString, file);
        // The current directory is switched to the site for the command and restored before any
        // comparison, so a failing check cannot leave it changed.
        f->site.addTemplateDatabase();
        const QString previous = QDir::currentPath();
        QDir::setCurrent(f->site.path());
        // The empty type string here is what the "no type" row relies on.
        addOrder(900, QDate(2025, 1, 1), 0, "");
        open();
        QTest::mouseClick(button("cxButton13"), Qt::LeftButton);
        focusOrder(order);
        bool previewed = false;
        // Runs once the event loop turns, which happens inside the preview's modal loop if a
        // preview opens. It closes the preview so the click returns.
        QTimer::singleShot(0, [&previewed] {
            if (auto* preview = qobject_cast<report::PreviewWindow*>(QApplication::activeModalWidget())) {
                previewed = true;
                preview->reject();
            }
        });
        if (menu.isEmpty()) {
            QTest::mouseClick(button(command), Qt::LeftButton);
        } else {
            // Triggers every entry of the named menu whose text matches the row's command.
            for (QAction* action : window->findChild<QMenu*>(menu)->actions())
                if (action->text() == command)
                    action->trigger();
        }
        QDir::setCurrent(previous);
        QCOMPARE(previewed, !file.isEmpty());
        // The register keeps its report object after printing, so the template file and the
        // datasets bound by name can be checked afterwards.
        report::Report& printed = window->documents().report();
        if (!file.isEmpty()) {
            QCOMPARE(QFileInfo(printed.fileName()).fileName(), file);
            QCOMPARE(printed.bindings().find("BON_SUIVI1"), window->orders());
            QCOMPARE(printed.bindings().find("piece_temp1"), window->lines());
            QCOMPARE(printed.bindings().find("piece_temp_externe1"), window->externalLines());
            // The print leaves the orders cursor on the order that was printed.
            QCOMPARE(window->orders()->field("ID_REPARATION").toInt(), order);
        }
        QVERIFY(f->dialogs->messages().isEmpty());
    }

    // Each design entry opens the designer on its own template. The title bar's cxButton11 opens
    // decharge_suivi.fr3.
    void designCommands_data() {
        QTest::addColumn<QString>("menu"); // "" for the title bar's button
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("file");
        QTest::newRow("with prices") << "PopupMenu3"
                                     << "Modifier le Modele Bon de Réparation ( Avec Prix et Quantité )"
                                     << "bon_suivi.fr3";
        QTest::newRow("without prices") << "PopupMenu3"
                                        << "Modifier le Modele Bon de Réparation ( Sans Prix et Quantité  )"
                                        << "bon_suivi_sans_prix.fr3";
        QTest::newRow("invoice") << "PopupMenu4"
                                 << "Modifier le Modele"
                                 << "facture.fr3";
        QTest::newRow("voucher") << "PopupMenu5"
                                 << "Modifier le Modele"
                                 << "decharge.fr3";
        QTest::newRow("follow-up discharge") << ""
                                             << ""
                                             << "decharge_suivi.fr3";
    }
    void designCommands() {
        QFETCH(QString, menu);
        QFETCH(QString, entry);
        QFETCH(QString, file);
        open();
        QString opened;
        // The hook records the template's file name and returns false. Because it is a static
        // setting, it is cleared just below, before the comparison, so it never carries over to
        // later tests.
        report::Report::setDefaultDesigner([&opened](report::Report& report, QWidget*) {
            opened = QFileInfo(report.fileName()).fileName();
            return false;
        });
        if (menu.isEmpty()) {
            QTest::mouseClick(button("cxButton11"), Qt::LeftButton);
        } else {
            for (QAction* action : window->findChild<QMenu*>(menu)->actions())
                if (action->text() == entry)
                    action->trigger();
        }
        report::Report::setDefaultDesigner({});
        QCOMPARE(opened, file);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot with init and
// cleanup around it, fed by its _data slot. The moc include is needed because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TestOrderRegister)
#include "tst_order_register.moc"
