#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace orders {

class OrderStore;
struct OrderChange;

// The meter reading typed with an order ("Compteur") as the order's write records it.
struct OrderReading {
    std::optional<double> value; // none: the order keeps no reading
    QString anomaly;             // what the user confirmed (planning::anomalyCode)
    QString user;
};

// What an order write changes beside the order, in the order's own transaction: its meter
// reading follows it (vehicle, date) and the maintenance plans its lines complete follow its
// lines; a deleted order takes its reading and its completions with it, which reopens each
// plan's completion before it. Every store has one, made with the store.
//
// A window that saves an order with its "Compteur" says so for the time of the write:
//
//   orders::OrderUpkeep::ReadingScope scope(store, reading);
//   store.addOrder(header);
class OrderUpkeep : public QObject {
    Q_OBJECT
public:
    static void attach(OrderStore& store);
    static OrderUpkeep& of(OrderStore& store);

    // While it lives, each order write of the store (add or change) records this reading.
    class ReadingScope {
    public:
        ReadingScope(OrderStore& store, OrderReading reading);
        ~ReadingScope();
        ReadingScope(const ReadingScope&) = delete;
        ReadingScope& operator=(const ReadingScope&) = delete;

    private:
        OrderUpkeep& upkeep_;
    };

private:
    explicit OrderUpkeep(OrderStore& store);
    void follow(const OrderChange& change);

    OrderStore& store_;
    std::optional<OrderReading> reading_;
};

} // namespace orders
