#pragma once

#include "orders/OrderUpkeep.h"

#include <QObject>
#include <QVariant>
#include <optional>

class QWidget;

namespace da {
class Connection;
}
namespace planning {
class MeterBox;
}

namespace orders {

class OrderHeader;

// The "Compteur" of an order's header: the vehicle's meter on the day of the work, in the unit
// its kind counts (km or hours), optional. It is checked with the header (a text that is no
// meter is refused; a reading lower than the one before, or more use per day than plausible,
// asks for confirmation and is written marked) and written with the order, in its transaction.
class OrderMeter : public QObject {
    Q_OBJECT
public:
    OrderMeter(da::Connection& connection, OrderHeader& header, QWidget* parent);

    planning::MeterBox* box() const { return box_; }

    // Shows the order's stored reading; none for a new order.
    void showOrder(const QVariant& order);
    void clear();
    // The checks of "Valider", after the header's: false when the save must stop (the user has
    // been told why, the focus is on the box).
    bool check(QWidget* window);
    // What the order's write records (after a successful check).
    OrderReading reading() const;

private:
    void followVehicle();

    da::Connection& connection_;
    OrderHeader& header_;
    planning::MeterBox* box_;
    // The order's reading as stored: rewritten unchanged, it keeps its mark and asks nothing.
    QVariant storedId_;
    std::optional<double> storedValue_;
    QString storedAnomaly_;
    QString anomaly_;
};

} // namespace orders
