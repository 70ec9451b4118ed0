/*
 * Turns computed cost figures into what each dashboard chart draws: stacked monthly columns split
 * by kind of work with the same months a year earlier as a line, three horizontal rankings built
 * by one shared helper, and a ranking of cost per km or hour with fleet medians as marks. Every
 * bar or point carries an OrderSelection that starts from the request's own selection, gets a
 * caption, and is narrowed to its category's key or days, so the chart can open the orders behind
 * it. Workbook-only figures go into extras, each filled in the same order as the categories so
 * that index i always means the same category.
 */
#include "reports/CostChartData.h"

#include <algorithm>

namespace reports {

namespace {

const QColor kInternal(46, 109, 180);
const QColor kExternal(240, 160, 48);
const QColor kUnspecified(150, 150, 150);
const QColor kPreviousYear(142, 36, 77);
const QColor kRanking(0, 128, 128);

// Cents are hundredths of a dinar: 123456 cents give 1234.56 for the chart.
double amount(Cents cents) {
    return double(cents) / 100.0;
}

// The orders of the period behind a figure, named for the register.
OrderSelection figureOrders(const CostFigures& figures, const QString& caption, bool previousYear = false) {
    // The period's selection, or with previousYear the selection for the year before; only the
    // caption is replaced here, and callers narrow the rest.
    OrderSelection selection = figures.request.selection(previousYear);
    selection.caption = caption;
    return selection;
}

QString costWord(const CostFigures& figures) {
    return QStringLiteral("Coût %1").arg(basisName(figures.request.basis));
}

QString periodWords(const CostFigures& figures) {
    return rangeText(figures.request.from, figures.request.to);
}

// Fills data's categories, notes and a "Bons" extra as a side effect, one entry per share in the
// order given, and returns the series for the caller to append. The pointer to member picks which
// selection field (annexe, family or vehicle) receives each share's key. Notes read "1 bon" for
// one order, otherwise "N bons", so 0 gives "0 bons".
ChartSeries rankingSeries(const CostFigures& figures, const QVector<CostShare>& shares,
                          OrderSelection::Key OrderSelection::*key, ChartData& data, const QString& what) {
    ChartSeries series{costWord(figures), kRanking, Qt::SolidPattern, {}, {}};
    for (const CostShare& share : shares) {
        data.categories << share.label;
        series.values << amount(share.cost);
        OrderSelection selection = figureOrders(
            figures,
            QStringLiteral("%1 %2, %3 : %4").arg(costWord(figures), periodWords(figures), what, share.label));
        selection.*key = share.key;
        series.orders << selection;
        data.notes << (share.orders == 1 ? QStringLiteral("1 bon")
                                         : QStringLiteral("%1 bons").arg(share.orders));
    }
    // Format "0" writes the order counts as whole numbers in the workbook.
    ChartData::Extra orders{QStringLiteral("Bons"), QStringLiteral("0"), {}};
    for (const CostShare& share : shares)
        orders.values << share.orders;
    data.extras << orders;
    return series;
}

// Subdivision, family and vehicle charts differ only in the shares, the selection field and the
// titles passed here; with no shares there are no categories, and data.empty gives the text to
// show.
ChartData rankingData(const CostFigures& figures, const QVector<CostShare>& shares,
                      OrderSelection::Key OrderSelection::*key, const QString& category,
                      const QString& what) {
    ChartData data;
    data.shape = ChartData::Shape::Bars;
    data.categoryTitle = category;
    data.valueTitle = QStringLiteral("Montant %1 (DA)").arg(basisName(figures.request.basis));
    data.bars << rankingSeries(figures, shares, key, data, what);
    data.empty = QStringLiteral("Aucune dépense dans la période.");
    return data;
}

} // namespace

// Any basis other than WithVat is named HT.
QString basisName(AmountBasis basis) {
    return basis == AmountBasis::WithVat ? QStringLiteral("TTC") : QStringLiteral("HT");
}

QString rangeText(const QDate& from, const QDate& to) {
    return QStringLiteral("du %1 au %2")
        .arg(from.toString(QStringLiteral("dd/MM/yyyy")), to.toString(QStringLiteral("dd/MM/yyyy")));
}

QString monthName(const QDate& month) {
    return QStringLiteral("%1 %2")
        .arg(CostChart::figureLocale().monthName(month.month(), QLocale::ShortFormat))
        .arg(month.year());
}

ChartData monthChartData(const CostFigures& figures) {
    ChartData data;
    data.shape = ChartData::Shape::Columns;
    data.categoryTitle = QStringLiteral("Mois");
    data.valueTitle = QStringLiteral("Montant %1 (DA)").arg(basisName(figures.request.basis));
    struct Kind {
        QString name;
        QString words;
        QColor colour;
        Qt::BrushStyle pattern;
        OrderSelection::Work work;
        Cents MonthCost::*cents;
    };
    QVector<Kind> kinds{{QStringLiteral("Interne"), QStringLiteral("travaux internes"), kInternal,
                         Qt::SolidPattern, OrderSelection::Work::Internal, &MonthCost::internal},
                        {QStringLiteral("Externe"), QStringLiteral("travaux externes"), kExternal,
                         Qt::Dense2Pattern, OrderSelection::Work::External, &MonthCost::external}};
    // Lines whose TYPE_REP says neither get a part of their own, only where there are some.
    if (std::any_of(figures.months.cbegin(), figures.months.cend(),
                    [](const MonthCost& month) { return month.unspecified != 0; }))
        kinds.append({QStringLiteral("Non précisé"), QStringLiteral("travaux non précisés"), kUnspecified,
                      Qt::Dense4Pattern, OrderSelection::Work::Unspecified, &MonthCost::unspecified});
    // One stacked series per kind, so data.bars[k] stays in step with kinds[k] in the loop below.
    for (const Kind& kind : kinds)
        data.bars.append({kind.name, kind.colour, kind.pattern, {}, {}});
    ChartSeries previous{
        QStringLiteral("Même mois, année précédente"), kPreviousYear, Qt::SolidPattern, {}, {}};
    const QDate from = figures.request.from;
    const QDate to = figures.request.to;
    for (const MonthCost& month : figures.months) {
        data.categories << monthName(month.month);
        // The month within the period: its first and last day there.
        const QDate first = std::max(month.month, from);
        // With a period from 15/03/2026 to 10/05/2026, the month of 01/03/2026 gives first 15/03
        // and last 31/03, and May gives 01/05 to 10/05; whole months in between keep their first
        // and last day.
        const QDate last = std::min(month.month.addDays(month.month.daysInMonth() - 1), to);
        for (int k = 0; k < kinds.size(); ++k) {
            data.bars[k].values << amount(month.*(kinds[k].cents));
            OrderSelection selection =
                figureOrders(figures, QStringLiteral("%1 de %2, %3")
                                          .arg(costWord(figures), monthName(month.month), kinds[k].words));
            selection.from = first;
            selection.to = last;
            // Each stacked part opens only the orders of its own kind of work within those days.
            selection.work = kinds[k].work;
            data.bars[k].orders << selection;
        }
        previous.values << amount(month.previousYear);
        OrderSelection before = figureOrders(
            figures, QStringLiteral("%1 de %2").arg(costWord(figures), monthName(month.month.addYears(-1))),
            true);
        // The same clipped days one year back; for 29/02, QDate::addYears gives 28/02 when the
        // earlier year is not leap.
        before.from = first.addYears(-1);
        before.to = last.addYears(-1);
        previous.orders << before;
    }
    data.line = previous;
    // The monthly total appears only in the workbook, with thousands separators and two decimals.
    ChartData::Extra total{QStringLiteral("Total (DA)"), QStringLiteral("#,##0.00"), {}};
    for (const MonthCost& month : figures.months)
        total.values << amount(month.total());
    data.extras << total;
    // This text names the previous year too, since the line can have values when every column is
    // zero.
    data.empty =
        QStringLiteral("Aucune dépense dans la période ni dans la même période de l'année précédente.");
    return data;
}

ChartData subdivisionChartData(const CostFigures& figures) {
    return rankingData(figures, figures.subdivisions, &OrderSelection::subdivision, QStringLiteral("Annexe"),
                       QStringLiteral("annexe"));
}

ChartData familyChartData(const CostFigures& figures) {
    return rankingData(figures, figures.families, &OrderSelection::family,
                       QStringLiteral("Famille de pièces"), QStringLiteral("famille"));
}

ChartData vehicleChartData(const CostFigures& figures) {
    return rankingData(figures, figures.vehicles, &OrderSelection::vehicle,
                       QStringLiteral("Véhicule / Machine"), QStringLiteral("véhicule"));
}

ChartData usageChartData(const CostFigures& figures) {
    ChartData data;
    data.shape = ChartData::Shape::Bars;
    data.categoryTitle = QStringLiteral("Véhicule / Machine");
    data.valueTitle = QStringLiteral("DA %1 par km ou par heure").arg(basisName(figures.request.basis));
    // The unit moves into each category's note instead ("DA/km" or "DA/h"), as vehicles are
    // measured in either.
    data.unit.clear(); // each vehicle's own: DA/km or DA/h
    // The empty text comes from the figures, which say why there is nothing to rank.
    data.empty = figures.usageMissing;
    ChartSeries series{
        QStringLiteral("%1 par unité").arg(costWord(figures)), kRanking, Qt::SolidPattern, {}, {}};
    ChartData::Extra unit{QStringLiteral("Unité"), {}, {}};
    ChartData::Extra cost{QStringLiteral("Coût (DA)"), QStringLiteral("#,##0.00"), {}};
    ChartData::Extra usage{QStringLiteral("Km ou heures"), QStringLiteral("#,##0.00"), {}};
    for (int i = 0; i < figures.usage.size(); ++i) {
        const UsageCost& vehicle = figures.usage[i];
        data.categories << vehicle.label;
        series.values << vehicle.perUnit();
        OrderSelection selection =
            figureOrders(figures, QStringLiteral("%1 %2, véhicule : %3")
                                      .arg(costWord(figures), periodWords(figures), vehicle.label));
        // The vehicle key comes from the usage row itself rather than from a CostShare.
        selection.vehicle = OrderSelection::Key::of(vehicle.vehicle);
        series.orders << selection;
        data.notes << QStringLiteral("DA/%1").arg(vehicle.unit);
        unit.values << vehicle.unit;
        cost.values << amount(vehicle.cost);
        usage.values << vehicle.usage;
    }
    data.bars << series;
    data.extras << unit << cost << usage;
    // A mark is added only for a unit whose median exists, spanning from the first to the last
    // vehicle with that unit; with units km, h, km the km mark spans categories 0 to 2 and the h
    // mark 1 to 1.
    for (const QString& which : {QStringLiteral("km"), QStringLiteral("h")}) {
        const std::optional<double> median = figures.medianPerUnit(which);
        if (!median)
            continue;
        int first = -1;
        int last = -1;
        for (int i = 0; i < figures.usage.size(); ++i)
            if (figures.usage[i].unit == which) {
                first = first < 0 ? i : first;
                last = i;
            }
        data.marks.append({QStringLiteral("Médiane du parc (DA/%1)").arg(which), *median, first, last});
    }
    return data;
}

} // namespace reports
