#pragma once

#include "planning/DueList.h"
#include "report/Report.h"

#include <QDate>
#include <QVariant>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace da {
class Connection;
class Dataset;
} // namespace da
namespace kit {
class Grid;
}

namespace planning {

// How the due list opens the order screens, which live beside it: the program hands them in
// at start. Each returns once the screen it opened is closed.
struct OrderScreens {
    // The order's modification dialog.
    std::function<void(da::Connection& connection, const QVariant& order, QWidget* parent)> modifyOrder;
    // A new order for the vehicle, whose picking window starts on the part.
    std::function<void(da::Connection& connection, const QVariant& vehicle, const QVariant& part,
                       QWidget* parent)>
        newOrder;
};
void setOrderScreens(OrderScreens screens);
const OrderScreens& orderScreens();

} // namespace planning

// "Entretiens à prévoir": one row per vehicle and plan, with when it was last done, when it is
// due next (date and meter), what remains, the date the meter should get there at the
// vehicle's own pace, and its status in words and in colour. Filtered by subdivision, kind and
// status; opens the vehicle's last order or a new order for the plan's part; printed through
// the template etat/entretiens_a_prevoir.fr3 and exported to Excel like every grid. Embedded
// in the main window.
class TF_Entretiens_A_Prevoir : public QWidget {
    Q_OBJECT
public:
    explicit TF_Entretiens_A_Prevoir(da::Connection& connection, QWidget* parent = nullptr);
    ~TF_Entretiens_A_Prevoir() override;

    // The day the list is worked out for (today unless a test says otherwise).
    void setToday(const QDate& today) { today_ = today; }
    da::Dataset* list() const { return list_; }
    kit::Grid* grid() const { return grid_; }
    const QVector<planning::DueRow>& rows() const { return rows_; }
    report::Report& report() { return report_; }
    // Loads the template over the rows shown; false when the report found problems.
    bool prepareList();

public slots:
    void refresh();       // "Actualiser": worked out again
    void applyFilters();  // the rows of the chosen subdivision, kind and status
    void openLastOrder(); // "Dernier bon"
    void newOrder();      // "Nouveau bon"
    void markDone();      // "Marquer fait"
    void openReadings();  // "Relevés du compteur"
    void openPlans();     // "Plans d'entretien"
    void print();         // "Imprimer"
    void exportList();    // "Exporter"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildTitleBar();
    QWidget* buildFilterBar();
    QWidget* buildActionBar();
    void followSelection();
    int selectedRow() const;
    void loadTemplate();
    void fillPrinted();

    da::Connection& connection_;
    QDate today_;
    QVector<planning::DueRow> rows_;
    da::Dataset* list_;
    da::Dataset* printed_;
    da::Dataset* heading_;
    da::Dataset* company_;
    da::Dataset* subdivisions_;
    report::Report report_;
    bool started_ = false;

    kit::Grid* grid_ = nullptr;
    QComboBox* subdivisionBox_ = nullptr;
    QComboBox* kindBox_ = nullptr;
    QComboBox* statusBox_ = nullptr;
    QCheckBox* noticeBox_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* lastOrderButton_ = nullptr;
    QPushButton* newOrderButton_ = nullptr;
    QPushButton* markDoneButton_ = nullptr;
    QPushButton* readingsButton_ = nullptr;
};
