#pragma once

#include "reference/RecordMaintenance.h"

// The parts catalogue: parts and labour operations that the repair orders' lines are picked
// from, each in a family. The button beside the family box opens the families screen.
class TF_Operation_entretion : public reference::RecordMaintenanceScreen {
    Q_OBJECT
public:
    explicit TF_Operation_entretion(da::Connection& connection, QWidget* parent = nullptr);

public slots:
    // "Liste des Pieces": prints the catalogue as the list holds it.
    virtual void printList();
    // Opens the families screen and reads the family list again when it closes.
    void editFamilies();
};
