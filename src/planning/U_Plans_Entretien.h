#pragma once

#include "kit/EntryController.h"
#include "planning/PlanningLook.h"
#include "planning/Plans.h"

#include <QDialog>
#include <QVariant>

class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;
class QStackedWidget;

namespace da {
class Connection;
class Dataset;
} // namespace da
namespace kit {
class ChoiceBox;
class Grid;
class LookupCombo;
class TextBox;
} // namespace kit

// "PLANS D'ENTRETIEN": what is due and when. A plan applies to every vehicle of a kind, to every
// vehicle of a subdivision, or to one vehicle, whose own plan replaces the kind's or the
// subdivision's plan of the same label. It comes round every so many kilometres (or hours, on
// machines) and/or days, whichever first, and is done when an order carries its part or
// operation, or when it is marked done by hand. The window also keeps the use per day beyond
// which a meter reading asks for confirmation.
class TF_Plans_Entretien : public QDialog {
    Q_OBJECT
public:
    explicit TF_Plans_Entretien(da::Connection& connection, QWidget* parent = nullptr);
    ~TF_Plans_Entretien() override;

    da::Dataset* plans() const { return plans_; }
    kit::Grid* grid() const { return grid_; }
    kit::EntryController::State state() const { return entry_->state(); }
    // The plan the boxes give.
    planning::Plan enteredPlan() const;

public slots:
    void newPlan();
    void modifyPlan();
    bool save();
    void cancel();
    void deletePlan();
    void choosePart();
    void saveSettings();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildLayout();
    void showState(kit::EntryController::State state, kit::EntryController::State previous);
    void showSelected();
    void showPlan(const planning::Plan& plan, const QString& partLabel);
    void followScope();
    bool check();
    bool write();

    da::Connection& connection_;
    da::Dataset* plans_;
    da::Dataset* subdivisions_;
    da::Dataset* vehicles_;
    kit::EntryController* entry_ = nullptr;
    QVariant editedId_;
    QVariant savedId_;
    QVariant part_;

    QWidget* entryPanel_ = nullptr;
    kit::TextBox* labelBox_ = nullptr;
    QComboBox* scopeBox_ = nullptr;
    QStackedWidget* targets_ = nullptr;
    // Captions the box of the scope shown, so that it names that box.
    QLabel* targetLabel_ = nullptr;
    kit::ChoiceBox* kindBox_ = nullptr;
    kit::LookupCombo* subdivisionBox_ = nullptr;
    kit::LookupCombo* vehicleBox_ = nullptr;
    QLineEdit* kilometresBox_ = nullptr;
    QLineEdit* hoursBox_ = nullptr;
    QLineEdit* daysBox_ = nullptr;
    QLineEdit* marginKilometresBox_ = nullptr;
    QLineEdit* marginHoursBox_ = nullptr;
    QLineEdit* marginDaysBox_ = nullptr;
    QLineEdit* partBox_ = nullptr;
    QPushButton* partButton_ = nullptr;
    QPushButton* clearPartButton_ = nullptr;
    kit::TextBox* noteBox_ = nullptr;
    QLineEdit* kilometresPerDayBox_ = nullptr;
    QLineEdit* hoursPerDayBox_ = nullptr;
    kit::Grid* grid_ = nullptr;
    planningLook::EntryBar bar_;
    QPushButton* deleteButton_ = nullptr;
};
