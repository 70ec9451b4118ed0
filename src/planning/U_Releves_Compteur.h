#pragma once

#include "kit/EntryController.h"
#include "kit/FieldBinder.h"
#include "planning/Meter.h"
#include "planning/PlanningLook.h"

#include <QDialog>
#include <QVariant>

class QChart;
class QChartView;
class QCheckBox;
class QLabel;
class QPushButton;

namespace da {
class Connection;
class Dataset;
} // namespace da
namespace kit {
class DateBox;
class Grid;
class TextBox;
} // namespace kit

namespace planning {
class MeterBox;
}

// "RELEVÉS DU COMPTEUR": the meter readings of one vehicle, those typed with its orders and
// those entered alone (a fuel card statement, a driver's report), in a grid and on a small
// chart of the meter against the date. A reading lower than the one before it, or showing
// more use per day than plausible, is written only once the user confirms, and is marked; a
// replaced meter is a reading of its own ("Compteur remplacé"), from which the count goes on.
class TF_Releves_Compteur : public QDialog {
    Q_OBJECT
public:
    TF_Releves_Compteur(da::Connection& connection, const QVariant& vehicle, QWidget* parent = nullptr);
    ~TF_Releves_Compteur() override;

    da::Dataset* readings() const { return readings_; }
    kit::Grid* grid() const { return grid_; }
    QChart* chart() const { return chart_; }
    planning::MeterUnit unit() const { return unit_; }
    kit::EntryController::State state() const { return entry_->state(); }

public slots:
    void newReading();    // "Nouveau"
    void modifyReading(); // "Modifier"
    bool save();          // "Valider": false when nothing was written
    void cancel();        // "Annuler"
    void deleteReading(); // "Supprimer le relevé"

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void showState(kit::EntryController::State state, kit::EntryController::State previous);
    void showSelected();
    bool check();
    bool write();
    void reload(const QVariant& current);
    void drawChart();

    da::Connection& connection_;
    QVariant vehicle_;
    planning::MeterUnit unit_ = planning::MeterUnit::Kilometres;
    da::Dataset* readings_;
    kit::FieldBinder fields_;
    kit::EntryController* entry_ = nullptr;
    QVariant editedId_; // the reading being modified; null for a new one
    QString anomaly_;   // what the user confirmed for the reading being saved
    QVariant savedId_;

    QLabel* vehicleLabel_ = nullptr;
    QWidget* entryPanel_ = nullptr;
    kit::DateBox* dateBox_ = nullptr;
    planning::MeterBox* meterBox_ = nullptr;
    QCheckBox* replacementBox_ = nullptr;
    kit::TextBox* noteBox_ = nullptr;
    kit::Grid* grid_ = nullptr;
    QChart* chart_ = nullptr;
    QChartView* chartView_ = nullptr;
    planningLook::EntryBar bar_;
    QPushButton* deleteButton_ = nullptr;
};
