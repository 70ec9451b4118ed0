#pragma once

#include "reference/RecordMaintenance.h"

// The families that group the parts of the catalogue.
class TF_famille : public reference::RecordMaintenanceScreen {
    Q_OBJECT
public:
    explicit TF_famille(da::Connection& connection, QWidget* parent = nullptr);

protected:
    QList<Use> usesOf(const QVariant& key) const override;
};
