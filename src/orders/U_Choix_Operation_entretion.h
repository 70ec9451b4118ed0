#pragma once

#include "orders/PartLineWindow.h"

// Adds lines to the repair order being entered: opened by the entry screen, which gives the
// order and re-reads its lines grid after each line.
class TF_Choix_Operation_entretion : public orders::PartLineWindow {
    Q_OBJECT
public:
    TF_Choix_Operation_entretion(da::Connection& connection, orders::PartLineTarget target,
                                 QWidget* parent = nullptr);
};
