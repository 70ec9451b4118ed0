#pragma once

#include "orders/PartLineWindow.h"

namespace da {
class Dataset;
}

// Adds lines to a stored order chosen in the repair order list. The observation stays for the
// next line and the search runs again with the designation still in the box.
class TF_Modifier_Operation_entretion : public orders::PartLineWindow {
    Q_OBJECT
public:
    TF_Modifier_Operation_entretion(da::Connection& connection, orders::PartLineTarget target,
                                    QWidget* parent = nullptr);
    // The order is the current row of the list's order query (its ID_REPARATION) at each line.
    TF_Modifier_Operation_entretion(da::Connection& connection, const da::Dataset* orders,
                                    QWidget* parent = nullptr);
};
