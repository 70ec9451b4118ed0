#pragma once

#include "kit/EntryController.h"

#include <QVariant>
#include <QWidget>

class QFrame;
class QPushButton;
class QStackedLayout;

namespace da {
class Connection;
class Dataset;
} // namespace da

namespace journal {
class HistoryButton;
}
namespace kit {
class AmountBox;
class Grid;
} // namespace kit

namespace orders {
class OrderHeader;
class OrderLines;
class OrderMeter;
struct PartLineTarget;
} // namespace orders

// The entry of a new repair order, embedded in the main window: the header is saved at once
// through the order store (REPARATION_INS), then part lines are added to that order one by
// one through the picking window and listed below with their totals, as the store announces
// them.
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

    // A header being entered is the entry controller's; a saved header whose lines are being
    // entered is told by the order it saved.
    State state() const;
    // ID_REPARATION of the order whose lines are entered; null before the first header save.
    QVariant currentOrderId() const;
    da::Dataset* lines() const;
    da::Dataset* list(const QString& name) const;
    orders::OrderHeader* header() const { return header_; }
    // What the picking window needs of this screen.
    orders::PartLineTarget lineTarget();

public slots:
    void newOrder(); // "Nouveau"
    // "Nouveau" for that vehicle (its subdivision chosen with it); the picking window opened
    // after the header is saved starts on that part.
    void startOrderFor(const QVariant& vehicle, const QVariant& part);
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

    void prepareNewOrder();
    void showState(kit::EntryController::State state, kit::EntryController::State previous);
    bool insertHeader();
    void showTotal();
    void focusAfterDriver();
    QVariant maintenanceDate();

    da::Connection& connection_;
    orders::OrderLines* lines_;
    orders::OrderHeader* header_ = nullptr;
    orders::OrderMeter* meter_ = nullptr;
    kit::EntryController* entry_ = nullptr;
    // The part the next picking window starts on; null for none.
    QVariant suggestedPart_;
    // ID_REPARATION of the order saved by the last "Valider"; null while none is.
    QVariant order_;

    QFrame* headerFrame_ = nullptr;
    kit::AmountBox* E9 = nullptr;
    kit::Grid* grid_ = nullptr;

    QPushButton* B1 = nullptr;
    QPushButton* B2 = nullptr;
    QPushButton* B5 = nullptr;
    QPushButton* B7 = nullptr;
    QPushButton* insertButton_ = nullptr;
    QPushButton* removeButton_ = nullptr;
    journal::HistoryButton* history_ = nullptr;
    QStackedLayout* newOrSave_ = nullptr;
};
