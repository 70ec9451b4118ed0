#pragma once

#include "reference/RecordMaintenance.h"

// The outside businesses that carry out repairs.
class TF_entretien : public reference::RecordMaintenanceScreen {
    Q_OBJECT
public:
    explicit TF_entretien(da::Connection& connection, QWidget* parent = nullptr);
};
