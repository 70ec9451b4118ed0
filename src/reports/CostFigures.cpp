#include "reports/CostFigures.h"

#include "dataaccess/Connection.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace reports {

namespace {

using Key = OrderSelection::Key;

const QString kCurrent = QStringLiteral("CUR");
const QString kPrevious = QStringLiteral("PRE");

// The lines of the orders that meet `condition`; `family` adds the left joins to each line's part
// family (as f). The orders come first, read by their completion date's index, then their lines
// by theirs: the left join keeps that order whatever the engine believes of the tables' sizes
// (a folder's index statistics are as old as its last restore, and an inner join of a folder
// filled since then reads every line of ten years).
QString linesWhere(const QString& condition, bool family = false) {
    QString from = QStringLiteral(
        "from REPARATION r left join REPARATION_PIECES p on p.ID_REPARATION = r.ID_REPARATION");
    if (family)
        from += QLatin1Char(' ') + OrderSelection::familyJoin(QStringLiteral("p"), QStringLiteral("f"));
    return from + QStringLiteral(" where (%1) and p.ID_RP is not null").arg(condition);
}

QString amountColumn(AmountBasis basis) {
    return basis == AmountBasis::WithVat ? QStringLiteral("p.MONTANT_TTC_PIECES")
                                         : QStringLiteral("p.MONTANT_HT_PIECES");
}

Cents centsValue(const QVariant& value) {
    return value.isNull() ? 0 : Cents(std::llround(value.toDouble()));
}

QVariantHash merged(QVariantHash a, const QVariantHash& b) {
    a.insert(b);
    return a;
}

// The period's condition alone (as r and p), with its parameters named CUR_*.
QString currentCondition(const CostRequest& request) {
    return request.selection().lineCondition(QStringLiteral("r"), QStringLiteral("p"), QStringLiteral("f"),
                                             kCurrent);
}
QString previousCondition(const CostRequest& request) {
    return request.selection(true).lineCondition(QStringLiteral("r"), QStringLiteral("p"),
                                                 QStringLiteral("f"), kPrevious);
}
QVariantHash bothParams(const CostRequest& request) {
    return merged(request.selection().params(kCurrent), request.selection(true).params(kPrevious));
}

// Both periods by month and by who did the work: the months, and the totals of both periods.
void readMonths(const da::Connection& connection, const CostRequest& request, CostFigures& figures) {
    const QString sql =
        QStringLiteral(
            "select extract(year from r.DATE_ACHEVEMENT), extract(month from r.DATE_ACHEVEMENT), "
            "decode(p.TYPE_REP, 'Interne', 1, 'Externe', 2, 3), iif(%1, 1, 0), iif(%2, 1, 0), sum(%3) "
            "%4 group by 1, 2, 3, 4, 5")
            .arg(currentCondition(request), previousCondition(request), centsOf(amountColumn(request.basis)),
                 linesWhere(QStringLiteral("(%1) or (%2)")
                                .arg(currentCondition(request), previousCondition(request))));
    QMap<QDate, MonthCost> months;
    for (QDate month(request.from.year(), request.from.month(), 1); month <= request.to;
         month = month.addMonths(1))
        months.insert(month, MonthCost{month});
    for (const da::Row& row : connection.select(sql, bothParams(request)).rows) {
        const QDate month(row[0].toInt(), row[1].toInt(), 1);
        const Cents cents = centsValue(row[5]);
        // With a range longer than a year, a month can be in both periods.
        if (row[3].toInt() == 1) {
            MonthCost& cost = months[month];
            switch (row[2].toInt()) {
            case 1:
                cost.internal += cents;
                break;
            case 2:
                cost.external += cents;
                break;
            default:
                cost.unspecified += cents;
            }
            figures.total += cents;
        }
        if (row[4].toInt() == 1) {
            figures.previousTotal += cents;
            const auto shown = months.find(month.addYears(1));
            if (shown != months.end())
                shown->previousYear += cents;
        }
    }
    figures.months = months.values().toVector();
}

// A label read from the reference table, else from the copy the period's orders hold (a row
// deleted since), else `unknown`; `key` is the group's key.
QString labelSql(const QString& current, const QString& copy, const QString& keyColumn, const QString& key,
                 const QString& unknown) {
    return QStringLiteral("coalesce((%1 = %5), (select first 1 %2 from REPARATION r2 where r2.%3 = %5 and "
                          "r2.DATE_ACHEVEMENT between :CUR_FROM and :CUR_TO), '%4')")
        .arg(current, copy, keyColumn, unknown, key);
}

// Most costly first; among equals, by key, the bars without a key first.
void rank(QVector<CostShare>& shares) {
    std::stable_sort(shares.begin(), shares.end(), [](const CostShare& a, const CostShare& b) {
        if (a.cost != b.cost)
            return a.cost > b.cost;
        if (a.key.isNone() != b.key.isNone())
            return a.key.isNone();
        return a.key.value() < b.key.value();
    });
}

struct ShareKey {
    bool none;
    int value;
    auto operator<=>(const ShareKey&) const = default;
};
ShareKey shareKey(const Key& key) {
    return {key.isNone(), key.value()};
}

// The period by subdivision and vehicle at once: an order has one of each, so the orders of a
// subdivision or a vehicle are the sum of its groups' orders. Gives the totals of orders, both
// rankings, and each vehicle's cost for the cost per km.
QMap<ShareKey, CostShare> readFleet(const da::Connection& connection, const CostRequest& request,
                                    CostFigures& figures) {
    const QString sql =
        QStringLiteral("select g.S, g.V, g.C, g.N, %1, %2 from (select r.ID_SUBDIVISION S, r.ID_VEHICULE V, "
                       "sum(%3) C, count(distinct r.ID_REPARATION) N %4 group by 1, 2) g")
            .arg(
                labelSql(QStringLiteral("select s.LEB_SUBDIVISION from SUBDIVISION s where s.ID_SUBDIVISION"),
                         QStringLiteral("r2.LEB_SUBDIVISION"), QStringLiteral("ID_SUBDIVISION"),
                         QStringLiteral("g.S"), QStringLiteral("Annexe non précisée")),
                labelSql(
                    QStringLiteral("select v.NOM_VEHICULE || coalesce(' (' || v.IMATRTICULE_VEHICULE || "
                                   "')', '') from VEHICULE v where v.ID_VEHICULE"),
                    QStringLiteral("r2.NOM_VEHICULE || coalesce(' (' || r2.IMATRTICULE_VEHICULE || ')', '')"),
                    QStringLiteral("ID_VEHICULE"), QStringLiteral("g.V"),
                    QStringLiteral("Véhicule non précisé")),
                centsOf(amountColumn(request.basis)), linesWhere(currentCondition(request)));
    QMap<ShareKey, CostShare> subdivisions;
    QMap<ShareKey, CostShare> vehicles;
    for (const da::Row& row : connection.select(sql, request.selection().params(kCurrent)).rows) {
        const Cents cents = centsValue(row[2]);
        const int orders = row[3].toInt();
        figures.orders += orders;
        for (auto [shares, key, label] :
             {std::tuple{&subdivisions, Key::fromValue(row[0]), row[4].toString()},
              std::tuple{&vehicles, Key::fromValue(row[1]), row[5].toString()}}) {
            CostShare& share = (*shares)[shareKey(key)];
            share.key = key;
            share.label = label;
            share.cost += cents;
            share.orders += orders;
        }
    }
    figures.subdivisions = subdivisions.values().toVector();
    rank(figures.subdivisions);
    figures.vehicles = vehicles.values().toVector();
    rank(figures.vehicles);
    if (figures.vehicles.size() > CostFigures::kTopVehicles)
        figures.vehicles.resize(CostFigures::kTopVehicles);
    return vehicles;
}

void readFamilies(const da::Connection& connection, const CostRequest& request, CostFigures& figures) {
    const QString sql =
        QStringLiteral(
            "select g.K, g.C, g.N, coalesce((select f.FAMILLIE_PIECES from FAMILLIES_PIECES f where "
            "f.ID_FAMILLIE_PIECES = g.K), 'Sans famille') from (select f.ID_FAMILLIE_PIECES K, sum(%1) C, "
            "count(distinct r.ID_REPARATION) N %2 group by 1) g")
            .arg(centsOf(amountColumn(request.basis)), linesWhere(currentCondition(request), true));
    for (const da::Row& row : connection.select(sql, request.selection().params(kCurrent)).rows)
        figures.families.append(
            {Key::fromValue(row[0]), row[3].toString(), centsValue(row[1]), row[2].toInt()});
    rank(figures.families);
}

// The readings' use per vehicle, beside each vehicle's cost in the period (nothing for a vehicle
// without repairs: it cost nothing for its km).
void readUsage(const da::Connection& connection, const CostRequest& request, const MeterUsage& meters,
               const QMap<ShareKey, CostShare>& vehicles, CostFigures& figures) {
    const QString usage = meters.sql(connection);
    if (usage.isEmpty()) {
        figures.usageMissing = meters.missing();
        return;
    }
    const QString sql =
        QStringLiteral(
            "select u.ID_VEHICULE, u.USAGE, u.UNIT, v.NOM_VEHICULE || coalesce(' (' || "
            "v.IMATRTICULE_VEHICULE || ')', '') from (%1) u left join VEHICULE v on v.ID_VEHICULE = "
            "u.ID_VEHICULE where u.USAGE > 0")
            .arg(usage);
    const QVariantHash params{{QStringLiteral("USE_FROM"), request.from},
                              {QStringLiteral("USE_TO"), request.to}};
    for (const da::Row& row : connection.select(sql, params).rows) {
        const int vehicle = row[0].toInt();
        const CostShare repairs = vehicles.value(shareKey(Key::of(vehicle)));
        const QString label = repairs.label.isEmpty() ? row[3].toString() : repairs.label;
        figures.usage.append({vehicle, label.isEmpty() ? QStringLiteral("Véhicule %1").arg(vehicle) : label,
                              repairs.cost, row[1].toDouble(), row[2].toString().trimmed()});
    }
    // Most costly per unit first, within each unit.
    std::stable_sort(figures.usage.begin(), figures.usage.end(), [](const UsageCost& a, const UsageCost& b) {
        return a.unit != b.unit ? a.unit > b.unit : a.perUnit() > b.perUnit();
    });
    if (figures.usage.isEmpty())
        figures.usageMissing = QStringLiteral("Aucun relevé de compteur dans la période : le coût au km ou à "
                                              "l'heure se calcule entre deux relevés d'un même véhicule.");
}

} // namespace

OrderSelection CostRequest::selection(bool previousYear) const {
    OrderSelection selection;
    selection.from = previousYear ? previousFrom() : from;
    selection.to = previousYear ? previousTo() : to;
    selection.subdivision = subdivision ? Key::of(*subdivision) : Key::any();
    return selection;
}

std::optional<double> CostFigures::change() const {
    if (previousTotal == 0)
        return std::nullopt;
    return (double(total) - double(previousTotal)) * 100.0 / std::abs(double(previousTotal));
}

std::optional<double> CostFigures::medianPerUnit(const QString& unit) const {
    QVector<double> values;
    for (const UsageCost& cost : usage)
        if (cost.unit == unit)
            values << cost.perUnit();
    if (values.isEmpty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString NoMeterUsage::missing() const {
    return QStringLiteral(
        "Ce dossier ne tient pas encore de relevés de compteur : le coût au km ou à l'heure "
        "s'affichera dès que des relevés (km ou heures) seront saisis.");
}

QString FolderMeterUsage::sql(const da::Connection&) const {
    return QStringLiteral(
        "select ID_VEHICULE, sum(RISE) as USAGE, UNITE_RELEVE as UNIT from ("
        "select ID_VEHICULE, UNITE_RELEVE, REMPLACEMENT, VALEUR_RELEVE - lag(VALEUR_RELEVE) over "
        "(partition by ID_VEHICULE, UNITE_RELEVE order by DATE_RELEVE, ID_RELEVE) as RISE "
        "from RELEVE_COMPTEUR where DATE_RELEVE between :USE_FROM and :USE_TO) r "
        "where RISE > 0 and REMPLACEMENT <> 'True' group by ID_VEHICULE, UNITE_RELEVE");
}

QString FolderMeterUsage::missing() const {
    return NoMeterUsage().missing();
}

QString centsOf(const QString& column) {
    // Rounding the binary value would give 5800.20 for a typed 5800.205: a value that lies
    // within half a unit of its fifteenth significant digit below a half is the half itself.
    return QStringLiteral("iif(%1 = 0, 0, sign(%1) * floor(abs(%1) * 100 + 0.5 + "
                          "power(10, floor(log10(abs(%1))) - 12) / 2))")
        .arg(column);
}

CostFigures computeCostFigures(const da::Connection& connection, const CostRequest& request,
                               const MeterUsage& meters) {
    CostFigures figures;
    figures.request = request;
    readMonths(connection, request, figures);
    const QMap<ShareKey, CostShare> vehicles = readFleet(connection, request, figures);
    readFamilies(connection, request, figures);
    readUsage(connection, request, meters, vehicles, figures);
    return figures;
}

} // namespace reports
