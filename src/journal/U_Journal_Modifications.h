#pragma once

#include "journal/JournalListing.h"
#include "journal/JournalVerifier.h"
#include "report/Report.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace da {
class Connection;
class Dataset;
} // namespace da

namespace kit {
class ChoiceBox;
class DateBox;
class Grid;
} // namespace kit

// "Journal des modifications": who changed what in the working folder, when, from which
// workstation, with the values before and after; filtered by period, user, workstation, table,
// record and action; printed through etat/journal_modifications.fr3, exported like any grid;
// and "Vérifier le journal", which recomputes the seal chain off the window's thread.
class TF_Journal_Modifications : public QDialog {
    Q_OBJECT
public:
    explicit TF_Journal_Modifications(da::Connection& connection, QWidget* parent = nullptr);
    ~TF_Journal_Modifications() override;

    // The boxes show that filter; refresh() lists it.
    void setFilter(const journal::JournalFilter& filter);
    // The filter the boxes show.
    journal::JournalFilter filter() const;

    // "Afficher": lists the entries of the filter, with progress; false when it was cancelled
    // or failed (the list is then as it was).
    bool refresh();
    // Loads the template over the entries listed; false when the report found problems.
    bool prepareReport();
    // "Imprimer".
    void print();
    // "Vérifier le journal": the verification on a thread and a connection of its own, with a
    // progress window and "Annuler"; its outcome is shown, and returned.
    journal::Verification verify();

    da::Dataset* entries() const { return entries_; }
    report::Report& report() { return report_; }
    kit::Grid* grid() const { return cxGrid1; }

    kit::DateBox* dateFrom = nullptr;
    kit::DateBox* dateTo = nullptr;
    kit::ChoiceBox* userBox = nullptr;
    kit::ChoiceBox* workstationBox = nullptr;
    QComboBox* tableBox = nullptr;
    QComboBox* recordTableBox = nullptr;
    QLineEdit* recordKeyBox = nullptr;
    QComboBox* actionBox = nullptr;
    QPushButton* showButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* verifyButton = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* countLabel = nullptr;

private:
    QWidget* buildFilters();
    QWidget* buildButtons();
    void fillChoices();
    void showCount(int entries);
    void loadReport();

    da::Connection& connection_;
    da::Dataset* entries_;
    da::Dataset* criteria_;
    kit::Grid* cxGrid1 = nullptr;
    report::Report report_;
};

namespace journal {

// "Historique" of a record screen: the journal window filtered to that record (a table of the
// journal and the key of one of its rows), over all time.
void showHistory(da::Connection& connection, const QString& table, const QVariant& key, QWidget* parent);

} // namespace journal
