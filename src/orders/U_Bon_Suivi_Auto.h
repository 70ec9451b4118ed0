#pragma once

#include "orders/ReferenceDialogs.h"

#include <QVariant>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace da {
class Connection;
class Dataset;
} // namespace da

namespace kit {
class AmountBox;
class ChoiceBox;
class DateBox;
class EnterChain;
class Grid;
class LookupCombo;
class TextBox;
} // namespace kit

namespace orders {
struct PartLineTarget;
}

// The entry of a new repair order, embedded in the main window: the header is saved at once
// through REPARATION_INS, then part lines are added to that order one by one through the
// picking window and listed below with their totals.
class TF_Bon_Suivi_Auto : public QWidget {
    Q_OBJECT
public:
    enum class State {
        Waiting,     // nothing being entered: "Nouveau" and "Retour"
        HeaderEntry, // the header boxes are open: "Valider" and "Retour"
        LineEntry,   // the header is saved: lines are added and removed
    };

    explicit TF_Bon_Suivi_Auto(da::Connection& connection, QWidget* parent = nullptr);
    ~TF_Bon_Suivi_Auto() override;

    State state() const { return state_; }
    // ID_REPARATION of the order whose lines are entered; null before the first header save.
    QVariant currentOrderId() const;
    da::Dataset* lines() const { return lines_; }
    da::Dataset* list(const QString& name) const;
    // What the picking window needs of this screen.
    orders::PartLineTarget lineTarget();

public slots:
    void newOrder();   // "Nouveau"
    bool saveHeader(); // "Valider": false when nothing was written
    // The header checks and its write, without opening the picking window afterwards.
    bool writeHeader();
    void insertPart();     // "Inserer une Piece"
    void removePart();     // "Retirer une Piece"
    void newMaintenance(); // "Nouvelle Maintenance"
    void reloadLines();    // the lines of the current order, read again

private:
    void buildLayout();
    QWidget* buildHeader();
    QWidget* buildButtonBar();
    QWidget* buildLines();
    QWidget* buildBottomBar();
    void buildEnterChains();
    void openLists();

    void enterState(State state);
    void clearHeaderBoxes(bool workshopToo);
    void followSubdivision();
    void followMaintenanceType(const QString& type);
    void followLines();
    void focusAfterDriver();
    void addReference(orders::ReferenceTable table, da::Dataset* list);
    QVariantHash chosenRow(kit::LookupCombo* box, const QStringList& fields) const;
    QVariant maintenanceDate();

    da::Connection& connection_;
    State state_ = State::Waiting;
    bool saving_ = false;

    da::Dataset* subdivisions_;
    da::Dataset* vehicles_;
    da::Dataset* drivers_;
    da::Dataset* providers_;
    da::Dataset* workshops_;
    da::Dataset* lines_;

    QFrame* header_ = nullptr;
    kit::DateBox* E10 = nullptr;
    kit::TextBox* E1 = nullptr;
    kit::ChoiceBox* E20 = nullptr;
    kit::LookupCombo* E3 = nullptr;
    kit::LookupCombo* E4 = nullptr;
    kit::LookupCombo* E5 = nullptr;
    QWidget* P1 = nullptr;
    kit::LookupCombo* E21 = nullptr;
    QWidget* P2 = nullptr;
    kit::LookupCombo* E6 = nullptr;
    kit::TextBox* E7 = nullptr;
    kit::DateBox* E8 = nullptr;
    kit::TextBox* E11 = nullptr;
    kit::TextBox* E15 = nullptr;
    kit::DateBox* E16 = nullptr;
    kit::ChoiceBox* E12 = nullptr;
    kit::DateBox* E13 = nullptr;
    kit::TextBox* E14 = nullptr;
    kit::AmountBox* E9 = nullptr;
    QLineEdit* orderId_ = nullptr;
    kit::Grid* grid_ = nullptr;

    QPushButton* B1 = nullptr;
    QPushButton* B2 = nullptr;
    QPushButton* B5 = nullptr;
    QPushButton* B7 = nullptr;
    QPushButton* insertButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    QStackedLayout* newOrSave_ = nullptr;
};
