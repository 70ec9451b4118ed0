#pragma once

#include "reference/RecordMaintenance.h"

// The vehicles, trucks, site machines and other equipment, each in a subdivision.
class TF_vehicule : public reference::RecordMaintenanceScreen {
    Q_OBJECT
public:
    explicit TF_vehicule(da::Connection& connection, QWidget* parent = nullptr);
};
