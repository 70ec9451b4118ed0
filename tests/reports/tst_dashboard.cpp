// "Tableau de bord": every chart's figures against sums the test makes itself over a small
// folder, the orders each figure opens, the window driven by name, and its exports.
#include "ListingFixture.h"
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

Q_DECLARE_METATYPE(CostRequest)

namespace {

// A stored amount to the cent as the test reads it: its fifteen significant digits, then half
// away from zero, on the decimal text.
Cents centsOf(double value) {
    const QString text = QString::number(QString::number(std::abs(value), 'g', 15).toDouble(), 'f', 6);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    Cents cents = text.left(point).toLongLong() * 100 + text.mid(point + 1, 2).toLongLong();
    if (text.at(point + 3) >= QLatin1Char('5'))
        ++cents;
    return value < 0 ? -cents : cents;
}

struct Line {
    int part;
    QString type; // TYPE_REP
    double beforeVat;
    double withVat;
};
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
    for (int i = 0; i < 22; ++i)
        orders.append({100 + i, 3, 100 + i, QDate(2026, 5, 1 + i), {{2, "Externe", 10.0 + i, 10.0 + i}}});
    return orders;
}

struct Expected {
    Cents total = 0;
    int orders = 0;
    Cents previousTotal = 0;
    std::map<QDate, std::array<Cents, 4>> months; // internal, external, other, year before
    std::map<int, std::pair<Cents, int>> subdivisions, families, vehicles; // family -1: none
};

struct Folder {
    ListingFixture f;
    QList<Order> orders = fixtureOrders();
    QHash<int, int> familyOf; // part -> family, as the catalogue holds it

    Folder() {
        f.check->execute("delete from REPARATION_PIECES");
        f.check->execute("delete from REPARATION");
        f.check->execute("insert into BIB_PIECES (ID_PIECES, LIBELLE_PIECES, ID_FAMILLIE_PIECES) values "
                         "(999, 'Pièce sans famille', null)");
        for (const Order& order : orders) {
            f.check->execute(
                "insert into REPARATION (ID_REPARATION, ID_SUBDIVISION, ID_VEHICULE, DATE_ACHEVEMENT, "
                "DATE_BON_COMMANDE, NOM_VEHICULE, INT_EXT) values (:id, :s, :v, :d, :d, :n, 'interne')",
                {{"id", order.id},
                 {"s", order.subdivision},
                 {"v", order.vehicle},
                 {"d", order.completed},
                 {"n", QString("Engin %1").arg(order.vehicle)}});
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
        for (const da::Row& row :
             f.check->select("select ID_PIECES, ID_FAMILLIE_PIECES from BIB_PIECES").rows)
            familyOf.insert(row[0].toInt(), row[1].isNull() ? -1 : row[1].toInt());
    }

    int family(int part) const { return familyOf.value(part, -1); }
    static Cents amount(const Line& line, AmountBasis basis) {
        return centsOf(basis == AmountBasis::WithVat ? line.withVat : line.beforeVat);
    }
    static bool within(const Order& order, const QDate& from, const QDate& to) {
        return order.completed.isValid() && order.completed >= from && order.completed <= to;
    }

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
                const QDate month(order.completed.year(), order.completed.month(), 1);
                if (now) {
                    e.total += cents;
                    current.insert(order.id);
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
                    e.months[month.addYears(1)][3] += cents;
                }
            }
        }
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
        const auto keyMatches = [](const OrderSelection::Key& key, int value) {
            return key.isAny() || (!key.isNone() && key.value() == value) || (key.isNone() && value == -1);
        };
        using Work = OrderSelection::Work;
        const bool work = s.work == Work::Any || (s.work == Work::Internal && line.type == "Interne") ||
                          (s.work == Work::External && line.type == "Externe") ||
                          (s.work == Work::Unspecified && line.type != "Interne" && line.type != "Externe");
        return within(order, s.from, s.to) && keyMatches(s.subdivision, order.subdivision) &&
               keyMatches(s.vehicle, order.vehicle) && keyMatches(s.family, family(line.part)) && work;
    }
};

std::map<int, std::pair<Cents, int>> shares(const QVector<reports::CostShare>& list) {
    std::map<int, std::pair<Cents, int>> map;
    for (const reports::CostShare& share : list)
        map[share.key.isNone() ? -1 : share.key.value()] = {share.cost, share.orders};
    return map;
}

CostRequest request(const QDate& from, const QDate& to, std::optional<int> subdivision = {},
                    AmountBasis basis = AmountBasis::WithVat) {
    return {from, to, subdivision, basis};
}

} // namespace

class TestDashboard : public QObject {
    Q_OBJECT

private slots:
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
        ListingFixture f;
        const QVariant value = f.check->scalar(QStringLiteral("select %1 from RDB$DATABASE")
                                                   .arg(reports::centsOf("cast(:A as double precision)")),
                                               {{"A", amount}});
        QCOMPARE(qint64(std::llround(value.toDouble())), cents);
        QCOMPARE(centsOf(amount), cents);
    }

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
        const CostFigures figures =
            reports::computeCostFigures(folder.f.connection(), asked, reports::NoMeterUsage());

        QCOMPARE(figures.total, e.total);
        QCOMPARE(figures.orders, e.orders);
        QCOMPARE(figures.previousTotal, e.previousTotal);
        // Every month of the period, those without orders too.
        int months = 0;
        for (QDate m(asked.from.year(), asked.from.month(), 1); m <= asked.to; m = m.addMonths(1))
            ++months;
        QCOMPARE(figures.months.size(), months);
        for (const reports::MonthCost& month : figures.months) {
            const auto found = e.months.find(month.month);
            const std::array<Cents, 4> want =
                found == e.months.end() ? std::array<Cents, 4>{} : found->second;
            QCOMPARE(month.internal, want[0]);
            QCOMPARE(month.external, want[1]);
            QCOMPARE(month.unspecified, want[2]);
            QCOMPARE(month.previousYear, want[3]);
        }
        QCOMPARE(shares(figures.subdivisions), e.subdivisions);
        QCOMPARE(shares(figures.families), e.families);
        // The most costly vehicles, most costly first.
        std::vector<std::pair<int, std::pair<Cents, int>>> ranked(e.vehicles.begin(), e.vehicles.end());
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
        ranked.resize(std::min<size_t>(ranked.size(), CostFigures::kTopVehicles));
        QCOMPARE(figures.vehicles.size(), qsizetype(ranked.size()));
        for (qsizetype i = 0; i < figures.vehicles.size(); ++i) {
            QCOMPARE(figures.vehicles[i].key.value(), ranked[i].first);
            QCOMPARE(figures.vehicles[i].cost, ranked[i].second.first);
            QCOMPARE(figures.vehicles[i].orders, ranked[i].second.second);
        }
        // Without readings the cost per km says why it is empty.
        QVERIFY(figures.usage.isEmpty());
        QVERIFY(figures.usageMissing.contains("relevés"));
    }

    // Each bar and point opens the register on exactly the orders whose lines make it up.
    void everyFigureOpensItsOrders() {
        Folder folder;
        const CostRequest asked = request(QDate(2026, 1, 1), QDate(2026, 12, 31));
        const CostFigures figures =
            reports::computeCostFigures(folder.f.connection(), asked, reports::NoMeterUsage());
        TF_Liste_Bon_Suivi registerWindow(folder.f.connection());
        QAbstractItemModelTester tester(registerWindow.orders(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        int figuresChecked = 0;
        for (const reports::ChartData& chart :
             {reports::monthChartData(figures), reports::subdivisionChartData(figures),
              reports::familyChartData(figures), reports::vehicleChartData(figures)}) {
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
                    for (const Order& order : folder.orders)
                        for (const Line& line : order.lines)
                            if (folder.matches(selection, order, line)) {
                                behind.insert(order.id);
                                sum += Folder::amount(line, asked.basis);
                            }
                    QVERIFY2(listed == behind, qPrintable(selection.caption));
                    QCOMPARE(sum, Cents(std::llround(series.values[i] * 100)));
                    ++figuresChecked;
                }
        }
        QVERIFY(figuresChecked > 20);
        // The register names what it lists, and its own listings take the name away.
        registerWindow.show();
        auto* caption = registerWindow.findChild<QLabel*>("SelectionCaption");
        QVERIFY(caption->isVisible());
        QTest::mouseClick(registerWindow.findChild<QAbstractButton*>("cxButton13"), Qt::LeftButton);
        QVERIFY(!caption->isVisible());
    }

    void costPerUnitOfUseFromReadings() {
        Folder folder;
        // Readings kept as a later folder will keep them: a vehicle driven, a machine run, a
        // vehicle with a single reading (no use measured), and one with none.
        folder.f.check->execute("create table RELEVES_ESSAI (ID_VEHICULE integer, DATE_RELEVE date, "
                                "VALEUR double precision, UNITE varchar(2))");
        const QList<std::tuple<int, QDate, double, QString>> readings{{1, QDate(2026, 1, 2), 10000, "km"},
                                                                      {1, QDate(2026, 6, 2), 12500, "km"},
                                                                      {3, QDate(2026, 1, 5), 500, "h"},
                                                                      {3, QDate(2026, 9, 5), 540, "h"},
                                                                      {4, QDate(2026, 2, 1), 8000, "km"}};
        for (const auto& [vehicle, date, value, unit] : readings)
            folder.f.check->execute("insert into RELEVES_ESSAI values (:v, :d, :m, :u)",
                                    {{"v", vehicle}, {"d", date}, {"m", value}, {"u", unit}});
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
        QCOMPARE(figures.usage[0].perUnit(), double(e.vehicles.at(1).first) / 100 / 2500);
        QCOMPARE(figures.usage[1].vehicle, 3);
        QCOMPARE(figures.usage[1].unit, QString("h"));
        QCOMPARE(figures.usage[1].perUnit(), double(e.vehicles.at(3).first) / 100 / 40);
        QCOMPARE(*figures.medianPerUnit("km"), figures.usage[0].perUnit());
        const reports::ChartData chart = reports::usageChartData(figures);
        QCOMPARE(chart.marks.size(), 2);
        QCOMPARE(chart.bars[0].orders[0].vehicle, OrderSelection::Key::of(1));
    }

    // The folder's own readings: a replaced meter starts a new series, a confirmed lower reading
    // counts no use, a reading before the period does not count in it.
    void costPerUnitOfUseFromTheFolderReadings() {
        Folder folder;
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
        QCOMPARE(figures.usage[0].perUnit(), double(e.vehicles.at(1).first) / 100 / 2500);
        QCOMPARE(figures.usage[1].vehicle, 3);
        QCOMPARE(figures.usage[1].unit, QString("h"));
        QCOMPARE(figures.usage[1].perUnit(), double(e.vehicles.at(3).first) / 100 / 40);
    }

    void dashboardEntryFollowsTheStatisticsRight_data() {
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("opens");
        QTest::newRow("LISTE DES ETATS") << "LISTE_ETAT" << true;
        QTest::newRow("FICHE DE SUIVI alone") << "FICHE_SUIVI" << false;
        QTest::newRow("consumption list alone") << "STATISTIQUES" << false;
    }
    void dashboardEntryFollowsTheStatisticsRight() {
        QFETCH(QString, right);
        QFETCH(bool, opens);
        const QStringList entries = AccessRights::entriesFor(
            "U", [&](const QString& column) { return column == right ? QString("True") : QString(); });
        QCOMPARE(entries.contains("TableauDeBord"), opens);
    }

    // The window by its names: the filters, the headline figures, a hover, a double click.
    void windowShowsComputesAndOpens() {
        Folder folder;
        QList<OrderSelection> opened;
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
        QSignalSpy shown(&window, &TF_Tableau_Bord::figuresShown);
        window.recompute();
        // The figures before stay until the new ones come.
        const CostFigures before = window.figures();
        QVERIFY(window.isComputing());
        QCOMPARE(window.figures().request, before.request);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), 20000);
        const Expected e = folder.expected(request(QDate(2026, 1, 1), QDate(2026, 12, 31)));
        QCOMPARE(window.figures().total, e.total);
        const QString total = window.findChild<QToolButton*>("CoutTotal")->text();
        QVERIFY2(total.contains(reports::CostChart::amountText(double(e.total) / 100, 2, "DA")),
                 qPrintable(total));
        QVERIFY2(total.contains(","), qPrintable(total)); // French decimals

        // Hover over January's external part, then a double click opens its orders.
        auto* months = window.findChild<reports::CostChart*>("CoutParMois");
        months->ensurePolished();
        QTest::mouseMove(months->viewport(), months->barPosition(1, 0));
        QTRY_VERIFY(!months->hoverText().isEmpty());
        QVERIFY2(months->hoverText().contains("Externe"), qPrintable(months->hoverText()));
        QVERIFY(months->hoverText().contains(
            reports::CostChart::amountText(double(e.months.at(QDate(2026, 1, 1))[1]) / 100, 2, "DA")));
        QTest::mouseDClick(months->viewport(), Qt::LeftButton, {}, months->barPosition(1, 0));
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.front(), months->data().bars[1].orders[0]);
        QCOMPARE(opened.front().work, OrderSelection::Work::External);

        // A headline figure opens the period's orders.
        QTest::mouseClick(window.findChild<QToolButton*>("CoutTotal"), Qt::LeftButton);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.back().from, QDate(2026, 1, 1));
        QCOMPARE(opened.back().to, QDate(2026, 12, 31));

        // A chosen range the wrong way round computes nothing and says so.
        window.findChild<kit::DateBox*>("Du")->setDate(QDate(2027, 1, 1));
        window.recompute();
        QVERIFY(!window.isComputing());
        QVERIFY(window.findChild<QLabel*>("Etat")->text().contains("« Du » avant « Au »"));
        TF_Tableau_Bord::setOrderOpener({});
    }

    void exportsChartsAndPage() {
        Folder folder;
        TF_Tableau_Bord window(folder.f.connection());
        window.resize(1360, 1400);
        window.show();
        window.setRange(QDate(2026, 1, 1), QDate(2026, 12, 31));
        window.computeNow();
        QTemporaryDir dir;
        auto* months = window.findChild<reports::CostChart*>("CoutParMois");
        // The workbook holds the figures behind the chart, one row per month.
        folder.f.dialogs->answerPath(dir.filePath("mois.xlsx"));
        QTest::mouseClick(window.findChild<QToolButton*>("CoutParMoisXlsx"), Qt::LeftButton);
        const sheets::Table table = sheets::read(dir.filePath("mois.xlsx")).table;
        QCOMPARE(table.rows.size(), 13); // the heads, then a row per month
        QCOMPARE(table.cell(0, 2).toString(), QString("Externe (DA)"));
        QCOMPARE(table.cell(1, 0).toString(), reports::monthName(QDate(2026, 1, 1)));
        const Expected e = folder.expected(request(QDate(2026, 1, 1), QDate(2026, 12, 31)));
        QCOMPARE(table.cell(1, 2).toDouble(), double(e.months.at(QDate(2026, 1, 1))[1]) / 100);
        folder.f.dialogs->answerPath(dir.filePath("mois.png"));
        QTest::mouseClick(window.findChild<QToolButton*>("CoutParMoisPng"), Qt::LeftButton);
        QImage image(dir.filePath("mois.png"));
        QCOMPARE(image.size(), months->size() * 2);
        folder.f.dialogs->answerPath(dir.filePath("tableau.pdf"));
        QTest::mouseClick(window.findChild<QAbstractButton*>("ExportPdf"), Qt::LeftButton);
        QFile pdf(dir.filePath("tableau.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(folder.f.dialogs->messages().isEmpty());
    }
};

QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
