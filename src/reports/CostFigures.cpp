#include "reports/CostFigures.h"

#include "dataaccess/Connection.h"
#include "reports/MonthlyCostTotals.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace reports {

namespace {

using Key = OrderSelection::Key;

const QString kCurrent = QStringLiteral("CUR");
const QString kPrevious = QStringLiteral("PRE");

QString amountColumn(AmountBasis basis) {
    return basis == AmountBasis::WithVat ? QStringLiteral("p.MONTANT_TTC_PIECES")
                                         : QStringLiteral("p.MONTANT_HT_PIECES");
}
// The same amount in a table of monthly totals.
QString totalColumn(AmountBasis basis) {
    return basis == AmountBasis::WithVat ? QStringLiteral("t.MONTANT_TTC") : QStringLiteral("t.MONTANT_HT");
}

Cents centsValue(const QVariant& value) {
    return value.isNull() ? 0 : Cents(std::llround(value.toDouble()));
}

// A period as the figures read it: its whole months from the folder's monthly totals (as t),
// the days before the first whole month and after the last one from the lines themselves (as
// r, p and f); without totals, every day from the lines. An order is completed on one day, so
// the two parts never count the same line.
class PeriodParts {
public:
    PeriodParts(const OrderSelection& period, const QString& prefix, bool totals) : prefix_(prefix) {
        QDate firstWhole = monthlyTotals::monthOf(period.from);
        if (firstWhole != period.from)
            firstWhole = firstWhole.addMonths(1);
        QDate lastWhole = monthlyTotals::monthOf(period.to);
        if (period.to != lastWhole.addMonths(1).addDays(-1))
            lastWhole = lastWhole.addMonths(-1);
        if (totals && firstWhole <= lastWhole) {
            whole_ = {firstWhole, lastWhole};
            subdivision_ = period.subdivision;
            addLive(period, period.from, firstWhole.addDays(-1));
            addLive(period, lastWhole.addMonths(1), period.to);
        } else {
            addLive(period, period.from, period.to);
        }
    }

    bool hasWhole() const { return whole_.has_value(); }
    bool hasLive() const { return !live_.isEmpty(); }
    // The condition on a row of monthly totals `t`.
    QString wholeCondition() const {
        if (!whole_)
            return QStringLiteral("1 = 0");
        QString condition = QStringLiteral("t.MOIS between :%1W_FROM and :%1W_TO").arg(prefix_);
        if (subdivision_.isNone())
            condition += QStringLiteral(" and t.ID_SUBDIVISION is null");
        else if (!subdivision_.isAny())
            condition += QStringLiteral(" and t.ID_SUBDIVISION = :%1W_SUB").arg(prefix_);
        return condition;
    }
    // The condition on a line p of an order r, its part's family f.
    QString liveCondition() const {
        if (live_.isEmpty())
            return QStringLiteral("1 = 0");
        QStringList conditions;
        for (qsizetype i = 0; i < live_.size(); ++i)
            conditions << QStringLiteral("(%1)").arg(live_[i].lineCondition(
                QStringLiteral("r"), QStringLiteral("p"), QStringLiteral("f"), livePrefix(i)));
        return conditions.join(QStringLiteral(" or "));
    }
    QVariantHash params() const {
        QVariantHash values;
        for (qsizetype i = 0; i < live_.size(); ++i)
            values.insert(live_[i].params(livePrefix(i)));
        if (whole_) {
            values.insert(prefix_ + QStringLiteral("W_FROM"), whole_->first);
            values.insert(prefix_ + QStringLiteral("W_TO"), whole_->second);
            if (!subdivision_.isAny() && !subdivision_.isNone())
                values.insert(prefix_ + QStringLiteral("W_SUB"), subdivision_.value());
        }
        return values;
    }

private:
    void addLive(const OrderSelection& period, const QDate& from, const QDate& to) {
        if (from > to && hasWhole())
            return;
        OrderSelection days = period;
        days.from = from;
        days.to = to;
        live_ << days;
    }
    QString livePrefix(qsizetype piece) const { return prefix_ + QStringLiteral("L%1").arg(piece); }

    QString prefix_;
    std::optional<std::pair<QDate, QDate>> whole_; // first days of the first and last whole months
    Key subdivision_ = Key::any();
    QVector<OrderSelection> live_;
};

// The statement that reads both parts of a period: `whole` over the totals t, `live` over
// the lines, added by a union when both have something to read.
QString bothParts(const PeriodParts& period, const QString& whole, const QString& live) {
    QStringList parts;
    if (period.hasWhole())
        parts << whole;
    if (period.hasLive())
        parts << live;
    return parts.join(QStringLiteral(" union all "));
}

// The period's cost and orders grouped by `keys` (the same columns, named alike, in the totals
// t of `totalsTable` and in the lines r, p and f), both parts in one statement.
QString costGroups(const PeriodParts& period, AmountBasis basis, const QString& totalsTable,
                   const QString& totalsKeys, const QString& lineKeys, bool family) {
    const int keyCount = int(totalsKeys.count(QLatin1Char(',')) + 1);
    QStringList positions;
    for (int key = 1; key <= keyCount; ++key)
        positions << QString::number(key);
    return bothParts(
        period,
        QStringLiteral("select %1, cast(sum(%2) as double precision) C, sum(t.NB_BONS) N from %3 t "
                       "where %4 group by %5")
            .arg(totalsKeys, totalColumn(basis), totalsTable, period.wholeCondition(),
                 positions.join(QStringLiteral(", "))),
        QStringLiteral("select %1, sum(%2) C, count(distinct r.ID_REPARATION) N %3 group by %4")
            .arg(lineKeys, centsOf(amountColumn(basis)), costLinesWhere(period.liveCondition(), family),
                 positions.join(QStringLiteral(", "))));
}

// Both periods by month and by who did the work: the months, and the totals of both periods.
void readMonths(const da::Connection& connection, const CostRequest& request, bool totals,
                CostFigures& figures) {
    const PeriodParts current(request.selection(), kCurrent, totals);
    const PeriodParts previous(request.selection(true), kPrevious, totals);
    QStringList parts;
    if (current.hasWhole() || previous.hasWhole())
        parts << QStringLiteral("select extract(year from t.MOIS), extract(month from t.MOIS), t.TRAVAUX, "
                                "iif(%1, 1, 0), iif(%2, 1, 0), cast(sum(%3) as double precision) from "
                                "COUT_MOIS_TRAVAUX t where (%1) or (%2) group by 1, 2, 3, 4, 5")
                     .arg(current.wholeCondition(), previous.wholeCondition(), totalColumn(request.basis));
    if (current.hasLive() || previous.hasLive())
        parts << QStringLiteral(
                     "select extract(year from r.DATE_ACHEVEMENT), extract(month from r.DATE_ACHEVEMENT), "
                     "%1, iif(%2, 1, 0), iif(%3, 1, 0), sum(%4) %5 group by 1, 2, 3, 4, 5")
                     .arg(workKind(QStringLiteral("p")), current.liveCondition(), previous.liveCondition(),
                          centsOf(amountColumn(request.basis)),
                          costLinesWhere(QStringLiteral("(%1) or (%2)")
                                             .arg(current.liveCondition(), previous.liveCondition())));
    QVariantHash params = current.params();
    params.insert(previous.params());
    QMap<QDate, MonthCost> months;
    for (QDate month(request.from.year(), request.from.month(), 1); month <= request.to;
         month = month.addMonths(1))
        months.insert(month, MonthCost{month});
    for (const da::Row& row : connection.select(parts.join(QStringLiteral(" union all ")), params).rows) {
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
QMap<ShareKey, CostShare> readFleet(const da::Connection& connection, const CostRequest& request, bool totals,
                                    CostFigures& figures) {
    const PeriodParts period(request.selection(), kCurrent, totals);
    const QString groups = costGroups(period, request.basis, QStringLiteral("COUT_MOIS_VEHICULE"),
                                      QStringLiteral("t.ID_SUBDIVISION S, t.ID_VEHICULE V"),
                                      QStringLiteral("r.ID_SUBDIVISION S, r.ID_VEHICULE V"), false);
    const QString sql =
        QStringLiteral("select g.S, g.V, g.C, g.N, %1, %2 from (%3) g")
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
                groups);
    QVariantHash params = period.params();
    // The labels of reference rows deleted since come from the period's orders.
    params.insert(QStringLiteral("CUR_FROM"), request.from);
    params.insert(QStringLiteral("CUR_TO"), request.to);
    QMap<ShareKey, CostShare> subdivisions;
    QMap<ShareKey, CostShare> vehicles;
    for (const da::Row& row : connection.select(sql, params).rows) {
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

void readFamilies(const da::Connection& connection, const CostRequest& request, bool totals,
                  CostFigures& figures) {
    const PeriodParts period(request.selection(), kCurrent, totals);
    const QString groups =
        costGroups(period, request.basis, QStringLiteral("COUT_MOIS_FAMILLE"),
                   QStringLiteral("t.ID_FAMILLIE_PIECES K"), QStringLiteral("f.ID_FAMILLIE_PIECES K"), true);
    const QString sql =
        QStringLiteral("select g.K, g.C, g.N, coalesce((select f.FAMILLIE_PIECES from "
                       "FAMILLIES_PIECES f where f.ID_FAMILLIE_PIECES = g.K), 'Sans famille') "
                       "from (%1) g")
            .arg(groups);
    // A family read from both parts of the period adds them up.
    QMap<ShareKey, CostShare> families;
    for (const da::Row& row : connection.select(sql, period.params()).rows) {
        const Key key = Key::fromValue(row[0]);
        CostShare& share = families[shareKey(key)];
        share.key = key;
        share.label = row[3].toString();
        share.cost += centsValue(row[1]);
        share.orders += row[2].toInt();
    }
    figures.families = families.values().toVector();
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

QString costLinesWhere(const QString& condition, bool family) {
    QString from = QStringLiteral(
        "from REPARATION r left join REPARATION_PIECES p on p.ID_REPARATION = r.ID_REPARATION");
    if (family)
        from += QLatin1Char(' ') + OrderSelection::familyJoin(QStringLiteral("p"), QStringLiteral("f"));
    return from + QStringLiteral(" where (%1) and p.ID_RP is not null").arg(condition);
}

QString workKind(const QString& line) {
    return QStringLiteral("decode(%1.TYPE_REP, 'Interne', 1, 'Externe', 2, 3)").arg(line);
}

QString centsOf(const QString& column) {
    // Rounding the binary value would give 5800.20 for a typed 5800.205: a value that lies
    // within half a unit of its fifteenth significant digit below a half is the half itself.
    return QStringLiteral("iif(%1 = 0, 0, sign(%1) * floor(abs(%1) * 100 + 0.5 + "
                          "power(10, floor(log10(abs(%1))) - 12) / 2))")
        .arg(column);
}

CostFigures computeCostFigures(const da::Connection& connection, const CostRequest& request,
                               const MeterUsage& meters, FigureSource source) {
    CostFigures figures;
    figures.request = request;
    // Totals that cannot be brought up to date are not read: every figure then comes from the
    // lines, slower but right.
    const bool totals = source == FigureSource::MonthlyTotals && monthlyTotals::refresh(connection);
    readMonths(connection, request, totals, figures);
    const QMap<ShareKey, CostShare> vehicles = readFleet(connection, request, totals, figures);
    readFamilies(connection, request, totals, figures);
    readUsage(connection, request, meters, vehicles, figures);
    return figures;
}

} // namespace reports
