#pragma once

#include "reference/RecordMaintenance.h"

// The subdivisions ("Annexes") of the body.
class TF_subdivision : public reference::RecordMaintenanceScreen {
    Q_OBJECT
public:
    explicit TF_subdivision(da::Connection& connection, QWidget* parent = nullptr);

protected:
    QList<Use> usesOf(const QVariant& key) const override;
};
