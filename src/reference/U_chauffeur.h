#pragma once

#include "reference/RecordMaintenance.h"

// The drivers of the fleet, each in a subdivision.
class TF_chauffeur : public reference::RecordMaintenanceScreen {
    Q_OBJECT
public:
    explicit TF_chauffeur(da::Connection& connection, QWidget* parent = nullptr);
};
