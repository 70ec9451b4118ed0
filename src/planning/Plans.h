#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantHash>

namespace da {
class Connection;
}

namespace planning {

// Which vehicles a plan is for.
enum class PlanScope {
    Kind,        // every vehicle of a kind (TYPE_VEHICULE)
    Subdivision, // every vehicle of a subdivision
    Vehicle,     // one vehicle: it overrides the kind's and the subdivision's plan of its label
};
// PLAN_ENTRETIEN.PORTEE_PLAN: "TYPE", "ANNEXE", "VEHICULE".
QString scopeCode(PlanScope scope);
PlanScope scopeFromCode(const QString& code);
// What the plans window calls it: "Type", "Annexe", "Véhicule".
QString scopeCaption(PlanScope scope);

// The kinds of vehicle the vehicle screen offers.
QStringList vehicleKinds();

// One row of PLAN_ENTRETIEN. Intervals and margins are whole numbers; a null interval is not
// used, a null margin is 0.
struct Plan {
    QVariant id;
    QString label;
    PlanScope scope = PlanScope::Kind;
    QString kind;         // Kind
    QVariant subdivision; // Subdivision
    QVariant vehicle;     // Vehicle
    QVariant kilometres;  // INTERVALLE_KM
    QVariant hours;       // INTERVALLE_HEURES
    QVariant days;        // INTERVALLE_JOURS
    QVariant marginKilometres;
    QVariant marginHours;
    QVariant marginDays;
    QVariant part; // ID_PIECES of the part or operation that marks it done on an order
    QString note;

    // Why the plan cannot be saved, in French; empty when it can.
    QString problem() const;
    // The parameters of its insert and update, named after the columns.
    QVariantHash parameters() const;
    static Plan fromRow(const QVariantHash& row);
};

// The margins a new plan starts with.
inline constexpr int defaultMarginDays = 30;
inline constexpr int defaultMarginKilometres = 1000;
inline constexpr int defaultMarginHours = 50;

// Writes the plans, each in a transaction of its own with the completions it brings: a plan
// that starts using a part takes the lines of that part already on orders as its completions.
class Plans {
public:
    explicit Plans(const da::Connection& connection) : connection_(connection) {}

    QVariant add(const Plan& plan) const;
    void change(const Plan& plan) const;
    // The plan and the completions marked by hand for it.
    void remove(const QVariant& id) const;

    // Inside a transaction: the plans of one vehicle, and their completions by hand.
    void forgetVehicle(const QVariant& vehicle) const;
    int countForVehicle(const QVariant& vehicle) const;

    // Every plan with the names of what it applies to and of its part.
    static QString listSql();

private:
    const da::Connection& connection_;
};

} // namespace planning
