#pragma once

#include "planning/Meter.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

namespace da {
class Connection;
class Dataset;
} // namespace da

namespace planning {

enum class DueStatus { Overdue, Soon, UpToDate };
// "en retard", "bientôt", "à jour": the list says it in words, never by colour alone.
QString statusText(DueStatus status);

// One vehicle and one of the plans it follows, as the due list shows it. Meters are in the
// vehicle's unit and in the scale of its present meter (a replaced meter starts again).
struct DueRow {
    QVariant vehicle;
    QString vehicleName;
    QString registration;
    QString kind;
    QVariant subdivision;
    QString subdivisionName;
    QVariant plan;
    QString planLabel;
    QVariant part;
    QString partLabel;
    MeterUnit unit = MeterUnit::Kilometres;

    // Last done: by an order (its key and number) or by hand.
    QDate lastDate;
    std::optional<double> lastMeter;
    QVariant lastOrder;
    QString lastOrderNumber;

    // Next due, and what remains until then.
    QDate dueDate;
    std::optional<double> dueMeter;
    std::optional<qint64> remainingDays;
    std::optional<double> remainingMeter;
    // When the meter should reach its due value at the vehicle's recent daily use.
    QDate forecastDate;
    std::optional<double> currentMeter;

    DueStatus status = DueStatus::UpToDate;
    QString remark;

    // The earlier of the due date and the forecast date (null when neither is known).
    QDate expectedDate() const;
};

// How far back a vehicle's use per day is averaged for the forecast: the readings of the last
// 90 days, else of the last year, else all of them, provided they span two weeks.
inline constexpr int recentUseDays = 90;

// The due list of a working folder: every vehicle with every plan it follows (a vehicle's own
// plan replaces its subdivision's and its kind's plan of the same label, a subdivision's plan
// its kind's), when it was last done, when it is due next by each of its intervals, whichever
// comes first, and its status. Read in four statements (vehicles, plans, readings, completions)
// and worked out in one pass over the vehicles.
class DueList {
public:
    explicit DueList(const da::Connection& connection) : connection_(connection) {}

    QVector<DueRow> compute(const QDate& today) const;

private:
    const da::Connection& connection_;
};

// The rows of the start-up notice: those late, and those not late expected within `days`.
struct DueCounts {
    int overdue = 0;
    int soon = 0;
};
DueCounts countDue(const QVector<DueRow>& rows, const QDate& today, int days = 30);
// "N entretiens en retard, M à prévoir sous 30 jours".
QString noticeText(const DueCounts& counts);

// The fields of the due list's dataset (the grid, the printed list and its export read them).
QStringList dueFields();
// Replaces the dataset's rows with these (one model reset).
void fillDueDataset(da::Dataset& dataset, const QVector<DueRow>& rows);

} // namespace planning
