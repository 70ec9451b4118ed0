#pragma once

#include "planning/Meter.h"
#include "planning/ReadingCheck.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace da {
class Connection;
}

namespace planning {

// One row of RELEVE_COMPTEUR.
struct Reading {
    QVariant id; // ID_RELEVE; null until written
    QVariant vehicle;
    QDate date;
    double value = 0;
    MeterUnit unit = MeterUnit::Kilometres;
    QVariant order; // ID_REPARATION of the order it was typed with; null when entered alone
    bool replacement = false;
    QString anomaly; // anomalyCode() of what the user confirmed
    QString user;
    QString note;
};

// The order a reading follows: its vehicle, the day of its work (DATE_ACHEVEMENT, else the
// order date, else today) and the unit of the vehicle's kind.
struct OrderFacts {
    QVariant vehicle; // null when the order names none
    QDate date;
    MeterUnit unit = MeterUnit::Kilometres;
};

// Reads and writes the meter readings of a working folder. A reading typed with an order is
// written inside the order's own transaction (writeForOrder, followOrder, forgetOrder, called
// by the order store's participant); one entered alone is written by add, change and remove,
// each in a transaction of its own that also brings the order's plan completions in step
// when the reading is an order's.
class Readings {
public:
    explicit Readings(const da::Connection& connection) : connection_(connection) {}

    // The vehicle's readings in that unit, in date order.
    QVector<ReadingPoint> points(const QVariant& vehicle, MeterUnit unit) const;
    std::optional<Reading> find(const QVariant& id) const;
    std::optional<Reading> ofOrder(const QVariant& order) const;
    int countForVehicle(const QVariant& vehicle) const;

    QVariant add(const Reading& reading) const;
    void change(const Reading& reading) const;
    void remove(const QVariant& id) const;

    // Inside the order's transaction: the order's reading becomes `value` (none removes it),
    // dated and placed as the order says.
    void writeForOrder(const QVariant& order, std::optional<double> value, const QString& anomaly,
                       const QString& user) const;
    // Inside the order's transaction: the order's reading follows the order's vehicle and date;
    // an order without a vehicle keeps no reading.
    void followOrder(const QVariant& order) const;
    void forgetOrder(const QVariant& order) const;
    // Inside a transaction: every reading of the vehicle goes.
    void forgetVehicle(const QVariant& vehicle) const;

    OrderFacts orderFacts(const QVariant& order) const;

    // The grid of a vehicle's readings (parameter :ID_VEHICULE), newest first.
    static QString listSql();

private:
    void insert(const Reading& reading, QVariant* id) const;
    const da::Connection& connection_;
};

} // namespace planning
