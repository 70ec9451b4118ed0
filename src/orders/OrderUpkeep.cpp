/*
 * Keeps meter readings and plan completions in step with each order write. The constructor
 * registers follow as a participant of the store, so it runs inside the store's transaction before
 * the commit, and anything it throws calls the write off. ReadingScope sets reading_ for the time
 * of one save.
 */
#include "orders/OrderUpkeep.h"

#include "orders/OrderStore.h"
#include "planning/Completions.h"
#include "planning/Readings.h"

namespace orders {

OrderUpkeep::OrderUpkeep(OrderStore& store) : QObject(&store), store_(store) {
    store.addParticipant([this](const OrderChange& change, da::Transaction&) { follow(change); });
}

void OrderUpkeep::attach(OrderStore& store) {
    new OrderUpkeep(store);
}

OrderUpkeep& OrderUpkeep::of(OrderStore& store) {
    auto* upkeep = store.findChild<OrderUpkeep*>(QString(), Qt::FindDirectChildrenOnly);
    // The store's constructor attaches one upkeep, so this lookup finds it for any store made by
    // OrderStore::of.
    Q_ASSERT(upkeep);
    return *upkeep;
}

OrderUpkeep::ReadingScope::ReadingScope(OrderStore& store, OrderReading reading)
    : upkeep_(OrderUpkeep::of(store)) {
    upkeep_.reading_ = std::move(reading);
}

OrderUpkeep::ReadingScope::~ReadingScope() {
    // Reset on leaving the scope, so a later write without a scope never records a stale reading.
    upkeep_.reading_.reset();
}

void OrderUpkeep::follow(const OrderChange& change) {
    const da::Connection& connection = store_.connection();
    const planning::Readings readings(connection);
    const planning::Completions completions(connection);
    switch (change.kind) {
    case OrderChange::Kind::OrderAdded:
    case OrderChange::Kind::OrderChanged:
        // With a typed reading, it is written for the order; without one, the order's stored
        // reading is updated by followOrder.
        if (reading_)
            readings.writeForOrder(change.order, reading_->value, reading_->anomaly, reading_->user);
        else
            readings.followOrder(change.order);
        completions.followOrder(change.order);
        break;
    case OrderChange::Kind::OrderRemoved:
        readings.forgetOrder(change.order);
        completions.forgetOrder(change.order);
        break;
    case OrderChange::Kind::LineAdded:
    // Line writes touch no reading, only the completions of the order's plans.
    case OrderChange::Kind::LineChanged:
    case OrderChange::Kind::LineRemoved:
        completions.followOrder(change.order);
        break;
    }
}

} // namespace orders
