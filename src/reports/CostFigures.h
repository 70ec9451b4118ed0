#pragma once

#include "core/OrderSelection.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace da {
class Connection;
}

namespace reports {

// Which line amount the figures add: MONTANT_TTC_PIECES (with VAT, what the statistics window's
// "Montant" column and footer show) or MONTANT_HT_PIECES (before VAT, the printed sheets' total).
enum class AmountBasis { WithVat, BeforeVat };

// What the dashboard shows: the lines of the orders completed in [from, to] (DATE_ACHEVEMENT,
// both bounds included, as the statistics list them), for the whole fleet or one subdivision,
// compared with the same dates a year before.
struct CostRequest {
    QDate from;
    QDate to;
    std::optional<int> subdivision;
    AmountBasis basis = AmountBasis::WithVat;

    QDate previousFrom() const { return from.addYears(-1); }
    QDate previousTo() const { return to.addYears(-1); }
    // The orders behind every figure of the period (or of the year before).
    OrderSelection selection(bool previousYear = false) const;
    bool operator==(const CostRequest& other) const = default;
};

// An amount added up to the cent: each line rounded to the cent half away from zero as the
// decimal amount it stands for, then the rounded lines added exactly, as the printed sheets add
// them.
using Cents = qint64;

// One month of the period: its lines by who did them (TYPE_REP), and the same month a year before.
struct MonthCost {
    QDate month; // the first day of the month
    Cents internal = 0;
    Cents external = 0;
    Cents unspecified = 0; // lines whose TYPE_REP is neither "Interne" nor "Externe"
    Cents previousYear = 0;
    Cents total() const { return internal + external + unspecified; }
};

// One bar of a ranking (a subdivision, a part family, a vehicle): its key, its label and what it
// adds up to, with the number of orders holding its lines.
struct CostShare {
    OrderSelection::Key key = OrderSelection::Key::any();
    QString label;
    Cents cost = 0;
    int orders = 0;
};

// What a vehicle cost for each km (or hour) of use in the period.
struct UsageCost {
    int vehicle = 0;
    QString label;
    Cents cost = 0;
    double usage = 0; // km or hours run in the period
    QString unit;     // "km" or "h"
    double perUnit() const { return usage > 0 ? double(cost) / 100.0 / usage : 0; }
};

struct CostFigures {
    CostRequest request;
    Cents total = 0;
    int orders = 0;
    Cents previousTotal = 0;
    QVector<MonthCost> months;
    QVector<CostShare> subdivisions; // most costly first
    QVector<CostShare> families;     // most costly first
    QVector<CostShare> vehicles;     // the most costly, at most kTopVehicles
    // Cost per km / per hour: the vehicles with readings in the period; `usageMissing` says why
    // there are none when the folder keeps no readings.
    QVector<UsageCost> usage;
    QString usageMissing;

    static constexpr int kTopVehicles = 20;

    Cents average() const { return orders > 0 ? (total + (total >= 0 ? orders : -orders) / 2) / orders : 0; }
    // The change against the year before, in percent; nothing when the year before cost nothing.
    std::optional<double> change() const;
    // The fleet's median cost per unit among the vehicles measured in that unit.
    std::optional<double> medianPerUnit(const QString& unit) const;
};

// Where the meter readings come from. The folder's readings give, for each vehicle, the km or
// hours run between two dates; until a folder keeps readings, sql() is empty and missing() says
// why the cost per km cannot be shown.
class MeterUsage {
public:
    virtual ~MeterUsage() = default;
    // A select of ID_VEHICULE, USAGE (km or hours run in [:USE_FROM, :USE_TO]) and UNIT ("km" or
    // "h"), one row per vehicle with readings; empty when there are no readings to read.
    virtual QString sql(const da::Connection& connection) const = 0;
    virtual QString missing() const = 0;
};

// A folder without readings to read (the figures of a test, a folder still being made).
class NoMeterUsage : public MeterUsage {
public:
    QString sql(const da::Connection&) const override { return {}; }
    QString missing() const override;
};

// The folder's own readings (RELEVE_COMPTEUR): the use in a period is the sum of the rises
// between successive readings of one meter within it; a reading of a replaced meter starts a
// new series (the drop before it is not use), and a confirmed lower reading counts no use.
class FolderMeterUsage : public MeterUsage {
public:
    QString sql(const da::Connection&) const override;
    QString missing() const override;
};

// The SQL expression of a line amount column in whole cents, rounded half away from zero as
// the decimal amount it stands for (its fifteen significant digits): 5800.205, stored as
// 5800.20499999…, gives 580021. Null stays null.
QString centsOf(const QString& column);

// The lines of the orders that meet `condition` (as r and p); `family` adds the left joins to
// each line's part family (as f). The orders come first, read by their completion date's index,
// then their lines by theirs: the left join keeps that order whatever the engine believes of the
// tables' sizes (a folder's index statistics are as old as its last restore, and an inner join
// of a folder filled since then reads every line of ten years).
QString costLinesWhere(const QString& condition, bool family = false);

// Who did a line `line` (TYPE_REP) as the figures group it: 1 "Interne", 2 "Externe", 3 any other.
QString workKind(const QString& line);

// Every figure of the dashboard on the given connection (any thread's own), in three set-based
// queries (by month, by subdivision and vehicle, by family) and one of the readings. The whole
// months of a period come from the folder's monthly totals, brought up to date first, the days
// at its edges from the lines; when the totals cannot be brought up to date, everything comes
// from the lines. Throws da::DbError.
// `Lines` reads every figure from the lines, as when the totals cannot be brought up to date.
enum class FigureSource { MonthlyTotals, Lines };
CostFigures computeCostFigures(const da::Connection& connection, const CostRequest& request,
                               const MeterUsage& meters, FigureSource source = FigureSource::MonthlyTotals);

} // namespace reports
