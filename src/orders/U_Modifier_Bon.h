#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace da {
class Connection;
class Dataset;
} // namespace da

namespace journal {
class HistoryButton;
}
namespace kit {
class AmountBox;
class EntryController;
class TextBox;
} // namespace kit

namespace orders {
class OrderHeader;
class OrderMeter;
} // namespace orders

// Changes the header of a stored repair order, the one current in the order list, and writes
// it back through the order store (REPARATION_UPD). It is also where the order's amount and
// the invoice amount in words are typed. The order's key and its INTERNE and EXTERNE flags are
// held as data. The dialog closes accepted once the order is written; the windows that list it
// follow the store.
class TF_Modifier_Bon : public QDialog {
    Q_OBJECT
public:
    // Fills the boxes from the current row of the order list (the fields of its order query).
    TF_Modifier_Bon(da::Connection& connection, const da::Dataset& orderList, QWidget* parent = nullptr);
    ~TF_Modifier_Bon() override;

    orders::OrderHeader* header() const { return header_; }

public slots:
    // "Valider": the checks, then the write; false when nothing was written (the dialog stays).
    bool save();

private:
    void buildLayout();
    void showOrder(const da::Dataset& orderList);
    void showVehicleType();
    bool writeOrder();

    da::Connection& connection_;
    orders::OrderHeader* header_ = nullptr;
    orders::OrderMeter* meter_ = nullptr;
    kit::EntryController* entry_ = nullptr;

    kit::AmountBox* E9 = nullptr; // "Montant HT"
    kit::TextBox* E17 = nullptr;  // "En lettre"
    QLineEdit* vehicleType_ = nullptr;
    QPushButton* B2 = nullptr;
    QPushButton* B5 = nullptr;
    QPushButton* B7 = nullptr;
    journal::HistoryButton* history_ = nullptr;
};
