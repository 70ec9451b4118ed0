#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace da {
class Connection;
}

namespace planning {

// The completions of the maintenance plans (ENTRETIEN_EFFECTUE). An order's line whose part is
// the part of some plan is a completion dated by the order, metered by the order's reading; a
// plan marked done by hand is one too. Every vehicle keeps all of them: the last one counts,
// and removing it reopens the one before.
//
// The order completions are kept by the order store's participant inside each order write
// (followOrder, forgetOrder) and brought up to date when a plan starts using a part
// (trackPart); none of these opens a transaction of its own.
class Completions {
public:
    explicit Completions(const da::Connection& connection) : connection_(connection) {}

    // The order's lines of plan parts become its completions again, with the order's vehicle,
    // date and reading as they now stand.
    void followOrder(const QVariant& order) const;
    void forgetOrder(const QVariant& order) const;
    // Every line of that part on an order that is not a completion yet becomes one.
    void trackPart(const QVariant& part) const;
    // Once no plan uses the part, its lines are no completions any more.
    void untrackPart(const QVariant& part) const;
    void forgetPlan(const QVariant& plan) const;
    void forgetVehicle(const QVariant& vehicle) const;

    // A plan marked done by hand on a vehicle; returns the new row's key. Its own transaction.
    QVariant markDone(const QVariant& vehicle, const QVariant& plan, const QDate& date,
                      std::optional<double> meter, const QString& note, const QString& user) const;
    // Removes a completion made by hand (an order's completions go with its lines). Its own
    // statement.
    void removeHandCompletion(const QVariant& id) const;

    int handCompletionsOfVehicle(const QVariant& vehicle) const;

private:
    const da::Connection& connection_;
};

} // namespace planning
