#include "orders/OrderStore.h"

#include "dataaccess/Connection.h"
#include "dataaccess/StoredProc.h"
#include "dataaccess/Transaction.h"
#include "orders/OrderUpkeep.h"

namespace orders {

namespace {

const QString orderKey = QStringLiteral("ID_REPARATION");
const QString lineKey = QStringLiteral("ID_RP");

const QString deleteOrder = QStringLiteral("delete from REPARATION\nwhere (ID_REPARATION=:ID_REPARATION)");
const QString deleteLine = QStringLiteral("delete from REPARATION_PIECES where (ID_RP=:ID_RP)");

} // namespace

OrderRefused::OrderRefused(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

OrderStore::OrderStore(da::Connection& connection) : QObject(&connection), connection_(connection) {
    // The meter reading and the plan completions of an order are written with the order.
    OrderUpkeep::attach(*this);
}

OrderStore& OrderStore::of(da::Connection& connection) {
    if (auto* store = connection.findChild<OrderStore*>(QString(), Qt::FindDirectChildrenOnly))
        return *store;
    return *new OrderStore(connection);
}

int OrderStore::addParticipant(Participant participant) {
    const int handle = ++nextHandle_;
    participants_.emplace(handle, std::move(participant));
    return handle;
}

void OrderStore::removeParticipant(int handle) {
    participants_.erase(handle);
}

void OrderStore::write(const std::function<std::optional<OrderChange>()>& work) {
    da::Transaction transaction(connection_);
    const std::optional<OrderChange> change = work();
    if (!change)
        return;
    // A participant added or removed by another one waits for the next write.
    const std::map<int, Participant> participants = participants_;
    for (const auto& [handle, participant] : participants)
        participant(*change, transaction);
    transaction.commit();
}

bool OrderStore::takeOrder(const QVariant& order) const {
    if (order.isNull())
        return false;
    // A line writer takes the order's row before adding a line, and the deletion takes it
    // before counting the lines: neither can slip in between the other's check and write.
    return !connection_
                .execute(QStringLiteral("select ID_REPARATION from REPARATION "
                                        "where ID_REPARATION = :ID_REPARATION with lock"),
                         {{orderKey, order}})
                .isEmpty();
}

QVariantHash OrderStore::execute(const QString& procedure, const QVariantHash& parameters) const {
    da::StoredProc call(connection_, procedure);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        call.set(it.key(), it.value());
    return call.execute();
}

QVariant OrderStore::addOrder(const QVariantHash& header) {
    QVariant order;
    write([&]() -> std::optional<OrderChange> {
        QVariantHash values = header;
        values.insert(orderKey, QVariant(QMetaType::fromType<int>()));
        // The key of the row this very call inserted, never "the newest row" another
        // workstation may have added meanwhile.
        order = execute(QStringLiteral("REPARATION_INS"), values).value(QStringLiteral("NOUVELLE_CLE"));
        values.insert(orderKey, order);
        return OrderChange{OrderChange::Kind::OrderAdded, order, {}, values};
    });
    emit orderAdded(order);
    return order;
}

void OrderStore::changeOrder(const QVariantHash& header) {
    const QVariant order = header.value(orderKey);
    write([&]() -> std::optional<OrderChange> {
        // An order deleted meanwhile from another workstation would be "updated" without a trace.
        if (!takeOrder(order))
            throw OrderRefused(tr("Ce bon de réparation n'existe plus."));
        execute(QStringLiteral("REPARATION_UPD"), header);
        return OrderChange{OrderChange::Kind::OrderChanged, order, {}, header};
    });
    emit orderChanged(order);
}

void OrderStore::removeOrder(const QVariant& order) {
    write([&]() -> std::optional<OrderChange> {
        if (!takeOrder(order))
            return std::nullopt;
        // Counted inside the transaction that deletes: a line added from another workstation
        // since the window looked keeps the order.
        if (connection_
                .scalar(QStringLiteral(
                            "select count(*) from REPARATION_PIECES where ID_REPARATION = :ID_REPARATION"),
                        {{orderKey, order}})
                .toInt() > 0)
            throw OrderRefused(tr("Vous devez d'abord supprimer les Articles liés avant de supprimer le Bon "
                                  "de reparation"));
        connection_.execute(deleteOrder, {{orderKey, order}});
        return OrderChange{OrderChange::Kind::OrderRemoved, order, {}, {}};
    });
    emit orderRemoved(order);
}

QVariant OrderStore::addLine(const OrderLine& line) {
    QVariant key;
    write([&]() -> std::optional<OrderChange> {
        if (!takeOrder(line.order))
            throw OrderRefused(tr("Ce bon de réparation n'existe plus."));
        QVariantHash values = line.parameters();
        values.insert(lineKey, QVariant(QMetaType::fromType<int>()));
        key = execute(QStringLiteral("REPARATION_PIECES_INS"), values).value(QStringLiteral("NOUVELLE_CLE"));
        values.insert(lineKey, key);
        return OrderChange{OrderChange::Kind::LineAdded, line.order, key, values};
    });
    emit lineAdded(line.order, key);
    return key;
}

void OrderStore::changeLine(const OrderLine& line) {
    write([&]() -> std::optional<OrderChange> {
        // A line deleted meanwhile from another workstation would be "updated" without a trace.
        if (line.id.isNull() ||
            connection_
                .execute(QStringLiteral("select ID_RP from REPARATION_PIECES where ID_RP = :ID_RP with lock"),
                         {{lineKey, line.id}})
                .isEmpty())
            throw OrderRefused(tr("Cette opération n'existe plus."));
        const QVariantHash values = line.parameters();
        execute(QStringLiteral("REPARATION_PIECES_UPD"), values);
        return OrderChange{OrderChange::Kind::LineChanged, line.order, line.id, values};
    });
    emit lineChanged(line.order, line.id);
}

void OrderStore::removeLine(const QVariant& line) {
    QVariant order;
    write([&]() -> std::optional<OrderChange> {
        const QVariantHash stored = connection_.execute(
            QStringLiteral("select ID_REPARATION from REPARATION_PIECES where ID_RP = :ID_RP"),
            {{lineKey, line}});
        if (stored.isEmpty())
            return std::nullopt;
        order = stored.value(orderKey);
        connection_.execute(deleteLine, {{lineKey, line}});
        return OrderChange{OrderChange::Kind::LineRemoved, order, line, {}};
    });
    emit lineRemoved(order, line);
}

} // namespace orders
