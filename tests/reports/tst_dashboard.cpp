// "Tableau de bord": every chart's figures against sums the test makes itself over a small
// folder, the orders each figure opens, the window driven by name, and its exports.
#include "FolderVersions.h"
#include "ListingFixture.h"
#include "dataaccess/Transaction.h"
#include "kit/DateBox.h"
#include "orders/U_Liste_Bon_Suivi.h"
#include "reports/CostChart.h"
#include "reports/CostChartData.h"
#include "reports/CostFigures.h"
#include "reports/U_Tableau_Bord.h"
#include "sheets/SheetReader.h"
#include "shell/AccessRights.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <map>
#include <set>

using reports::AmountBasis;
using reports::Cents;
using reports::CostFigures;
using reports::CostRequest;

// Checks the cost dashboard end to end against a folder the test fills itself. Folder writes a
// fixed set of orders and lines and keeps its own copy of them. From that copy it recomputes every
// expected figure in cents with the test's own rounding, so computeCostFigures can be compared
// total by total, month by month and share by share. The same copy replays the changes another
// workstation would save, so the stored monthly totals can be checked against both the test's sums
// and a computation from the lines alone. Other slots cover the order register opened from each
// chart figure, the cost per unit of use, the access right, the window and its exports.
Q_DECLARE_METATYPE(CostRequest)

namespace {

// A stored amount to the cent as the test reads it: its fifteen significant digits, then half
// away from zero, on the decimal text.
Cents centsOf(double value) {
    // The inner number with 'g' and 15 digits drops binary noise beyond fifteen significant
    // digits. The 'f' with 6 then always leaves six decimals, so the text has a point and at least
    // three digits after it. Example 5800.205: the text is 5800.205000, and 5800 times 100 plus 20
    // gives 580020. Its third decimal is 5, so the result is 580021. Only that third decimal
    // decides: 0.00495 reads 0.004950, whose third decimal is 4, so it gives 0.
    const QString text = QString::number(QString::number(std::abs(value), 'g', 15).toDouble(), 'f', 6);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    Cents cents = text.left(point).toLongLong() * 100 + text.mid(point + 1, 2).toLongLong();
    if (text.at(point + 3) >= QLatin1Char('5'))
        ++cents;
    // The sign is applied after rounding the absolute value, which is what makes halves round away
    // from zero: -200.005 gives -20001.
    return value < 0 ? -cents : cents;
}

// One line of an order, its amounts in currency units as they are stored; Folder::amount turns
// each of them into cents.
struct Line {
    int part;
    QString type; // TYPE_REP
    double beforeVat;
    double withVat;
};
// An order as the test keeps it; subdivision and vehicle are the ids written to REPARATION and
// grouped on in Folder::expected.
struct Order {
    int id;
    int subdivision;
    int vehicle;
    QDate completed; // null: never completed
    QList<Line> lines;
};

// The folder: February 2026 without any order, an order with internal and external lines,
// half cents both ways, a line typed with another TYPE_REP, a part without family, an order
// without lines, an order never completed, orders on both bounds, the year before, and more
// vehicles than the ranking keeps.
QList<Order> fixtureOrders() {
    // Order 3's type is lowercase, so it falls among the other kinds, since every comparison with
    // "Interne" and "Externe" is case-sensitive. Order 8 holds a negative half cent. Order 6 has
    // no lines and so counts in no figure.
    QList<Order> orders{
        {1, 1, 1, QDate(2026, 1, 10), {{1, "Interne", 1000, 1190}, {7, "Externe", 5800.205, 6902.24395}}},
        {2, 2, 3, QDate(2026, 3, 31), {{18, "Externe", 2.675, 2.675}, {0, "Interne", 100.005, 119.005}}},
        {3, 1, 3, QDate(2026, 4, 1), {{999, "interne", 50, 59.5}}},
        {4, 3, 5, QDate(2025, 1, 20), {{1, "Interne", 300, 357}}},
        {5, 2, 1, QDate(2025, 3, 15), {{12, "Externe", 1.005, 1.005}, {4, "Externe", 20, 23.8}}},
        {6, 1, 2, QDate(2026, 1, 15), {}},
        {7, 1, 2, QDate(), {{1, "Interne", 77, 77}}},
        {8, 4, 8, QDate(2026, 12, 31), {{3, "Interne", -200.005, -200.005}, {3, "Interne", 400, 476}}},
        {9, 3, 6, QDate(2024, 12, 31), {{1, "Interne", 999, 999}}},
        {10, 2, 4, QDate(2026, 1, 1), {{20, "Externe", 12.5, 14.875}}},
    };
    // Twenty-two orders in May 2026, one per vehicle 100 to 121, all in subdivision 3 and costing
    // 10 to 31 each, so the vehicle ranking has more entries than it keeps and its cut-off is
    // exercised.
    for (int i = 0; i < 22; ++i)
        orders.append({100 + i, 3, 100 + i, QDate(2026, 5, 1 + i), {{2, "Externe", 10.0 + i, 10.0 + i}}});
    return orders;
}

// Figures the test computes itself. Each month key is the first day of a month and holds internal,
// external and other work cents, plus the cents of the same month one year earlier. Each share
// pairs its cents with a count of distinct orders.
struct Expected {
    Cents total = 0;
    int orders = 0;
    Cents previousTotal = 0;
    std::map<QDate, std::array<Cents, 4>> months; // internal, external, other, year before
    std::map<int, std::pair<Cents, int>> subdivisions, families, vehicles; // family -1: none
};

// Replaces the fixture's orders with fixtureOrders and keeps both those orders and the catalogue's
// part families, so every expected figure comes from the test's own copy rather than from the
// dashboard's tables.
struct Folder {
    ListingFixture f;
    QList<Order> orders = fixtureOrders();
    QHash<int, int> familyOf; // part -> family, as the catalogue holds it

    Folder() {
        // The existing orders and lines are cleared so only fixtureOrders count; the catalogue is
        // kept, and only part 999, without family, is added to it.
        f.check->execute("delete from REPARATION_PIECES");
        f.check->execute("delete from REPARATION");
        f.check->execute("insert into BIB_PIECES (ID_PIECES, LIBELLE_PIECES, ID_FAMILLIE_PIECES) values "
                         "(999, 'Pièce sans famille', null)");
        for (const Order& order : orders) {
            // Each order's completion date also fills DATE_BON_COMMANDE, and INT_EXT is the same
            // for all; the work kind the test checks comes from each line's TYPE_REP instead.
            f.check->execute(
                "insert into REPARATION (ID_REPARATION, ID_SUBDIVISION, ID_VEHICULE, DATE_ACHEVEMENT, "
                "DATE_BON_COMMANDE, NOM_VEHICULE, INT_EXT) values (:id, :s, :v, :d, :d, :n, 'interne')",
                {{"id", order.id},
                 {"s", order.subdivision},
                 {"v", order.vehicle},
                 {"d", order.completed},
                 {"n", QString("Engin %1").arg(order.vehicle)}});
            // Quantity 1 and a unit price equal to the amount before VAT keep each stored line
            // exactly equal to the test's Line.
            for (const Line& line : order.lines)
                f.check->execute(
                    "insert into REPARATION_PIECES (ID_REPARATION, ID_PIECES, LIB_PIECES, QTE_PIECES, "
                    "PRIX_U_PIECES, MONTANT_HT_PIECES, MONTANT_TTC_PIECES, TVA_PIECES, TYPE_REP) "
                    "values (:r, :p, 'Ligne', 1, :h, :h, :t, 0, :k)",
                    {{"r", order.id},
                     {"p", line.part},
                     {"h", line.beforeVat},
                     {"t", line.withVat},
                     {"k", line.type}});
        }
        // Read back after the inserts, so familyOf holds every catalogue part, with -1 for a null
        // family such as part 999's.
        for (const da::Row& row :
             f.check->select("select ID_PIECES, ID_FAMILLIE_PIECES from BIB_PIECES").rows)
            familyOf.insert(row[0].toInt(), row[1].isNull() ? -1 : row[1].toInt());
    }

    // A part missing from familyOf also counts as having no family, under the same key -1.
    int family(int part) const { return familyOf.value(part, -1); }
    // Expects an id present in orders; the change branches only ask for ids from fixtureOrders.
    Order& order(int id) {
        return *std::find_if(orders.begin(), orders.end(), [id](const Order& o) { return o.id == id; });
    }
    // Removes every order with that id from the test's copy only; apply makes the matching
    // database delete itself.
    void removeOrder(int id) {
        orders.erase(
            std::remove_if(orders.begin(), orders.end(), [id](const Order& o) { return o.id == id; }),
            orders.end());
    }

    // A change another workstation saves, made both in the folder and in the test's own orders.
    void apply(const QString& change) {
        // Every branch changes the database through the connection the folder was filled with. It
        // then makes the same change to orders or familyOf, so Folder::expected keeps matching
        // what the dashboard should read.
        da::Connection& db = *f.check;
        if (change == "a new order") {
            // Order 500 is completed in June 2026 in subdivision 2 and carries a half-cent amount
            // before VAT, 80.005.
            db.execute("insert into REPARATION (ID_REPARATION, ID_SUBDIVISION, ID_VEHICULE, DATE_ACHEVEMENT) "
                       "values (500, 2, 3, date '2026-06-10')");
            db.execute("insert into REPARATION_PIECES (ID_REPARATION, ID_PIECES, MONTANT_HT_PIECES, "
                       "MONTANT_TTC_PIECES, TYPE_REP) values (500, 7, 80.005, 95.205, 'Externe')");
            orders.append({500, 2, 3, QDate(2026, 6, 10), {{7, "Externe", 80.005, 95.205}}});
        } else if (change == "a line's amount changed") {
            // Part 7 is order 1's second line, hence lines[1] in the copy.
            db.execute("update REPARATION_PIECES set MONTANT_HT_PIECES = 6000.005, MONTANT_TTC_PIECES = "
                       "7140.005 where ID_REPARATION = 1 and ID_PIECES = 7");
            order(1).lines[1].beforeVat = 6000.005;
            order(1).lines[1].withVat = 7140.005;
        } else if (change == "a line's work changed") {
            // Order 1's part-1 line, lines[0], turns external, which moves January's cents from
            // one work kind to another.
            db.execute("update REPARATION_PIECES set TYPE_REP = 'Externe' where ID_REPARATION = 1 and "
                       "ID_PIECES = 1");
            order(1).lines[0].type = "Externe";
        } else if (change == "a line deleted") {
            // Part 18 is order 2's first line, hence removeFirst.
            db.execute("delete from REPARATION_PIECES where ID_REPARATION = 2 and ID_PIECES = 18");
            order(2).lines.removeFirst();
        } else if (change == "a line moved to an order of the year before") {
            // Order 3 is completed in April 2026 and order 4 in January 2025, so the line leaves
            // the current year and enters the year before.
            db.execute("update REPARATION_PIECES set ID_REPARATION = 4 where ID_REPARATION = 3");
            order(4).lines.append(order(3).lines.takeFirst());
        } else if (change == "an order moved to another month") {
            // From January to July 2026, still inside every whole-year period.
            db.execute("update REPARATION set DATE_ACHEVEMENT = date '2026-07-05' where ID_REPARATION = 1");
            order(1).completed = QDate(2026, 7, 5);
        } else if (change == "an order moved to another subdivision") {
            db.execute("update REPARATION set ID_SUBDIVISION = 4 where ID_REPARATION = 3");
            order(3).subdivision = 4;
        } else if (change == "an order moved to another vehicle") {
            db.execute("update REPARATION set ID_VEHICULE = 5 where ID_REPARATION = 10");
            order(10).vehicle = 5;
        } else if (change == "an order completed") {
            // Order 7 had no completion date, so its line enters the figures only now.
            db.execute("update REPARATION set DATE_ACHEVEMENT = date '2026-02-10' where ID_REPARATION = 7");
            order(7).completed = QDate(2026, 2, 10);
        } else if (change == "an order no longer completed") {
            // Order 8, completed on the last day of 2026, leaves every period.
            db.execute("update REPARATION set DATE_ACHEVEMENT = null where ID_REPARATION = 8");
            order(8).completed = QDate();
        } else if (change == "an order deleted with its lines") {
            // The lines go first, then the order.
            db.execute("delete from REPARATION_PIECES where ID_REPARATION = 5");
            db.execute("delete from REPARATION where ID_REPARATION = 5");
            removeOrder(5);
        } else if (change == "an order deleted, its lines left behind") {
            // Order 1's lines stay in REPARATION_PIECES without their order. The test drops them
            // together with the order, so the figures must not count those lines.
            db.execute("delete from REPARATION where ID_REPARATION = 1");
            removeOrder(1);
        } else if (change == "a part moved to another family") {
            // The lowest family id other than part 1's becomes part 1's new family.
            const QVariant other = db.scalar("select first 1 ID_FAMILLIE_PIECES from FAMILLIES_PIECES where "
                                             "ID_FAMILLIE_PIECES <> :f order by 1",
                                             {{"f", family(1)}});
            db.execute("update BIB_PIECES set ID_FAMILLIE_PIECES = :f where ID_PIECES = 1", {{"f", other}});
            familyOf[1] = other.toInt();
        } else if (change == "a part deleted from the catalogue") {
            // Part 3 stays on order 8's lines; dropping it from familyOf makes family() return -1
            // for it.
            db.execute("delete from BIB_PIECES where ID_PIECES = 3");
            familyOf.remove(3);
        } else if (change == "a family deleted") {
            // Every part that shared part 1's family counts as having none in the test's copy;
            // only the family row itself is deleted from the database.
            const int gone = family(1);
            db.execute("delete from FAMILLIES_PIECES where ID_FAMILLIE_PIECES = :f", {{"f", gone}});
            for (auto it = familyOf.begin(); it != familyOf.end(); ++it)
                if (it.value() == gone)
                    it.value() = -1;
        } else {
            // QFAIL returns from apply only; each caller checks QTest::currentTestFailed
            // afterwards.
            QFAIL(qPrintable("unknown change " + change));
        }
    }
    // Each line is rounded to cents on its own, and the sums are built from those rounded cents.
    static Cents amount(const Line& line, AmountBasis basis) {
        return centsOf(basis == AmountBasis::WithVat ? line.withVat : line.beforeVat);
    }
    // Both bounds are inclusive, and an order never completed falls in no period.
    static bool within(const Order& order, const QDate& from, const QDate& to) {
        return order.completed.isValid() && order.completed >= from && order.completed <= to;
    }

    // An order counts in the total only through a line in the period, so an order without lines
    // adds nothing to orders. Cents of the previous period, previousFrom to previousTo, are filed
    // one year later, next to the month they compare with. The subdivision filter applies to both
    // periods.
    Expected expected(const CostRequest& request) const {
        Expected e;
        std::set<int> current;
        std::map<int, std::set<int>> bySubdivision, byFamily, byVehicle;
        for (const Order& order : orders) {
            if (request.subdivision && order.subdivision != *request.subdivision)
                continue;
            const bool now = within(order, request.from, request.to);
            const bool before = within(order, request.previousFrom(), request.previousTo());
            for (const Line& line : order.lines) {
                const Cents cents = amount(line, request.basis);
                // Computed for every line, but used only when now or before holds, and both of
                // those need a valid date.
                const QDate month(order.completed.year(), order.completed.month(), 1);
                if (now) {
                    e.total += cents;
                    current.insert(order.id);
                    // Case-sensitive, so "interne" goes to the third kind.
                    const int kind = line.type == "Interne" ? 0 : line.type == "Externe" ? 1 : 2;
                    e.months[month][kind] += cents;
                    e.subdivisions[order.subdivision].first += cents;
                    bySubdivision[order.subdivision].insert(order.id);
                    e.families[family(line.part)].first += cents;
                    byFamily[family(line.part)].insert(order.id);
                    e.vehicles[order.vehicle].first += cents;
                    byVehicle[order.vehicle].insert(order.id);
                }
                if (before) {
                    e.previousTotal += cents;
                    // Example: order 4, completed 2025-01-20, fills index 3 of January 2026 when
                    // 2026 is asked.
                    e.months[month.addYears(1)][3] += cents;
                }
            }
        }
        // Distinct order ids, so an order with several lines in the period counts once.
        e.orders = int(current.size());
        for (auto& [key, value] : e.subdivisions)
            value.second = int(bySubdivision[key].size());
        for (auto& [key, value] : e.families)
            value.second = int(byFamily[key].size());
        for (auto& [key, value] : e.vehicles)
            value.second = int(byVehicle[key].size());
        return e;
    }

    // The lines of an order that a selection's figure adds.
    bool matches(const OrderSelection& s, const Order& order, const Line& line) const {
        // Any matches every value, a set key only its own value, and None only -1, the test's key
        // for no family.
        const auto keyMatches = [](const OrderSelection::Key& key, int value) {
            return key.isAny() || (!key.isNone() && key.value() == value) || (key.isNone() && value == -1);
        };
        using Work = OrderSelection::Work;
        // Unspecified takes every type other than exactly "Interne" and "Externe", the same split
        // as kind 2 in expected.
        const bool work = s.work == Work::Any || (s.work == Work::Internal && line.type == "Interne") ||
                          (s.work == Work::External && line.type == "Externe") ||
                          (s.work == Work::Unspecified && line.type != "Interne" && line.type != "Externe");
        return within(order, s.from, s.to) && keyMatches(s.subdivision, order.subdivision) &&
               keyMatches(s.vehicle, order.vehicle) && keyMatches(s.family, family(line.part)) && work;
    }
};

// Turns a share list into Expected's map form, with None keys becoming -1, so whole maps compare
// regardless of order; a repeated key keeps its last share.
std::map<int, std::pair<Cents, int>> shares(const QVector<reports::CostShare>& list) {
    std::map<int, std::pair<Cents, int>> map;
    for (const reports::CostShare& share : list)
        map[share.key.isNone() ? -1 : share.key.value()] = {share.cost, share.orders};
    return map;
}

// By default the request asks for every subdivision and for amounts with VAT; the braces follow
// CostRequest's field order.
CostRequest request(const QDate& from, const QDate& to, std::optional<int> subdivision = {},
                    AmountBasis basis = AmountBasis::WithVat) {
    return {from, to, subdivision, basis};
}

// Every figure of the period against the sums the test made itself.
void compareWithExpected(const CostFigures& figures, const Expected& e, const CostRequest& asked) {
    // QCOMPARE in a helper returns from the helper only, so each caller checks
    // QTest::currentTestFailed.
    QCOMPARE(figures.total, e.total);
    QCOMPARE(figures.orders, e.orders);
    QCOMPARE(figures.previousTotal, e.previousTotal);
    // Every month of the period, those without orders too.
    int months = 0;
    // Months are counted from the first of from's month while not past to. January 1 to April 30
    // gives 4, and a single day, March 31, gives 1.
    for (QDate m(asked.from.year(), asked.from.month(), 1); m <= asked.to; m = m.addMonths(1))
        ++months;
    QCOMPARE(figures.months.size(), months);
    for (const reports::MonthCost& month : figures.months) {
        const auto found = e.months.find(month.month);
        // A month the test never filled, such as February 2026, must show zeros.
        const std::array<Cents, 4> want = found == e.months.end() ? std::array<Cents, 4>{} : found->second;
        QCOMPARE(month.internal, want[0]);
        QCOMPARE(month.external, want[1]);
        QCOMPARE(month.unspecified, want[2]);
        QCOMPARE(month.previousYear, want[3]);
    }
    QCOMPARE(shares(figures.subdivisions), e.subdivisions);
    QCOMPARE(shares(figures.families), e.families);
    // The most costly vehicles, most costly first.
    std::vector<std::pair<int, std::pair<Cents, int>>> ranked(e.vehicles.begin(), e.vehicles.end());
    // Ties keep the map's ascending vehicle ids because the sort is stable. The list is then cut
    // to kTopVehicles, so the order of the vehicles is checked as well as their sums.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
    ranked.resize(std::min<size_t>(ranked.size(), CostFigures::kTopVehicles));
    QCOMPARE(figures.vehicles.size(), qsizetype(ranked.size()));
    for (qsizetype i = 0; i < figures.vehicles.size(); ++i) {
        QCOMPARE(figures.vehicles[i].key.value(), ranked[i].first);
        QCOMPARE(figures.vehicles[i].cost, ranked[i].second.first);
        QCOMPARE(figures.vehicles[i].orders, ranked[i].second.second);
    }
}

// Two computations of the same figures, label for label.
void compareFigures(const CostFigures& actual, const CostFigures& expected) {
    // Both sides come from computeCostFigures, so keys, labels and their order must agree too,
    // which compareWithExpected cannot check without labels.
    QCOMPARE(actual.total, expected.total);
    QCOMPARE(actual.orders, expected.orders);
    QCOMPARE(actual.previousTotal, expected.previousTotal);
    QCOMPARE(actual.months.size(), expected.months.size());
    for (qsizetype i = 0; i < actual.months.size(); ++i) {
        QCOMPARE(actual.months[i].month, expected.months[i].month);
        QCOMPARE(actual.months[i].internal, expected.months[i].internal);
        QCOMPARE(actual.months[i].external, expected.months[i].external);
        QCOMPARE(actual.months[i].unspecified, expected.months[i].unspecified);
        QCOMPARE(actual.months[i].previousYear, expected.months[i].previousYear);
    }
    // The three share lists go through the same loop by way of pointer pairs.
    for (const auto& [got, want] :
         {std::pair{&actual.subdivisions, &expected.subdivisions},
          std::pair{&actual.families, &expected.families}, std::pair{&actual.vehicles, &expected.vehicles}}) {
        QCOMPARE(got->size(), want->size());
        for (qsizetype i = 0; i < got->size(); ++i) {
            QCOMPARE(got->at(i).key, want->at(i).key);
            QCOMPARE(got->at(i).label, want->at(i).label);
            QCOMPARE(got->at(i).cost, want->at(i).cost);
            QCOMPARE(got->at(i).orders, want->at(i).orders);
        }
    }
}

} // namespace

// Each slot builds its own Folder or fixture, so no slot relies on data another slot left behind.
class TestDashboard : public QObject {
    Q_OBJECT

private slots:
    // The rows cover a double just below a half, a negative half, noise just above a value, a
    // large amount and zero. Both roundings must reach the typed decimal's cents in each case.
    void centsRoundHalfAwayFromZeroAsTyped_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("typed 5800.205, stored below the half") << 5800.205 << qint64(580021);
        QTest::newRow("negative half") << -5800.205 << qint64(-580021);
        QTest::newRow("1.005") << 1.005 << qint64(101);
        QTest::newRow("2.675") << 2.675 << qint64(268);
        QTest::newRow("just below a half stays below") << 0.00495 << qint64(0);
        QTest::newRow("binary noise above") << 0.1 * 3 << qint64(30);
        QTest::newRow("large") << 12345678901.235 << qint64(1234567890124);
        QTest::newRow("zero") << 0.0 << qint64(0);
    }
    void centsRoundHalfAwayFromZeroAsTyped() {
        QFETCH(double, amount);
        QFETCH(qint64, cents);
        // The expression built by reports::centsOf is run on the database with the amount bound as
        // a double. The test's centsOf must give the same cents, so the SQL sums and the test's
        // sums round alike.
        ListingFixture f;
        const QVariant value = f.check->scalar(QStringLiteral("select %1 from RDB$DATABASE")
                                                   .arg(reports::centsOf("cast(:A as double precision)")),
                                               {{"A", amount}});
        // The database result is read as a double and rounded to an integer before comparing.
        QCOMPARE(qint64(std::llround(value.toDouble())), cents);
        QCOMPARE(centsOf(amount), cents);
    }

    // The rows reach the folder's edge cases. One has February 2026 without orders and one a
    // single day on order 2's completion date. Another spans two years where the year before
    // overlaps the current period, and the last asks for subdivision 4, which has nothing in 2025.
    void figuresMatchIndependentSums_data() {
        QTest::addColumn<CostRequest>("asked");
        QTest::newRow("2026, with VAT") << request(QDate(2026, 1, 1), QDate(2026, 12, 31));
        QTest::newRow("2026, before VAT")
            << request(QDate(2026, 1, 1), QDate(2026, 12, 31), {}, AmountBasis::BeforeVat);
        QTest::newRow("2026, one subdivision") << request(QDate(2026, 1, 1), QDate(2026, 12, 31), 1);
        QTest::newRow("January to April, February empty") << request(QDate(2026, 1, 1), QDate(2026, 4, 30));
        QTest::newRow("two years, the year before overlapping")
            << request(QDate(2025, 1, 1), QDate(2026, 12, 31));
        QTest::newRow("one day, on the bound") << request(QDate(2026, 3, 31), QDate(2026, 3, 31));
        QTest::newRow("a subdivision with nothing") << request(QDate(2025, 1, 1), QDate(2025, 12, 31), 4);
    }
    void figuresMatchIndependentSums() {
        QFETCH(CostRequest, asked);
        Folder folder;
        const Expected e = folder.expected(asked);
        // NoMeterUsage supplies no readings, so only the cost figures and the empty usage are
        // checked here.
        const CostFigures figures =
            reports::computeCostFigures(folder.f.connection(), asked, reports::NoMeterUsage());

        compareWithExpected(figures, e, asked);
        // Stops before the usage checks once the comparison has already failed.
        if (QTest::currentTestFailed())
            return;
        // Without readings the cost per km says why it is empty.
        QVERIFY(figures.usage.isEmpty());
        QVERIFY(figures.usageMissing.contains("relevés"));
    }

    // The folder's monthly totals follow every kind of change another workstation saves: after
    // it, the figures read from the totals equal the test's own sums and the figures read from
    // the lines alone, on whole years and on periods cut in the middle of months.
    void totalsFollowEveryChange_data() {
        QTest::addColumn<QString>("change");
        for (const char* change :
             {"a new order", "a line's amount changed", "a line's work changed", "a line deleted",
              "a line moved to an order of the year before", "an order moved to another month",
              "an order moved to another subdivision", "an order moved to another vehicle",
              "an order completed", "an order no longer completed", "an order deleted with its lines",
              "an order deleted, its lines left behind", "a part moved to another family",
              "a part deleted from the catalogue", "a family deleted"})
            QTest::newRow(change) << QString(change);
    }
    void totalsFollowEveryChange() {
        QFETCH(QString, change);
        Folder folder;
        // The third period cuts January 2025 and July 2026. The fourth starts on order 5's
        // completion day and ends on order 2's, in subdivision 2 and before VAT.
        const QList<CostRequest> periods{
            request(QDate(2026, 1, 1), QDate(2026, 12, 31)),
            request(QDate(2025, 1, 1), QDate(2026, 12, 31)),
            request(QDate(2025, 1, 16), QDate(2026, 7, 20)), // partial months at both ends
            request(QDate(2025, 3, 15), QDate(2026, 3, 31), 2, AmountBasis::BeforeVat),
        };
        da::Connection& dashboard = folder.f.connection();
        for (const CostRequest& asked : periods) // the totals made, then read, before the change
            compareWithExpected(reports::computeCostFigures(dashboard, asked, reports::NoMeterUsage()),
                                folder.expected(asked), asked);
        // The change goes through f.check, while the dashboard reads through f.connection().
        folder.apply(change);
        if (QTest::currentTestFailed())
            return;
        for (const CostRequest& asked : periods) {
            const CostFigures fromTotals =
                reports::computeCostFigures(dashboard, asked, reports::NoMeterUsage());
            compareWithExpected(fromTotals, folder.expected(asked), asked);
            if (QTest::currentTestFailed())
                return;
            // The same request computed from the lines alone must give figures identical to those
            // read from the totals, labels included.
            compareFigures(fromTotals, reports::computeCostFigures(dashboard, asked, reports::NoMeterUsage(),
                                                                   reports::FigureSource::Lines));
            if (QTest::currentTestFailed())
                return;
        }
        // No mark is left once the dashboard has brought its totals up to date.
        QCOMPARE(folder.f.check->scalar("select count(*) from COUT_MOIS_A_REFAIRE").toInt(), 0);
    }

    // A save still in progress when the dashboard brings its totals up to date leaves its mark for
    // the next time: the refresh deletes only the marks it saw.
    void saveInProgressIsCountedNextTime() {
        Folder folder;
        const CostRequest asked = request(QDate(2026, 1, 1), QDate(2026, 12, 31));
        da::Connection& dashboard = folder.f.connection();
        // A first computation, so the totals exist before the save starts.
        reports::computeCostFigures(dashboard, asked, reports::NoMeterUsage());
        // Taken before the change, so it holds the figures without order 500.
        const Expected before = folder.expected(asked);
        {
            // The change is made inside a transaction on the saving connection and is not yet
            // committed.
            da::Transaction saving(*folder.f.check);
            folder.apply("a new order");
            // The dashboard must not see the uncommitted order yet.
            compareWithExpected(reports::computeCostFigures(dashboard, asked, reports::NoMeterUsage()),
                                before, asked);
            if (QTest::currentTestFailed())
                return;
            saving.commit();
        }
        // After the commit the new order must show, which needs the mark that the earlier refresh
        // left in place.
        compareWithExpected(reports::computeCostFigures(dashboard, asked, reports::NoMeterUsage()),
                            folder.expected(asked), asked);
    }

    // Totals that cannot be brought up to date (another workstation holds the marks) are not read:
    // the figures come from the lines, right, and the totals stay as they were.
    void failedRefreshFallsBackToTheLines() {
        Folder folder;
        const CostRequest asked = request(QDate(2025, 1, 1), QDate(2026, 12, 31));
        da::Connection& dashboard = folder.f.connection();
        // Builds the totals, so the inflated totals below would show if they were read.
        reports::computeCostFigures(dashboard, asked, reports::NoMeterUsage());
        // Totals gone wrong behind the marks' back, and a mark another workstation holds.
        da::Connection& other = *folder.f.check;
        // Adds 100000 to every stored total, so reading them would give figures far from the
        // lines.
        for (const char* table : {"COUT_MOIS_VEHICULE", "COUT_MOIS_FAMILLE", "COUT_MOIS_TRAVAUX"})
            other.execute(QString("update %1 set MONTANT_TTC = MONTANT_TTC + 100000").arg(table));
        // A mark that asks for a refresh on the next computation.
        other.execute("insert into COUT_MOIS_A_REFAIRE (DATE_ACHEVEMENT) values (date '2026-01-10')");
        {
            // The marks are deleted inside an open transaction, so this connection holds them
            // while the dashboard computes.
            da::Transaction holding(other);
            other.execute("delete from COUT_MOIS_A_REFAIRE");
            // Figures equal to the test's sums show that they came from the lines, not from the
            // inflated totals.
            compareWithExpected(reports::computeCostFigures(dashboard, asked, reports::NoMeterUsage()),
                                folder.expected(asked), asked);
            if (QTest::currentTestFailed())
                return;
        }
        // The transaction ends without a commit, and the one mark is expected to remain, so the
        // dashboard deleted none.
        QCOMPARE(other.scalar("select count(*) from COUT_MOIS_A_REFAIRE").toInt(), 1);
    }

    // A folder of version 5, its orders saved before the totals existed, gets them on its first
    // dashboard after the upgrade: equal to the lines, month for month.
    void upgradedFolderSeedsItsTotals() {
        TestSite site;
        const QString path = site.addVersion0Folder();
        // The folder is taken to version 5 first, and the order below is saved at that version.
        QVERIFY(upgradeTo(path, 5));
        {
            // This connection ends with the block, before the upgrade runs.
            da::Connection before;
            before.open(path);
            before.execute(
                "insert into REPARATION (ID_REPARATION, ID_SUBDIVISION, ID_VEHICULE, DATE_ACHEVEMENT) "
                "values (900, 2, 1, date '2024-11-30')");
            before.execute("insert into REPARATION_PIECES (ID_REPARATION, ID_PIECES, MONTANT_HT_PIECES, "
                           "MONTANT_TTC_PIECES, TYPE_REP) values (900, 1, 1.005, 1.195, 'Interne')");
        }
        // The upgrade to the current version must leave COUT_MOIS_TRAVAUX empty; the first
        // dashboard computation is what fills it.
        QCOMPARE(SchemaUpgrade(path, "masterkey").run().result, SchemaUpgrade::Result::Upgraded);
        da::Connection upgraded;
        upgraded.open(path);
        QCOMPARE(upgraded.scalar("select count(*) from COUT_MOIS_TRAVAUX").toInt(), 0);
        // A wide period, and one that starts on order 900's completion day and ends in
        // mid-February.
        for (const CostRequest& asked : {request(QDate(2020, 1, 1), QDate(2029, 12, 31)),
                                         request(QDate(2024, 11, 30), QDate(2025, 2, 14))}) {
            const CostFigures fromLines = reports::computeCostFigures(
                upgraded, asked, reports::NoMeterUsage(), reports::FigureSource::Lines);
            // A non-zero total shows the period holds lines, so the check never compares two empty
            // results.
            QVERIFY(fromLines.total != 0);
            compareFigures(reports::computeCostFigures(upgraded, asked, reports::NoMeterUsage()), fromLines);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(upgraded.scalar("select count(*) from COUT_MOIS_TRAVAUX").toInt() > 0);
    }

    // Each bar and point opens the register on exactly the orders whose lines make it up.
    void everyFigureOpensItsOrders() {
        Folder folder;
        const CostRequest asked = request(QDate(2026, 1, 1), QDate(2026, 12, 31));
        const CostFigures figures =
            reports::computeCostFigures(folder.f.connection(), asked, reports::NoMeterUsage());
        // The register lists each figure's selection, and the model tester checks its model's
        // consistency while each list is loaded.
        TF_Liste_Bon_Suivi registerWindow(folder.f.connection());
        QAbstractItemModelTester tester(registerWindow.orders(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        int figuresChecked = 0;
        for (const reports::ChartData& chart :
             {reports::monthChartData(figures), reports::subdivisionChartData(figures),
              reports::familyChartData(figures), reports::vehicleChartData(figures)}) {
            // Bars and the optional line series of a chart are checked alike; the value at index i
            // is paired with series.orders at the same index.
            QList<reports::ChartSeries> all(chart.bars.cbegin(), chart.bars.cend());
            if (chart.line)
                all << *chart.line;
            for (const reports::ChartSeries& series : all)
                for (int i = 0; i < series.values.size(); ++i) {
                    const OrderSelection& selection = series.orders.at(i);
                    registerWindow.listSelection(selection);
                    const QSet<int> listed = ListingFixture::orders(registerWindow.orders());
                    QSet<int> behind;
                    Cents sum = 0;
                    // The orders behind a figure are those with at least one matching line, and
                    // the figure is the sum of those lines in cents.
                    for (const Order& order : folder.orders)
                        for (const Line& line : order.lines)
                            if (folder.matches(selection, order, line)) {
                                behind.insert(order.id);
                                sum += Folder::amount(line, asked.basis);
                            }
                    QVERIFY2(listed == behind, qPrintable(selection.caption));
                    // Chart values are in currency units, so they are scaled to cents and rounded
                    // before comparing.
                    QCOMPARE(sum, Cents(std::llround(series.values[i] * 100)));
                    ++figuresChecked;
                }
        }
        // Makes sure the charts actually produced figures, so the loop above checked more than a
        // handful of values.
        QVERIFY(figuresChecked > 20);
        // The register names what it lists, and its own listings take the name away.
        registerWindow.show();
        auto* caption = registerWindow.findChild<QLabel*>("SelectionCaption");
        QVERIFY(caption->isVisible());
        // cxButton13 is one of the register's own listings, and it must hide the selection's
        // caption.
        QTest::mouseClick(registerWindow.findChild<QAbstractButton*>("cxButton13"), Qt::LeftButton);
        QVERIFY(!caption->isVisible());
    }

    void costPerUnitOfUseFromReadings() {
        Folder folder;
        // Readings kept as a later folder will keep them: a vehicle driven, a machine run, a
        // vehicle with a single reading (no use measured), and one with none.
        folder.f.check->execute("create table RELEVES_ESSAI (ID_VEHICULE integer, DATE_RELEVE date, "
                                "VALEUR double precision, UNITE varchar(2))");
        // Vehicle 1 drives 2500 km and vehicle 3 runs 40 h. Vehicle 4 has a single reading and
        // vehicle 2 has none.
        const QList<std::tuple<int, QDate, double, QString>> readings{{1, QDate(2026, 1, 2), 10000, "km"},
                                                                      {1, QDate(2026, 6, 2), 12500, "km"},
                                                                      {3, QDate(2026, 1, 5), 500, "h"},
                                                                      {3, QDate(2026, 9, 5), 540, "h"},
                                                                      {4, QDate(2026, 2, 1), 8000, "km"}};
        for (const auto& [vehicle, date, value, unit] : readings)
            folder.f.check->execute("insert into RELEVES_ESSAI values (:v, :d, :m, :u)",
                                    {{"v", vehicle}, {"d", date}, {"m", value}, {"u", unit}});
        // Supplies its own query. Usage is the spread between each vehicle's highest and lowest
        // reading dated within :USE_FROM and :USE_TO, and an empty missing() reports nothing
        // absent.
        struct Readings : reports::MeterUsage {
            QString sql(const da::Connection&) const override {
                return "select ID_VEHICULE, max(VALEUR) - min(VALEUR) as USAGE, max(UNITE) as UNIT from "
                       "RELEVES_ESSAI where DATE_RELEVE between :USE_FROM and :USE_TO group by ID_VEHICULE";
            }
            QString missing() const override { return {}; }
        };
        const CostRequest asked = request(QDate(2026, 1, 1), QDate(2026, 12, 31));
        const CostFigures figures = reports::computeCostFigures(folder.f.connection(), asked, Readings());
        const Expected e = folder.expected(asked);
        QCOMPARE(figures.usage.size(), 2); // vehicle 4: one reading; vehicle 2: none
        QCOMPARE(figures.usage[0].vehicle, 1);
        QCOMPARE(figures.usage[0].unit, QString("km"));
        QCOMPARE(figures.usage[0].cost, e.vehicles.at(1).first);
        // The cost in cents over 100 gives currency units, which are then divided by the 2500 km
        // driven.
        QCOMPARE(figures.usage[0].perUnit(), double(e.vehicles.at(1).first) / 100 / 2500);
        QCOMPARE(figures.usage[1].vehicle, 3);
        QCOMPARE(figures.usage[1].unit, QString("h"));
        QCOMPARE(figures.usage[1].perUnit(), double(e.vehicles.at(3).first) / 100 / 40);
        // Vehicle 1 is the only km vehicle, so the median equals its own cost per km.
        QCOMPARE(*figures.medianPerUnit("km"), figures.usage[0].perUnit());
        const reports::ChartData chart = reports::usageChartData(figures);
        // There is one mark per vehicle with usage, and the first bar's selection opens vehicle
        // 1's orders.
        QCOMPARE(chart.marks.size(), 2);
        QCOMPARE(chart.bars[0].orders[0].vehicle, OrderSelection::Key::of(1));
    }

    // The folder's own readings: a replaced meter starts a new series, a confirmed lower reading
    // counts no use, a reading before the period does not count in it.
    void costPerUnitOfUseFromTheFolderReadings() {
        Folder folder;
        // Vehicle 1 does 2000 km to March and, after a replaced meter, 50 to 550, 2500 km in all.
        // Vehicle 3 runs 40 h, and its lower October reading adds nothing. Vehicle 4 has only its
        // February reading in 2026.
        const QList<std::tuple<int, QDate, double, QString, QString>> readings{
            {1, QDate(2026, 1, 2), 10000, "km", "False"}, {1, QDate(2026, 3, 1), 12000, "km", "False"},
            {1, QDate(2026, 4, 1), 50, "km", "True"},     {1, QDate(2026, 6, 1), 550, "km", "False"},
            {3, QDate(2026, 1, 5), 500, "h", "False"},    {3, QDate(2026, 9, 5), 540, "h", "False"},
            {3, QDate(2026, 10, 5), 530, "h", "False"},   {4, QDate(2025, 12, 1), 1000, "km", "False"},
            {4, QDate(2026, 2, 1), 8000, "km", "False"}};
        folder.f.check->execute("delete from RELEVE_COMPTEUR"); // the sample's own
        for (const auto& [vehicle, date, value, unit, replaced] : readings)
            folder.f.check->execute(
                "insert into RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, "
                "UNITE_RELEVE, REMPLACEMENT) values (:v, :d, :m, :u, :r)",
                {{"v", vehicle}, {"d", date}, {"m", value}, {"u", unit}, {"r", replaced}});
        const CostRequest asked = request(QDate(2026, 1, 1), QDate(2026, 12, 31));
        const CostFigures figures =
            reports::computeCostFigures(folder.f.connection(), asked, reports::FolderMeterUsage());
        const Expected e = folder.expected(asked);
        QCOMPARE(figures.usage.size(), 2); // vehicle 4: one reading in the period
        QCOMPARE(figures.usage[0].vehicle, 1);
        QCOMPARE(figures.usage[0].unit, QString("km"));
        // The same 2500 km and 40 h as before, now reached across a meter replacement and a lower
        // reading.
        QCOMPARE(figures.usage[0].perUnit(), double(e.vehicles.at(1).first) / 100 / 2500);
        QCOMPARE(figures.usage[1].vehicle, 3);
        QCOMPARE(figures.usage[1].unit, QString("h"));
        QCOMPARE(figures.usage[1].perUnit(), double(e.vehicles.at(3).first) / 100 / 40);
    }

    void dashboardEntryFollowsTheStatisticsRight_data() {
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("opens");
        // Only LISTE_ETAT grants the entry; each of the other two rights alone must not.
        QTest::newRow("LISTE DES ETATS") << "LISTE_ETAT" << true;
        QTest::newRow("FICHE DE SUIVI alone") << "FICHE_SUIVI" << false;
        QTest::newRow("consumption list alone") << "STATISTIQUES" << false;
    }
    void dashboardEntryFollowsTheStatisticsRight() {
        QFETCH(QString, right);
        QFETCH(bool, opens);
        // The lambda answers "True" for the one column named by the row and an empty text for
        // every other column, so each row grants exactly one right.
        const QStringList entries = AccessRights::entriesFor(
            "U", [&](const QString& column) { return column == right ? QString("True") : QString(); });
        QCOMPARE(entries.contains("TableauDeBord"), opens);
    }

    // The window by its names: the filters, the headline figures, a hover, a double click.
    void windowShowsComputesAndOpens() {
        Folder folder;
        QList<OrderSelection> opened;
        // Double clicks and headline clicks record their selection here instead of opening
        // anything; the opener is reset at the end.
        TF_Tableau_Bord::setOrderOpener(
            [&opened](const OrderSelection& selection, QWidget*) { opened << selection; });
        TF_Tableau_Bord window(folder.f.connection());
        window.resize(1360, 1400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // It opens on this year, computed on its own.
        QTRY_VERIFY_WITH_TIMEOUT(!window.figures().request.from.isNull(), 20000);
        QCOMPARE(window.figures().request.from, QDate(QDate::currentDate().year(), 1, 1));

        auto* period = window.findChild<QComboBox*>("Periode");
        period->setCurrentIndex(period->findText("Période choisie"));
        window.findChild<kit::DateBox*>("Du")->setDate(QDate(2026, 1, 1));
        window.findChild<kit::DateBox*>("Au")->setDate(QDate(2026, 12, 31));
        auto* subdivision = window.findChild<QComboBox*>("Annexe");
        QVERIFY(subdivision->count() > 1);
        // The spy is set before recompute, so the signal cannot be missed.
        QSignalSpy shown(&window, &TF_Tableau_Bord::figuresShown);
        // recompute returns before the figures are ready, and isComputing stays true until
        // figuresShown.
        window.recompute();
        // The figures before stay until the new ones come.
        const CostFigures before = window.figures();
        QVERIFY(window.isComputing());
        QCOMPARE(window.figures().request, before.request);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 20000);
        const Expected e = folder.expected(request(QDate(2026, 1, 1), QDate(2026, 12, 31)));
        QCOMPARE(window.figures().total, e.total);
        const QString total = window.findChild<QToolButton*>("CoutTotal")->text();
        // The total in currency units, with two decimals and the DA unit, as the chart formats it.
        QVERIFY2(total.contains(reports::CostChart::amountText(double(e.total) / 100, 2, "DA")),
                 qPrintable(total));
        QVERIFY2(total.contains(","), qPrintable(total)); // French decimals

        // Hover over January's external part, then a double click opens its orders.
        auto* months = window.findChild<reports::CostChart*>("CoutParMois");
        months->ensurePolished();
        // barPosition(1, 0) is series 1, the external part, at month index 0, January.
        QTest::mouseMove(months->viewport(), months->barPosition(1, 0));
        QTRY_VERIFY(!months->hoverText().isEmpty());
        QVERIFY2(months->hoverText().contains("Externe"), qPrintable(months->hoverText()));
        QVERIFY(months->hoverText().contains(
            reports::CostChart::amountText(double(e.months.at(QDate(2026, 1, 1))[1]) / 100, 2, "DA")));
        QTest::mouseDClick(months->viewport(), Qt::LeftButton, {}, months->barPosition(1, 0));
        // Waits until the opener has recorded exactly one selection.
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.front(), months->data().bars[1].orders[0]);
        QCOMPARE(opened.front().work, OrderSelection::Work::External);

        // A headline figure opens the period's orders.
        QTest::mouseClick(window.findChild<QToolButton*>("CoutTotal"), Qt::LeftButton);
        // The headline click records its selection at once, bounded by the period asked.
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.back().from, QDate(2026, 1, 1));
        QCOMPARE(opened.back().to, QDate(2026, 12, 31));

        // A chosen range the wrong way round computes nothing and says so.
        window.findChild<kit::DateBox*>("Du")->setDate(QDate(2027, 1, 1));
        // With Du after Au, recompute starts nothing, and Etat states the order the two dates
        // need.
        window.recompute();
        QVERIFY(!window.isComputing());
        QVERIFY(window.findChild<QLabel*>("Etat")->text().contains("« Du » avant « Au »"));
        // Resets the opener set at the start of this slot.
        TF_Tableau_Bord::setOrderOpener({});
    }

    void exportsChartsAndPage() {
        Folder folder;
        TF_Tableau_Bord window(folder.f.connection());
        window.resize(1360, 1400);
        window.show();
        window.setRange(QDate(2026, 1, 1), QDate(2026, 12, 31));
        // computeNow puts the 2026 figures in place before the exports, with no wait.
        window.computeNow();
        QTemporaryDir dir;
        auto* months = window.findChild<reports::CostChart*>("CoutParMois");
        // The workbook holds the figures behind the chart, one row per month.
        folder.f.dialogs->answerPath(dir.filePath("mois.xlsx"));
        QTest::mouseClick(window.findChild<QToolButton*>("CoutParMoisXlsx"), Qt::LeftButton);
        const sheets::Table table = sheets::read(dir.filePath("mois.xlsx")).table;
        QCOMPARE(table.rows.size(), 13); // the heads, then a row per month
        // Column 2 holds the external amounts; row 1 is compared with January's own sum in
        // currency units.
        QCOMPARE(table.cell(0, 2).toString(), QString("Externe (DA)"));
        QCOMPARE(table.cell(1, 0).toString(), reports::monthName(QDate(2026, 1, 1)));
        const Expected e = folder.expected(request(QDate(2026, 1, 1), QDate(2026, 12, 31)));
        QCOMPARE(table.cell(1, 2).toDouble(), double(e.months.at(QDate(2026, 1, 1))[1]) / 100);
        folder.f.dialogs->answerPath(dir.filePath("mois.png"));
        QTest::mouseClick(window.findChild<QToolButton*>("CoutParMoisPng"), Qt::LeftButton);
        QImage image(dir.filePath("mois.png"));
        // The image is expected at twice the chart widget's size.
        QCOMPARE(image.size(), months->size() * 2);
        folder.f.dialogs->answerPath(dir.filePath("tableau.pdf"));
        QTest::mouseClick(window.findChild<QAbstractButton*>("ExportPdf"), Qt::LeftButton);
        QFile pdf(dir.filePath("tableau.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file starts with these five bytes.
        QVERIFY(pdf.read(5) == "%PDF-");
        // No message may have been shown during any of the three exports.
        QVERIFY(folder.f.dialogs->messages().isEmpty());
    }
};

// Builds the test application and runs every private slot, each _data slot feeding the rows of the
// test that follows it.
QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
