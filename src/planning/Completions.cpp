#include "planning/Completions.h"

#include "dataaccess/Connection.h"

namespace planning {

namespace {

// An order's lines of plan parts, as completions: dated by the day of the work (else the order
// date, else today) and metered by the order's reading.
const QString orderLinesAsCompletions = QStringLiteral(
    "insert into ENTRETIEN_EFFECTUE (ID_VEHICULE, DATE_EFFECTUE, COMPTEUR_EFFECTUE, ID_PIECES, "
    "ID_REPARATION, NUM_REPARATION, ID_RP)\n"
    "select r.ID_VEHICULE, coalesce(r.DATE_ACHEVEMENT, r.DATE_BON_COMMANDE, current_date), rc.VALEUR_RELEVE, "
    "p.ID_PIECES, r.ID_REPARATION, r.NUM_REPARATION, p.ID_RP\n"
    "from REPARATION_PIECES p\n"
    "join REPARATION r on r.ID_REPARATION = p.ID_REPARATION\n"
    "left join RELEVE_COMPTEUR rc on rc.ID_REPARATION = r.ID_REPARATION\n"
    "where r.ID_VEHICULE is not null and %1");

QVariant nullableText(const QString& value) {
    return value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

} // namespace

void Completions::followOrder(const QVariant& order) const {
    forgetOrder(order);
    connection_.execute(orderLinesAsCompletions.arg(QStringLiteral(
                            "p.ID_REPARATION = :ID_REPARATION and exists (select 1 from PLAN_ENTRETIEN pl "
                            "where pl.ID_PIECES = p.ID_PIECES)")),
                        {{QStringLiteral("ID_REPARATION"), order}});
}

void Completions::forgetOrder(const QVariant& order) const {
    connection_.execute(QStringLiteral("delete from ENTRETIEN_EFFECTUE where ID_REPARATION = :ID_REPARATION"),
                        {{QStringLiteral("ID_REPARATION"), order}});
}

void Completions::trackPart(const QVariant& part) const {
    if (part.isNull())
        return;
    connection_.execute(orderLinesAsCompletions.arg(QStringLiteral(
                            "p.ID_PIECES = :ID_PIECES and not exists (select 1 from ENTRETIEN_EFFECTUE e "
                            "where e.ID_RP = p.ID_RP)")),
                        {{QStringLiteral("ID_PIECES"), part}});
}

void Completions::untrackPart(const QVariant& part) const {
    if (part.isNull())
        return;
    connection_.execute(QStringLiteral("delete from ENTRETIEN_EFFECTUE where ID_RP is not null and "
                                       "ID_PIECES = :ID_PIECES and not exists (select 1 from PLAN_ENTRETIEN "
                                       "where ID_PIECES = :ID_PIECES)"),
                        {{QStringLiteral("ID_PIECES"), part}});
}

void Completions::forgetPlan(const QVariant& plan) const {
    connection_.execute(QStringLiteral("delete from ENTRETIEN_EFFECTUE where ID_PLAN = :ID_PLAN"),
                        {{QStringLiteral("ID_PLAN"), plan}});
}

void Completions::forgetVehicle(const QVariant& vehicle) const {
    connection_.execute(QStringLiteral("delete from ENTRETIEN_EFFECTUE where ID_VEHICULE = :ID_VEHICULE"),
                        {{QStringLiteral("ID_VEHICULE"), vehicle}});
}

QVariant Completions::markDone(const QVariant& vehicle, const QVariant& plan, const QDate& date,
                               std::optional<double> meter, const QString& note, const QString& user) const {
    return connection_
        .execute(
            QStringLiteral("insert into ENTRETIEN_EFFECTUE (ID_VEHICULE, DATE_EFFECTUE, COMPTEUR_EFFECTUE, "
                           "ID_PLAN, UTILISATEUR, OBSERVATION_EFFECTUE) values (:ID_VEHICULE, "
                           ":DATE_EFFECTUE, :COMPTEUR_EFFECTUE, :ID_PLAN, :UTILISATEUR, :OBSERVATION) "
                           "returning ID_EFFECTUE"),
            {{QStringLiteral("ID_VEHICULE"), vehicle},
             {QStringLiteral("DATE_EFFECTUE"), date},
             {QStringLiteral("COMPTEUR_EFFECTUE"),
              meter ? QVariant(*meter) : QVariant(QMetaType::fromType<double>())},
             {QStringLiteral("ID_PLAN"), plan},
             {QStringLiteral("UTILISATEUR"), nullableText(user)},
             {QStringLiteral("OBSERVATION"), note}})
        .value(QStringLiteral("ID_EFFECTUE"));
}

void Completions::removeHandCompletion(const QVariant& id) const {
    connection_.execute(
        QStringLiteral(
            "delete from ENTRETIEN_EFFECTUE where ID_EFFECTUE = :ID_EFFECTUE and ID_PLAN is not null"),
        {{QStringLiteral("ID_EFFECTUE"), id}});
}

int Completions::handCompletionsOfVehicle(const QVariant& vehicle) const {
    return connection_
        .scalar(QStringLiteral("select count(*) from ENTRETIEN_EFFECTUE where ID_VEHICULE = :ID_VEHICULE and "
                               "ID_PLAN is not null"),
                {{QStringLiteral("ID_VEHICULE"), vehicle}})
        .toInt();
}

} // namespace planning
