#pragma once

#include "reference/RecordMaintenance.h"

// The body's own repair workshops.
class TF_entretien_interne : public reference::RecordMaintenanceScreen {
    Q_OBJECT
public:
    explicit TF_entretien_interne(da::Connection& connection, QWidget* parent = nullptr);
};
