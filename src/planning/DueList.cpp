#include "planning/DueList.h"

#include "dataaccess/ColumnStore.h"
#include "dataaccess/Connection.h"
#include "dataaccess/Dataset.h"
#include "planning/Plans.h"

#include <QHash>
#include <QObject>
#include <algorithm>
#include <cmath>

namespace planning {

namespace {

struct Vehicle {
    int id = 0;
    QString name;
    QString registration;
    QString kind;
    QVariant subdivision;
    QString subdivisionName;
};

struct PlanRule {
    Plan plan;
    QString partLabel;
    QString labelKey; // the label that tells which plans override one another
};

// One reading on the vehicle's continuous scale: a replaced meter goes on from where the old
// one was last read.
struct Point {
    QDate date;
    double value = 0;      // as read on the meter of the day
    double continuous = 0; // on the continuous scale
    double offset = 0;     // continuous - value
};

struct Done {
    int id = 0;
    QDate date;
    std::optional<double> meter;
    QVariant order;
    QString orderNumber;
};

// The completions of one vehicle: the last by order line of each part, the last by hand of
// each plan label.
struct VehicleDone {
    QHash<int, Done> byPart;
    QHash<QString, Done> byLabel;
};

QString labelKey(const QString& label) {
    return label.simplified().toCaseFolded();
}

int rank(PlanScope scope) {
    switch (scope) {
    case PlanScope::Vehicle:
        return 3;
    case PlanScope::Subdivision:
        return 2;
    case PlanScope::Kind:
        break;
    }
    return 1;
}

bool later(const Done& a, const Done& b) {
    return a.date != b.date ? a.date > b.date : a.id > b.id;
}

std::optional<double> optionalNumber(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    return value.toDouble();
}

std::optional<int> positive(const QVariant& value) {
    if (value.isNull() || value.toInt() <= 0)
        return std::nullopt;
    return value.toInt();
}

// The vehicle's meter on the continuous scale at a date: between two readings, on the line
// joining them; before the first or after the last, the nearest one.
std::optional<double> continuousAt(const QVector<Point>& points, const QDate& date) {
    if (points.isEmpty() || !date.isValid())
        return std::nullopt;
    const Point* before = nullptr;
    const Point* after = nullptr;
    for (const Point& point : points) {
        if (point.date <= date)
            before = &point;
        else {
            after = &point;
            break;
        }
    }
    if (before && after) {
        const double span = double(before->date.daysTo(after->date));
        const double part = double(before->date.daysTo(date));
        return before->continuous + (after->continuous - before->continuous) * (span > 0 ? part / span : 0);
    }
    return before ? before->continuous : after->continuous;
}

// The offset in force at a date: that of the last reading on or before it.
double offsetAt(const QVector<Point>& points, const QDate& date) {
    double offset = points.isEmpty() ? 0 : points.first().offset;
    for (const Point& point : points) {
        if (point.date > date)
            break;
        offset = point.offset;
    }
    return offset;
}

// Use per day over the recent readings; none when they span less than two weeks.
std::optional<double> dailyUse(const QVector<Point>& points) {
    if (points.size() < 2)
        return std::nullopt;
    const Point& last = points.last();
    for (const int window : {recentUseDays, 365, 0}) {
        const Point* first = nullptr;
        for (const Point& point : points)
            if (window == 0 || point.date.daysTo(last.date) <= window) {
                first = &point;
                break;
            }
        if (!first)
            continue;
        const qint64 days = first->date.daysTo(last.date);
        if (days >= 14)
            return (last.continuous - first->continuous) / double(days);
    }
    return std::nullopt;
}

struct Inputs {
    QVector<Vehicle> vehicles;
    QVector<PlanRule> plans;
    QHash<int, QVector<Point>> points;
    QHash<int, VehicleDone> done;
};

Inputs read(const da::Connection& connection) {
    Inputs in;
    const da::ResultSet vehicles = connection.select(QStringLiteral(
        "select v.ID_VEHICULE, v.NOM_VEHICULE, v.IMATRTICULE_VEHICULE, v.TYPE_VEHICULE, v.ID_SUBDIVISION, "
        "s.LEB_SUBDIVISION from VEHICULE v left join SUBDIVISION s on s.ID_SUBDIVISION = v.ID_SUBDIVISION "
        "order by s.LEB_SUBDIVISION, v.NOM_VEHICULE, v.ID_VEHICULE"));
    in.vehicles.reserve(vehicles.rows.size());
    for (const da::Row& row : vehicles.rows)
        in.vehicles.append({row[0].toInt(), row[1].toString(), row[2].toString(), row[3].toString(), row[4],
                            row[5].toString()});

    const da::ResultSet plans = connection.select(QStringLiteral(
        "select p.ID_PLAN, p.LIBELLE_PLAN, p.PORTEE_PLAN, p.TYPE_VEHICULE, p.ID_SUBDIVISION, p.ID_VEHICULE, "
        "p.INTERVALLE_KM, p.INTERVALLE_HEURES, p.INTERVALLE_JOURS, p.MARGE_KM, p.MARGE_HEURES, "
        "p.MARGE_JOURS, "
        "p.ID_PIECES, p.OBSERVATION_PLAN, b.LIBELLE_PIECES from PLAN_ENTRETIEN p "
        "left join BIB_PIECES b on b.ID_PIECES = p.ID_PIECES order by p.ID_PLAN"));
    for (const da::Row& row : plans.rows) {
        QVariantHash values;
        for (int column = 0; column < plans.fields.size(); ++column)
            values.insert(plans.fields[column], row[column]);
        PlanRule rule{Plan::fromRow(values), row[14].toString(), {}};
        rule.labelKey = labelKey(rule.plan.label);
        in.plans.append(rule);
    }

    // Readings in the unit of the vehicle's present kind only: a kind changed since leaves
    // the other unit's readings out of the sums.
    const da::ResultSet readings = connection.select(QStringLiteral(
        "select rc.ID_VEHICULE, rc.DATE_RELEVE, rc.VALEUR_RELEVE, iif(rc.REMPLACEMENT = 'True', 1, 0), "
        "iif(rc.UNITE_RELEVE = 'h', 1, 0) from RELEVE_COMPTEUR rc "
        "order by rc.ID_VEHICULE, rc.DATE_RELEVE, rc.ID_RELEVE"));
    QHash<int, MeterUnit> units;
    for (const Vehicle& vehicle : std::as_const(in.vehicles))
        units.insert(vehicle.id, unitOfKind(vehicle.kind));
    QVector<Point>* series = nullptr;
    int seriesVehicle = -1;
    for (const da::Row& row : readings.rows) {
        const int vehicle = row[0].toInt();
        const auto unit = units.constFind(vehicle);
        if (unit == units.constEnd() ||
            (row[4].toInt() == 1 ? MeterUnit::Hours : MeterUnit::Kilometres) != *unit)
            continue;
        if (vehicle != seriesVehicle) {
            series = &in.points[vehicle];
            seriesVehicle = vehicle;
        }
        Point point;
        point.date = row[1].toDate();
        point.value = row[2].toDouble();
        const bool replaced = row[3].toInt() == 1;
        if (series->isEmpty())
            point.offset = 0;
        else if (replaced)
            point.offset = series->last().continuous - point.value;
        else
            point.offset = series->last().offset;
        point.continuous = point.value + point.offset;
        series->append(point);
    }

    QHash<int, QString> planLabels;
    for (const PlanRule& rule : std::as_const(in.plans))
        planLabels.insert(rule.plan.id.toInt(), rule.labelKey);
    // A completion carries its order's number, so that the list never looks into the orders (a
    // lookup per completion in a large REPARATION costs more than the rest of the list). A plain
    // scan, the last of each kept below, is quicker than letting the engine rank them.
    const da::ResultSet done = connection.select(QStringLiteral(
        "select e.ID_EFFECTUE, e.ID_VEHICULE, e.DATE_EFFECTUE, e.COMPTEUR_EFFECTUE, e.ID_PIECES, e.ID_PLAN, "
        "e.ID_REPARATION, e.NUM_REPARATION from ENTRETIEN_EFFECTUE e"));
    for (const da::Row& row : done.rows) {
        const Done item{row[0].toInt(), row[2].toDate(), optionalNumber(row[3]), row[6], row[7].toString()};
        VehicleDone& vehicle = in.done[row[1].toInt()];
        if (!row[5].isNull()) {
            const QString key = planLabels.value(row[5].toInt());
            if (key.isEmpty())
                continue;
            const auto it = vehicle.byLabel.constFind(key);
            if (it == vehicle.byLabel.constEnd() || later(item, *it))
                vehicle.byLabel.insert(key, item);
        } else if (!row[4].isNull()) {
            const auto it = vehicle.byPart.constFind(row[4].toInt());
            if (it == vehicle.byPart.constEnd() || later(item, *it))
                vehicle.byPart.insert(row[4].toInt(), item);
        }
    }
    return in;
}

bool applies(const Plan& plan, const Vehicle& vehicle) {
    switch (plan.scope) {
    case PlanScope::Kind:
        return plan.kind.trimmed().compare(vehicle.kind.trimmed(), Qt::CaseInsensitive) == 0;
    case PlanScope::Subdivision:
        return !vehicle.subdivision.isNull() && plan.subdivision.toInt() == vehicle.subdivision.toInt();
    case PlanScope::Vehicle:
        return plan.vehicle.toInt() == vehicle.id;
    }
    return false;
}

DueRow dueRow(const Vehicle& vehicle, const PlanRule& rule, const QVector<Point>& points,
              const VehicleDone* done, const QDate& today) {
    const Plan& plan = rule.plan;
    DueRow row;
    row.vehicle = vehicle.id;
    row.vehicleName = vehicle.name;
    row.registration = vehicle.registration;
    row.kind = vehicle.kind;
    row.subdivision = vehicle.subdivision;
    row.subdivisionName = vehicle.subdivisionName;
    row.plan = plan.id;
    row.planLabel = plan.label;
    row.part = plan.part;
    row.partLabel = rule.partLabel;
    row.unit = unitOfKind(vehicle.kind);

    const bool hours = row.unit == MeterUnit::Hours;
    const std::optional<int> meterInterval = positive(hours ? plan.hours : plan.kilometres);
    const std::optional<int> dayInterval = positive(plan.days);
    const double meterMargin = (hours ? plan.marginHours : plan.marginKilometres).toDouble();
    const qint64 dayMargin = plan.marginDays.toInt();

    // The last completion: by a line of the plan's part, or by hand under the plan's label.
    std::optional<Done> last;
    if (done) {
        if (!plan.part.isNull()) {
            const auto byPart = done->byPart.constFind(plan.part.toInt());
            if (byPart != done->byPart.constEnd())
                last = *byPart;
        }
        const auto byHand = done->byLabel.constFind(rule.labelKey);
        if (byHand != done->byLabel.constEnd() && (!last || later(*byHand, *last)))
            last = *byHand;
    }

    QStringList remarks;
    const double currentOffset = points.isEmpty() ? 0 : points.last().offset;
    if (!points.isEmpty())
        row.currentMeter = points.last().value;

    // Where the count starts: the last completion, else the first reading.
    QDate baseDate;
    std::optional<double> baseContinuous;
    if (last) {
        row.lastDate = last->date;
        row.lastOrder = last->order;
        row.lastOrderNumber = last->orderNumber;
        baseDate = last->date;
        if (last->meter) {
            baseContinuous = *last->meter + offsetAt(points, last->date);
            row.lastMeter = last->meter;
        } else if (meterInterval) {
            baseContinuous = continuousAt(points, last->date);
            if (baseContinuous) {
                row.lastMeter = *baseContinuous - offsetAt(points, last->date);
                remarks << QObject::tr("compteur estimé");
            }
        }
        if (last->order.isNull())
            remarks << QObject::tr("fait à la main");
    } else {
        remarks << QObject::tr("jamais fait");
        if (!points.isEmpty()) {
            baseDate = points.first().date;
            baseContinuous = points.first().continuous;
            remarks << QObject::tr("compté depuis le premier relevé");
        }
    }

    if (dayInterval && baseDate.isValid()) {
        row.dueDate = baseDate.addDays(*dayInterval);
        row.remainingDays = today.daysTo(row.dueDate);
    }
    if (meterInterval && baseContinuous) {
        const double dueContinuous = *baseContinuous + *meterInterval;
        row.dueMeter = dueContinuous - currentOffset;
        if (!points.isEmpty()) {
            row.remainingMeter = dueContinuous - points.last().continuous;
            if (const std::optional<double> use = dailyUse(points); use && *use > 0)
                row.forecastDate = points.last().date.addDays(qint64(std::ceil(*row.remainingMeter / *use)));
        }
    }
    if (meterInterval && points.isEmpty())
        remarks << QObject::tr("aucun relevé du compteur");

    const bool known = row.remainingDays || row.remainingMeter;
    if (!known) {
        // Nothing to count from: never done is late, done but unmeasured asks for a reading.
        row.status = last ? DueStatus::Soon : DueStatus::Overdue;
    } else if ((row.remainingDays && *row.remainingDays < 0) ||
               (row.remainingMeter && *row.remainingMeter < 0)) {
        row.status = DueStatus::Overdue;
    } else if ((row.remainingDays && *row.remainingDays <= dayMargin) ||
               (row.remainingMeter && *row.remainingMeter <= meterMargin) ||
               (row.forecastDate.isValid() && today.daysTo(row.forecastDate) <= dayMargin)) {
        row.status = DueStatus::Soon;
    } else {
        row.status = DueStatus::UpToDate;
    }
    row.remark = remarks.join(QStringLiteral(", "));
    return row;
}

int statusRank(DueStatus status) {
    switch (status) {
    case DueStatus::Overdue:
        return 0;
    case DueStatus::Soon:
        return 1;
    case DueStatus::UpToDate:
        break;
    }
    return 2;
}

} // namespace

QString statusText(DueStatus status) {
    switch (status) {
    case DueStatus::Overdue:
        return QObject::tr("en retard");
    case DueStatus::Soon:
        return QObject::tr("bientôt");
    case DueStatus::UpToDate:
        break;
    }
    return QObject::tr("à jour");
}

QDate DueRow::expectedDate() const {
    if (dueDate.isValid() && forecastDate.isValid())
        return std::min(dueDate, forecastDate);
    return dueDate.isValid() ? dueDate : forecastDate;
}

QVector<DueRow> DueList::compute(const QDate& today) const {
    const Inputs in = read(connection_);

    // The plans by what they apply to, so that each vehicle looks only at its own.
    QHash<QString, QVector<int>> byKind;
    QHash<int, QVector<int>> bySubdivision;
    QHash<int, QVector<int>> byVehicle;
    for (int i = 0; i < in.plans.size(); ++i) {
        const Plan& plan = in.plans[i].plan;
        switch (plan.scope) {
        case PlanScope::Kind:
            byKind[plan.kind.trimmed().toCaseFolded()].append(i);
            break;
        case PlanScope::Subdivision:
            bySubdivision[plan.subdivision.toInt()].append(i);
            break;
        case PlanScope::Vehicle:
            byVehicle[plan.vehicle.toInt()].append(i);
            break;
        }
    }

    static const QVector<Point> noPoints;
    QVector<DueRow> rows;
    rows.reserve(in.vehicles.size() * 4);
    for (const Vehicle& vehicle : in.vehicles) {
        // The plan that counts for each label: the most specific scope, then the newest plan.
        QHash<QString, int> chosen;
        QVector<int> order;
        const auto consider = [&](const QVector<int>& candidates) {
            for (const int index : candidates) {
                const PlanRule& rule = in.plans[index];
                if (!applies(rule.plan, vehicle))
                    continue;
                const auto it = chosen.find(rule.labelKey);
                if (it == chosen.end()) {
                    chosen.insert(rule.labelKey, index);
                    order.append(index);
                    continue;
                }
                const Plan& held = in.plans[*it].plan;
                if (rank(rule.plan.scope) > rank(held.scope) ||
                    (rank(rule.plan.scope) == rank(held.scope) && rule.plan.id.toInt() > held.id.toInt())) {
                    order[order.indexOf(*it)] = index;
                    *it = index;
                }
            }
        };
        consider(byKind.value(vehicle.kind.trimmed().toCaseFolded()));
        if (!vehicle.subdivision.isNull())
            consider(bySubdivision.value(vehicle.subdivision.toInt()));
        consider(byVehicle.value(vehicle.id));
        if (order.isEmpty())
            continue;

        const auto points = in.points.constFind(vehicle.id);
        const QVector<Point>& series = points == in.points.constEnd() ? noPoints : *points;
        const auto done = in.done.constFind(vehicle.id);
        const MeterUnit unit = unitOfKind(vehicle.kind);
        for (const int index : std::as_const(order)) {
            const Plan& plan = in.plans[index].plan;
            // A plan with nothing to count on this vehicle's meter or calendar is not its plan.
            if (!positive(unit == MeterUnit::Hours ? plan.hours : plan.kilometres) && !positive(plan.days))
                continue;
            rows.append(dueRow(vehicle, in.plans[index], series,
                               done == in.done.constEnd() ? nullptr : &*done, today));
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const DueRow& a, const DueRow& b) {
        if (a.status != b.status)
            return statusRank(a.status) < statusRank(b.status);
        const QDate ea = a.expectedDate();
        const QDate eb = b.expectedDate();
        if (ea.isValid() != eb.isValid())
            return ea.isValid();
        return ea < eb;
    });
    return rows;
}

DueCounts countDue(const QVector<DueRow>& rows, const QDate& today, int days) {
    DueCounts counts;
    for (const DueRow& row : rows) {
        if (row.status == DueStatus::Overdue) {
            ++counts.overdue;
            continue;
        }
        const QDate expected = row.expectedDate();
        if ((expected.isValid() && today.daysTo(expected) <= days) ||
            (!expected.isValid() && row.status == DueStatus::Soon))
            ++counts.soon;
    }
    return counts;
}

QString noticeText(const DueCounts& counts) {
    return QObject::tr("%1 entretiens en retard, %2 à prévoir sous 30 jours")
        .arg(counts.overdue)
        .arg(counts.soon);
}

QStringList dueFields() {
    return {QStringLiteral("ID_VEHICULE"),
            QStringLiteral("ID_PLAN"),
            QStringLiteral("LEB_SUBDIVISION"),
            QStringLiteral("NOM_VEHICULE"),
            QStringLiteral("IMATRTICULE_VEHICULE"),
            QStringLiteral("TYPE_VEHICULE"),
            QStringLiteral("LIBELLE_PLAN"),
            QStringLiteral("LIBELLE_PIECES"),
            QStringLiteral("UNITE"),
            QStringLiteral("DATE_DERNIER"),
            QStringLiteral("COMPTEUR_DERNIER"),
            QStringLiteral("BON_DERNIER"),
            QStringLiteral("DATE_PROCHAIN"),
            QStringLiteral("COMPTEUR_PROCHAIN"),
            QStringLiteral("RESTE_JOURS"),
            QStringLiteral("RESTE_COMPTEUR"),
            QStringLiteral("DATE_PREVUE"),
            QStringLiteral("COMPTEUR_ACTUEL"),
            QStringLiteral("ETAT"),
            QStringLiteral("REMARQUE"),
            QStringLiteral("ID_SUBDIVISION"),
            QStringLiteral("ID_PIECES"),
            QStringLiteral("ID_REPARATION")};
}

void fillDueDataset(da::Dataset& dataset, const QVector<DueRow>& rows) {
    const QMetaType integer = QMetaType::fromType<int>();
    const QMetaType number = QMetaType::fromType<double>();
    const QMetaType date = QMetaType::fromType<QDate>();
    const QMetaType text = QMetaType::fromType<QString>();
    da::ColumnStore store({integer, integer, text,   text, text,    text,    text,   text,
                           text,    date,    number, text, date,    number,  number, number,
                           date,    number,  text,   text, integer, integer, integer});
    const auto meter = [number](const std::optional<double>& value) {
        return value ? QVariant(*value) : QVariant(number);
    };
    const auto day = [date](const QDate& value) {
        return value.isValid() ? QVariant(value) : QVariant(date);
    };
    const auto whole = [integer](const QVariant& value) {
        return value.isNull() ? QVariant(integer) : QVariant(value.toInt());
    };
    for (const DueRow& row : rows) {
        const QVariant values[] = {whole(row.vehicle),
                                   whole(row.plan),
                                   row.subdivisionName,
                                   row.vehicleName,
                                   row.registration,
                                   row.kind,
                                   row.planLabel,
                                   row.partLabel,
                                   unitCode(row.unit),
                                   day(row.lastDate),
                                   meter(row.lastMeter),
                                   row.lastOrderNumber,
                                   day(row.dueDate),
                                   meter(row.dueMeter),
                                   row.remainingDays ? QVariant(double(*row.remainingDays))
                                                     : QVariant(number),
                                   meter(row.remainingMeter),
                                   day(row.forecastDate),
                                   meter(row.currentMeter),
                                   statusText(row.status),
                                   row.remark,
                                   whole(row.subdivision),
                                   whole(row.part),
                                   whole(row.lastOrder)};
        store.appendRow([&values](int column) { return values[column]; });
    }
    dataset.assign(dueFields(), std::move(store));
}

} // namespace planning
