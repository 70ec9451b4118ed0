/*
 * Reads and writes RELEVE_COMPTEUR. Readings typed in the readings window go through `add`,
 * `change` and `remove`. A reading tied to a repair order (ID_REPARATION) is written by
 * `writeForOrder` and kept in step by `followOrder`, both taking the vehicle, date and unit from
 * the order through `orderFacts`. `change` and `remove` open their own transaction and, when the
 * reading belongs to an order, have the completions follow that order. The order methods and
 * `forgetVehicle` open none and run in the caller's transaction. `points` gives the series that
 * `checkReading` compares against.
 */
#include "planning/Readings.h"

#include "dataaccess/Connection.h"
#include "dataaccess/Transaction.h"
#include "planning/Completions.h"

namespace planning {

namespace {

const QString idKey = QStringLiteral("ID_RELEVE");
const QString orderKey = QStringLiteral("ID_REPARATION");
const QString vehicleKey = QStringLiteral("ID_VEHICULE");

const QString readingColumns = QStringLiteral("ID_RELEVE, ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, "
                                              "UNITE_RELEVE, ID_REPARATION, REMPLACEMENT, ANOMALIE, "
                                              "UTILISATEUR, OBSERVATION_RELEVE");

// Only a null QString becomes NULL, so an empty note is stored as empty text. `nullable` below
// also turns an empty string into NULL.
QVariant text(const QString& value) {
    return value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

QVariant nullable(const QString& value) {
    return value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(value);
}

// Flags are stored as the text "True" or "False". Reading compares with "True" exactly, so any
// other stored text reads as false.
QString flag(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

Reading fromRow(const QVariantHash& row) {
    Reading reading;
    reading.id = row.value(idKey);
    reading.vehicle = row.value(vehicleKey);
    reading.date = row.value(QStringLiteral("DATE_RELEVE")).toDate();
    reading.value = row.value(QStringLiteral("VALEUR_RELEVE")).toDouble();
    // A unit code that is not recognised reads as kilometres.
    reading.unit =
        unitFromCode(row.value(QStringLiteral("UNITE_RELEVE")).toString()).value_or(MeterUnit::Kilometres);
    reading.order = row.value(orderKey);
    reading.replacement = row.value(QStringLiteral("REMPLACEMENT")).toString() == QLatin1String("True");
    reading.anomaly = row.value(QStringLiteral("ANOMALIE")).toString();
    reading.user = row.value(QStringLiteral("UTILISATEUR")).toString();
    reading.note = row.value(QStringLiteral("OBSERVATION_RELEVE")).toString();
    return reading;
}

QVariantHash parameters(const Reading& reading) {
    // ID_RELEVE is not in the hash; the update callers add it themselves. A missing order is bound
    // as a typed integer NULL.
    return {{vehicleKey, reading.vehicle},
            {QStringLiteral("DATE_RELEVE"), reading.date},
            {QStringLiteral("VALEUR_RELEVE"), reading.value},
            {QStringLiteral("UNITE_RELEVE"), unitCode(reading.unit)},
            {orderKey, reading.order.isNull() ? QVariant(QMetaType::fromType<int>()) : reading.order},
            {QStringLiteral("REMPLACEMENT"), flag(reading.replacement)},
            {QStringLiteral("ANOMALIE"), nullable(reading.anomaly)},
            {QStringLiteral("UTILISATEUR"), nullable(reading.user)},
            {QStringLiteral("OBSERVATION_RELEVE"), text(reading.note)}};
}

} // namespace

QString Readings::listSql() {
    // Newest first; readings on the same date are ordered by ID_RELEVE, highest first.
    return QStringLiteral(
        "select rc.ID_RELEVE, rc.DATE_RELEVE, rc.VALEUR_RELEVE, rc.UNITE_RELEVE, rc.REMPLACEMENT, "
        "rc.ANOMALIE, rc.ID_REPARATION, r.NUM_REPARATION, rc.UTILISATEUR, "
        "rc.OBSERVATION_RELEVE\n"
        "from RELEVE_COMPTEUR rc left join REPARATION r on r.ID_REPARATION = rc.ID_REPARATION\n"
        "where rc.ID_VEHICULE = :ID_VEHICULE\n"
        "order by rc.DATE_RELEVE desc, rc.ID_RELEVE desc");
}

QVector<ReadingPoint> Readings::points(const QVariant& vehicle, MeterUnit unit) const {
    QVector<ReadingPoint> points;
    // Only readings in the given unit form the series, returned oldest first.
    const da::ResultSet rows = connection_.select(
        QStringLiteral("select ID_RELEVE, DATE_RELEVE, VALEUR_RELEVE, REMPLACEMENT from RELEVE_COMPTEUR "
                       "where ID_VEHICULE = :ID_VEHICULE and UNITE_RELEVE = :UNITE "
                       "order by DATE_RELEVE, ID_RELEVE"),
        {{vehicleKey, vehicle}, {QStringLiteral("UNITE"), unitCode(unit)}});
    points.reserve(rows.rows.size());
    for (const da::Row& row : rows.rows)
        points.append(
            {row[0], row[1].toDate(), row[2].toDouble(), row[3].toString() == QLatin1String("True")});
    return points;
}

std::optional<Reading> Readings::find(const QVariant& id) const {
    // An empty hash means no row matched the id, and gives no reading.
    const QVariantHash row = connection_.execute(
        QStringLiteral("select %1 from RELEVE_COMPTEUR where ID_RELEVE = :ID_RELEVE").arg(readingColumns),
        {{idKey, id}});
    if (row.isEmpty())
        return std::nullopt;
    return fromRow(row);
}

std::optional<Reading> Readings::ofOrder(const QVariant& order) const {
    // A null order gives no reading without querying.
    if (order.isNull())
        return std::nullopt;
    const QVariantHash row = connection_.execute(
        QStringLiteral("select %1 from RELEVE_COMPTEUR where ID_REPARATION = :ID_REPARATION")
            .arg(readingColumns),
        {{orderKey, order}});
    if (row.isEmpty())
        return std::nullopt;
    return fromRow(row);
}

int Readings::countForVehicle(const QVariant& vehicle) const {
    return connection_
        .scalar(QStringLiteral("select count(*) from RELEVE_COMPTEUR where ID_VEHICULE = :ID_VEHICULE"),
                {{vehicleKey, vehicle}})
        .toInt();
}

// The generated ID_RELEVE is written to `id` only when a pointer is given.
void Readings::insert(const Reading& reading, QVariant* id) const {
    const QVariantHash row = connection_.execute(
        QStringLiteral("insert into RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, "
                       "ID_REPARATION, REMPLACEMENT, ANOMALIE, UTILISATEUR, OBSERVATION_RELEVE) "
                       "values (:ID_VEHICULE, :DATE_RELEVE, :VALEUR_RELEVE, :UNITE_RELEVE, :ID_REPARATION, "
                       ":REMPLACEMENT, :ANOMALIE, :UTILISATEUR, :OBSERVATION_RELEVE) returning ID_RELEVE"),
        parameters(reading));
    if (id)
        *id = row.value(idKey);
}

QVariant Readings::add(const Reading& reading) const {
    QVariant id;
    insert(reading, &id);
    return id;
}

void Readings::change(const Reading& reading) const {
    da::Transaction transaction(connection_);
    // The stored row supplies the order, which overrides whatever `reading.order` holds. When no
    // row is found, the order is bound as NULL.
    const std::optional<Reading> stored = find(reading.id);
    QVariantHash values = parameters(reading);
    // An order's reading stays that order's.
    values.insert(orderKey, stored ? stored->order : QVariant(QMetaType::fromType<int>()));
    values.insert(idKey, reading.id);
    connection_.execute(QStringLiteral("update RELEVE_COMPTEUR set ID_VEHICULE = :ID_VEHICULE, "
                                       "DATE_RELEVE = :DATE_RELEVE, VALEUR_RELEVE = :VALEUR_RELEVE, "
                                       "UNITE_RELEVE = :UNITE_RELEVE, ID_REPARATION = :ID_REPARATION, "
                                       "REMPLACEMENT = :REMPLACEMENT, ANOMALIE = :ANOMALIE, "
                                       "UTILISATEUR = :UTILISATEUR, OBSERVATION_RELEVE = :OBSERVATION_RELEVE "
                                       "where ID_RELEVE = :ID_RELEVE"),
                        values);
    // The completions follow the order only when the stored reading was tied to one, inside the
    // same transaction.
    if (stored && !stored->order.isNull())
        Completions(connection_).followOrder(stored->order);
    transaction.commit();
}

void Readings::remove(const QVariant& id) const {
    da::Transaction transaction(connection_);
    const std::optional<Reading> stored = find(id);
    // With no stored reading this returns before `commit`, so nothing is committed.
    if (!stored)
        return;
    connection_.execute(QStringLiteral("delete from RELEVE_COMPTEUR where ID_RELEVE = :ID_RELEVE"),
                        {{idKey, id}});
    if (!stored->order.isNull())
        Completions(connection_).followOrder(stored->order);
    transaction.commit();
}

// The date is the order's completion date, or its order date, or today. The vehicle's kind takes
// precedence over the kind on the order, and the meter unit comes from that kind. When no order
// matches, the empty row gives a null vehicle.
OrderFacts Readings::orderFacts(const QVariant& order) const {
    const QVariantHash row = connection_.execute(
        QStringLiteral("select r.ID_VEHICULE, coalesce(r.DATE_ACHEVEMENT, r.DATE_BON_COMMANDE, current_date) "
                       "as DATE_ORDRE, coalesce(v.TYPE_VEHICULE, r.TYPE_VEHICULE) as TYPE_VEHICULE "
                       "from REPARATION r left join VEHICULE v on v.ID_VEHICULE = r.ID_VEHICULE "
                       "where r.ID_REPARATION = :ID_REPARATION"),
        {{orderKey, order}});
    OrderFacts facts;
    facts.vehicle = row.value(vehicleKey);
    facts.date = row.value(QStringLiteral("DATE_ORDRE")).toDate();
    facts.unit = unitOfKind(row.value(QStringLiteral("TYPE_VEHICULE")).toString());
    return facts;
}

void Readings::writeForOrder(const QVariant& order, std::optional<double> value, const QString& anomaly,
                             const QString& user) const {
    const OrderFacts facts = orderFacts(order);
    // An order with no value, or with no vehicle, keeps no reading, so any reading it has is
    // deleted.
    if (!value || facts.vehicle.isNull()) {
        forgetOrder(order);
        return;
    }
    Reading reading;
    reading.vehicle = facts.vehicle;
    reading.date = facts.date;
    reading.value = *value;
    reading.unit = facts.unit;
    reading.order = order;
    reading.anomaly = anomaly;
    reading.user = user;
    const std::optional<Reading> stored = ofOrder(order);
    // The order has no reading yet, so a new one is inserted.
    if (!stored) {
        insert(reading, nullptr);
        return;
    }
    // The note and the replacement mark given in the readings window stay.
    QVariantHash values = parameters(reading);
    // The anomaly, the user, the value and the order facts are overwritten; the row's id is added
    // for the `where` clause.
    values.insert(idKey, stored->id);
    values.insert(QStringLiteral("REMPLACEMENT"), flag(stored->replacement));
    values.insert(QStringLiteral("OBSERVATION_RELEVE"), text(stored->note));
    connection_.execute(QStringLiteral("update RELEVE_COMPTEUR set ID_VEHICULE = :ID_VEHICULE, "
                                       "DATE_RELEVE = :DATE_RELEVE, VALEUR_RELEVE = :VALEUR_RELEVE, "
                                       "UNITE_RELEVE = :UNITE_RELEVE, ID_REPARATION = :ID_REPARATION, "
                                       "REMPLACEMENT = :REMPLACEMENT, ANOMALIE = :ANOMALIE, "
                                       "UTILISATEUR = :UTILISATEUR, OBSERVATION_RELEVE = :OBSERVATION_RELEVE "
                                       "where ID_RELEVE = :ID_RELEVE"),
                        values);
}

// Moves the order's reading to the order's current vehicle, date and unit, leaving its value, note
// and flags unchanged. For example, once the order gets a completion date, the reading takes that
// date. An order that has lost its vehicle loses its reading instead.
void Readings::followOrder(const QVariant& order) const {
    const OrderFacts facts = orderFacts(order);
    if (facts.vehicle.isNull()) {
        forgetOrder(order);
        return;
    }
    connection_.execute(QStringLiteral("update RELEVE_COMPTEUR set ID_VEHICULE = :ID_VEHICULE, "
                                       "DATE_RELEVE = :DATE_RELEVE, UNITE_RELEVE = :UNITE_RELEVE "
                                       "where ID_REPARATION = :ID_REPARATION"),
                        {{vehicleKey, facts.vehicle},
                         {QStringLiteral("DATE_RELEVE"), facts.date},
                         {QStringLiteral("UNITE_RELEVE"), unitCode(facts.unit)},
                         {orderKey, order}});
}

// Deletes every reading tied to this order.
void Readings::forgetOrder(const QVariant& order) const {
    connection_.execute(QStringLiteral("delete from RELEVE_COMPTEUR where ID_REPARATION = :ID_REPARATION"),
                        {{orderKey, order}});
}

// Deletes every reading of the vehicle, whether it is tied to an order or not.
void Readings::forgetVehicle(const QVariant& vehicle) const {
    connection_.execute(QStringLiteral("delete from RELEVE_COMPTEUR where ID_VEHICULE = :ID_VEHICULE"),
                        {{vehicleKey, vehicle}});
}

} // namespace planning
