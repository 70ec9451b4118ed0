/*
 * Maps each plan scope to its stored code and its caption, checks a `Plan` and converts it to and
 * from hashes named after the PLAN_ENTRETIEN columns. `Plans` writes that table and keeps the
 * completions in step with the part each plan uses: `trackPart` is called when a part comes into
 * use, `untrackPart` when it goes out of use, and `forgetPlan` before a plan row is deleted.
 * `add`, `change` and `remove` each run in a transaction of their own. `forgetVehicle` opens none
 * and runs in the caller's transaction. `listSql` is the text of the display query, joined with
 * the names of subdivisions, vehicles and parts.
 */
#include "planning/Plans.h"

#include "dataaccess/Connection.h"
#include "dataaccess/Transaction.h"
#include "planning/Completions.h"

#include <QObject>

namespace planning {

namespace {

// A null QVariant typed as int, so a bound NULL parameter still carries an integer type.
QVariant nullInt() {
    return QVariant(QMetaType::fromType<int>());
}

// A non-null value goes through `toInt`, so text that is not a number becomes 0.
QVariant intOrNull(const QVariant& value) {
    return value.isNull() ? nullInt() : QVariant(value.toInt());
}

// A null interval means the interval is unused. A set interval must be at least 1, so 0 or text
// that is not a number fails.
bool positiveOrNull(const QVariant& value) {
    return value.isNull() || value.toInt() > 0;
}

// A margin may be null or zero or more. Null counts as 0.
bool notNegative(const QVariant& value) {
    return value.isNull() || value.toInt() >= 0;
}

} // namespace

// `Kind`, and any value outside the listed cases, falls through to "TYPE".
QString scopeCode(PlanScope scope) {
    switch (scope) {
    case PlanScope::Subdivision:
        return QStringLiteral("ANNEXE");
    case PlanScope::Vehicle:
        return QStringLiteral("VEHICULE");
    case PlanScope::Kind:
        break;
    }
    return QStringLiteral("TYPE");
}

// Any code other than "ANNEXE" or "VEHICULE", including an empty one, reads as `Kind`.
PlanScope scopeFromCode(const QString& code) {
    if (code == QLatin1String("ANNEXE"))
        return PlanScope::Subdivision;
    if (code == QLatin1String("VEHICULE"))
        return PlanScope::Vehicle;
    return PlanScope::Kind;
}

QString scopeCaption(PlanScope scope) {
    switch (scope) {
    case PlanScope::Subdivision:
        return QObject::tr("Annexe");
    case PlanScope::Vehicle:
        return QObject::tr("Véhicule");
    case PlanScope::Kind:
        break;
    }
    return QObject::tr("Type");
}

QStringList vehicleKinds() {
    return {QStringLiteral("Le Vehicule"), QStringLiteral("Le Camion"), QStringLiteral("L'Engin"),
            QStringLiteral("Machine")};
}

// Checks run in a fixed order and the first failure is returned: the label, then the target of the
// chosen scope, then at least one interval, then positive intervals, then margins that are not
// negative. For example, kilometres null, hours 0 and days null passes the "at least one interval"
// check, because hours is not null, and then fails with the "plus grand que zéro" message.
QString Plan::problem() const {
    if (label.trimmed().isEmpty())
        return QObject::tr("Entrez le libellé du plan d'entretien.");
    switch (scope) {
    case PlanScope::Kind:
        if (kind.trimmed().isEmpty())
            return QObject::tr("Choisissez le type de véhicule auquel le plan s'applique.");
        break;
    case PlanScope::Subdivision:
        if (subdivision.isNull())
            return QObject::tr("Choisissez l'annexe à laquelle le plan s'applique.");
        break;
    case PlanScope::Vehicle:
        if (vehicle.isNull())
            return QObject::tr("Choisissez le véhicule auquel le plan s'applique.");
        break;
    }
    if (kilometres.isNull() && hours.isNull() && days.isNull())
        return QObject::tr("Donnez au moins un intervalle : en kilomètres, en heures ou en jours.");
    if (!positiveOrNull(kilometres) || !positiveOrNull(hours) || !positiveOrNull(days))
        return QObject::tr("Un intervalle doit être plus grand que zéro.");
    if (!notNegative(marginKilometres) || !notNegative(marginHours) || !notNegative(marginDays))
        return QObject::tr("Une marge ne peut pas être négative.");
    return {};
}

QVariantHash Plan::parameters() const {
    // Only the target of the chosen scope is written; the other two targets are bound as typed
    // NULLs, so changing the scope clears the old target. For example, a Vehicle plan with kind
    // "Le Camion" left over stores TYPE_VEHICULE as NULL. The label is trimmed and the note is
    // stored as given.
    return {{QStringLiteral("LIBELLE_PLAN"), label.trimmed()},
            {QStringLiteral("PORTEE_PLAN"), scopeCode(scope)},
            {QStringLiteral("TYPE_VEHICULE"),
             scope == PlanScope::Kind ? QVariant(kind.trimmed()) : QVariant(QMetaType::fromType<QString>())},
            {QStringLiteral("ID_SUBDIVISION"),
             scope == PlanScope::Subdivision ? intOrNull(subdivision) : nullInt()},
            {QStringLiteral("ID_VEHICULE"), scope == PlanScope::Vehicle ? intOrNull(vehicle) : nullInt()},
            {QStringLiteral("INTERVALLE_KM"), intOrNull(kilometres)},
            {QStringLiteral("INTERVALLE_HEURES"), intOrNull(hours)},
            {QStringLiteral("INTERVALLE_JOURS"), intOrNull(days)},
            {QStringLiteral("MARGE_KM"), intOrNull(marginKilometres)},
            {QStringLiteral("MARGE_HEURES"), intOrNull(marginHours)},
            {QStringLiteral("MARGE_JOURS"), intOrNull(marginDays)},
            {QStringLiteral("ID_PIECES"), intOrNull(part)},
            {QStringLiteral("OBSERVATION_PLAN"), note}};
}

// Copies the column values as they are, without any check. An unknown PORTEE_PLAN reads as `Kind`.
Plan Plan::fromRow(const QVariantHash& row) {
    Plan plan;
    plan.id = row.value(QStringLiteral("ID_PLAN"));
    plan.label = row.value(QStringLiteral("LIBELLE_PLAN")).toString();
    plan.scope = scopeFromCode(row.value(QStringLiteral("PORTEE_PLAN")).toString());
    plan.kind = row.value(QStringLiteral("TYPE_VEHICULE")).toString();
    plan.subdivision = row.value(QStringLiteral("ID_SUBDIVISION"));
    plan.vehicle = row.value(QStringLiteral("ID_VEHICULE"));
    plan.kilometres = row.value(QStringLiteral("INTERVALLE_KM"));
    plan.hours = row.value(QStringLiteral("INTERVALLE_HEURES"));
    plan.days = row.value(QStringLiteral("INTERVALLE_JOURS"));
    plan.marginKilometres = row.value(QStringLiteral("MARGE_KM"));
    plan.marginHours = row.value(QStringLiteral("MARGE_HEURES"));
    plan.marginDays = row.value(QStringLiteral("MARGE_JOURS"));
    plan.part = row.value(QStringLiteral("ID_PIECES"));
    plan.note = row.value(QStringLiteral("OBSERVATION_PLAN")).toString();
    return plan;
}

QString Plans::listSql() {
    // PORTEE and APPLIQUE_A fall to the vehicle case for any PORTEE_PLAN other than 'TYPE' or
    // 'ANNEXE'. The `coalesce` keeps the vehicle name when its registration is NULL, since
    // concatenating NULL with `||` gives NULL. Ordering ends on ID_PLAN so plans with the same
    // label and scope keep a fixed order.
    return QStringLiteral(
        "select p.ID_PLAN, p.LIBELLE_PLAN, p.PORTEE_PLAN, p.TYPE_VEHICULE, p.ID_SUBDIVISION, p.ID_VEHICULE, "
        "p.INTERVALLE_KM, p.INTERVALLE_HEURES, p.INTERVALLE_JOURS, p.MARGE_KM, p.MARGE_HEURES, "
        "p.MARGE_JOURS, "
        "p.ID_PIECES, p.OBSERVATION_PLAN,\n"
        "case p.PORTEE_PLAN when 'TYPE' then 'Type' when 'ANNEXE' then 'Annexe' else 'Véhicule' end as "
        "PORTEE,\n"
        "case p.PORTEE_PLAN when 'TYPE' then p.TYPE_VEHICULE\n"
        "  when 'ANNEXE' then (select s.LEB_SUBDIVISION from SUBDIVISION s where s.ID_SUBDIVISION = "
        "p.ID_SUBDIVISION)\n"
        "  else (select v.NOM_VEHICULE || ' — ' || coalesce(v.IMATRTICULE_VEHICULE, '') from VEHICULE v "
        "where v.ID_VEHICULE = p.ID_VEHICULE) end as APPLIQUE_A,\n"
        "(select b.LIBELLE_PIECES from BIB_PIECES b where b.ID_PIECES = p.ID_PIECES) as LIBELLE_PIECES\n"
        "from PLAN_ENTRETIEN p\n"
        "order by p.LIBELLE_PLAN, p.PORTEE_PLAN, p.ID_PLAN");
}

QVariant Plans::add(const Plan& plan) const {
    // The insert and the part tracking are committed together at `commit`.
    da::Transaction transaction(connection_);
    // `returning ID_PLAN` gives the generated key, which is returned to the caller.
    const QVariant id =
        connection_
            .execute(QStringLiteral("insert into PLAN_ENTRETIEN (LIBELLE_PLAN, PORTEE_PLAN, TYPE_VEHICULE, "
                                    "ID_SUBDIVISION, ID_VEHICULE, INTERVALLE_KM, INTERVALLE_HEURES, "
                                    "INTERVALLE_JOURS, MARGE_KM, MARGE_HEURES, MARGE_JOURS, ID_PIECES, "
                                    "OBSERVATION_PLAN) values (:LIBELLE_PLAN, :PORTEE_PLAN, :TYPE_VEHICULE, "
                                    ":ID_SUBDIVISION, :ID_VEHICULE, :INTERVALLE_KM, :INTERVALLE_HEURES, "
                                    ":INTERVALLE_JOURS, :MARGE_KM, :MARGE_HEURES, :MARGE_JOURS, :ID_PIECES, "
                                    ":OBSERVATION_PLAN) returning ID_PLAN"),
                     plan.parameters())
            .value(QStringLiteral("ID_PLAN"));
    // Runs after the insert and inside the same transaction, so the new plan row already exists
    // when the part's lines are taken as its completions.
    Completions(connection_).trackPart(plan.part);
    transaction.commit();
    return id;
}

void Plans::change(const Plan& plan) const {
    da::Transaction transaction(connection_);
    // `with lock` locks the plan row while its old part is read, so that part and the update below
    // belong to the same state of the row.
    const QVariant before = connection_.scalar(
        QStringLiteral("select ID_PIECES from PLAN_ENTRETIEN where ID_PLAN = :ID_PLAN with lock"),
        {{QStringLiteral("ID_PLAN"), plan.id}});
    QVariantHash values = plan.parameters();
    // The parameter hash has no ID_PLAN, so it is added here for the `where` clause.
    values.insert(QStringLiteral("ID_PLAN"), plan.id);
    connection_.execute(
        QStringLiteral("update PLAN_ENTRETIEN set LIBELLE_PLAN = :LIBELLE_PLAN, "
                       "PORTEE_PLAN = :PORTEE_PLAN, TYPE_VEHICULE = :TYPE_VEHICULE, "
                       "ID_SUBDIVISION = :ID_SUBDIVISION, ID_VEHICULE = :ID_VEHICULE, "
                       "INTERVALLE_KM = :INTERVALLE_KM, INTERVALLE_HEURES = :INTERVALLE_HEURES, "
                       "INTERVALLE_JOURS = :INTERVALLE_JOURS, MARGE_KM = :MARGE_KM, "
                       "MARGE_HEURES = :MARGE_HEURES, MARGE_JOURS = :MARGE_JOURS, "
                       "ID_PIECES = :ID_PIECES, OBSERVATION_PLAN = :OBSERVATION_PLAN "
                       "where ID_PLAN = :ID_PLAN"),
        values);
    const Completions completions(connection_);
    // Tracking changes only when the part changed. For example, moving from part 12 to part 15
    // tracks 15 first and then untracks 12.
    if (before != plan.part) {
        completions.trackPart(plan.part);
        completions.untrackPart(before);
    }
    transaction.commit();
}

void Plans::remove(const QVariant& id) const {
    da::Transaction transaction(connection_);
    // The part is read before the delete, because the row no longer exists afterwards.
    const QVariant part = connection_.scalar(
        QStringLiteral("select ID_PIECES from PLAN_ENTRETIEN where ID_PLAN = :ID_PLAN with lock"),
        {{QStringLiteral("ID_PLAN"), id}});
    const Completions completions(connection_);
    // The completions marked by hand for the plan are forgotten while the plan row still exists,
    // before it is deleted.
    completions.forgetPlan(id);
    connection_.execute(QStringLiteral("delete from PLAN_ENTRETIEN where ID_PLAN = :ID_PLAN"),
                        {{QStringLiteral("ID_PLAN"), id}});
    // The old part is untracked only after the plan row is gone.
    completions.untrackPart(part);
    transaction.commit();
}

void Plans::forgetVehicle(const QVariant& vehicle) const {
    // Only plans scoped to this one vehicle are affected. `row[0]` is ID_PLAN and `row[1]` is
    // ID_PIECES, following the column order of the select.
    const da::ResultSet plans =
        connection_.select(QStringLiteral("select ID_PLAN, ID_PIECES from PLAN_ENTRETIEN where "
                                          "PORTEE_PLAN = 'VEHICULE' and ID_VEHICULE = :ID_VEHICULE"),
                           {{QStringLiteral("ID_VEHICULE"), vehicle}});
    const Completions completions(connection_);
    // For each plan this repeats the steps of `remove` in the same order, without a transaction of
    // its own.
    for (const da::Row& row : plans.rows) {
        completions.forgetPlan(row[0]);
        connection_.execute(QStringLiteral("delete from PLAN_ENTRETIEN where ID_PLAN = :ID_PLAN"),
                            {{QStringLiteral("ID_PLAN"), row[0]}});
        completions.untrackPart(row[1]);
    }
}

// Counts only the plans scoped to this vehicle. Plans that reach it through its kind or its
// subdivision are not counted.
int Plans::countForVehicle(const QVariant& vehicle) const {
    return connection_
        .scalar(QStringLiteral("select count(*) from PLAN_ENTRETIEN where PORTEE_PLAN = 'VEHICULE' and "
                               "ID_VEHICULE = :ID_VEHICULE"),
                {{QStringLiteral("ID_VEHICULE"), vehicle}})
        .toInt();
}

} // namespace planning
