#pragma once

#include "reference/RecordMaintenance.h"

// The vehicles, trucks, site machines and other equipment, each in a subdivision.
class TF_vehicule : public reference::RecordMaintenanceScreen {
    Q_OBJECT
public:
    explicit TF_vehicule(da::Connection& connection, QWidget* parent = nullptr);

public slots:
    // "Relevés du compteur" of the selected vehicle.
    void openReadings();

protected:
    QList<Use> usesOf(const QVariant& key) const override;
    void removeDependents(const QVariant& key) const override;
};
