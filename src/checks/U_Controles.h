#pragma once

#include "checks/CheckRun.h"
#include "checks/Finding.h"
#include "report/Report.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace da {
class Connection;
class Dataset;
} // namespace da
namespace kit {
class DateBox;
class Grid;
} // namespace kit

namespace checks {
// Opens the record of a finding in its own window (an order, a vehicle, a driver, a part);
// false when there is none to open. The shell gives it: the record windows live above us.
using RecordOpener = std::function<bool(da::Connection& connection, const Finding& finding, QWidget* parent)>;
void setRecordOpener(RecordOpener opener);
// Whoever is logged in, as acceptances name them.
void setUserNameProvider(std::function<QString()> provider);
} // namespace checks

// "Contrôles": runs the rules over a period and a subdivision, off the window's thread with
// progress and "Annuler", and lists what they found, grouped by rule with the count of each.
// A double click opens the record; "Accepter…" records a finding as accepted with a reason,
// after which it is hidden unless the accepted ones are asked for. Printed through
// etat/controles.fr3 and exported like every grid.
class TF_Controles : public QDialog {
    Q_OBJECT
public:
    explicit TF_Controles(da::Connection& connection, QWidget* parent = nullptr);
    ~TF_Controles() override;

    // The scope the boxes show.
    checks::CheckScope scope() const;
    // "Lancer": runs the chosen rules; false when cancelled or refused by the database (the
    // list then stays as it was).
    bool run();
    // "Accepter…" on the finding under the cursor: asks the reason; false when nothing was recorded.
    bool acceptCurrent();
    // "Rétablir" on an accepted finding: it shows again.
    bool withdrawCurrent();
    // Opens the record of the finding under the cursor.
    bool openCurrent();
    bool prepareReport();
    void print();

    const QList<checks::Finding>& findings() const { return findings_; }
    // The findings the grid lists, in its order.
    QList<checks::Finding> shownFindings() const;
    da::Dataset* list() const { return list_; }
    kit::Grid* grid() const { return cxGrid1; }
    report::Report& report() { return report_; }
    // Runs the rules on the window's thread (tests, snapshots).
    void setRunInline(bool inlineRun) { runInline_ = inlineRun; }
    void chooseRules(const QList<int>& codes);

    kit::DateBox* dateFrom = nullptr;
    kit::DateBox* dateTo = nullptr;
    QComboBox* subdivisionBox = nullptr;
    QListWidget* ruleList = nullptr;
    QCheckBox* showAccepted = nullptr;
    QSpinBox* daysBox = nullptr;
    QSpinBox* factorBox = nullptr;
    QPushButton* runButton = nullptr;
    QPushButton* acceptButton = nullptr;
    QPushButton* withdrawButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* countLabel = nullptr;

private:
    QWidget* buildFilters();
    QWidget* buildRules();
    QWidget* buildButtons();
    void fillSubdivisions();
    void showFindings();
    void followSelection();
    void jumpToRule(int code);
    std::optional<QList<checks::Finding>> runOnThread(const checks::CheckScope& scope,
                                                      const checks::CheckSettings& settings);
    int currentIndex() const; // in findings_, -1 when none

    da::Connection& connection_;
    da::Dataset* list_;
    da::Dataset* heading_;
    kit::Grid* cxGrid1 = nullptr;
    QList<checks::Finding> findings_;
    QList<int> shown_; // the index in findings_ of each row of the list
    report::Report report_;
    bool runInline_ = false;
    QString scopeText_;
};
