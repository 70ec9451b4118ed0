#pragma once

#include "orders/PartPicker.h"

#include <QVariant>
#include <functional>

class QComboBox;
class QLineEdit;

namespace kit {
class AmountBox;
class ChoiceBox;
class EnterChain;
class EntryController;
class NumberBox;
} // namespace kit

namespace orders {

struct OrderLine;

// The order a picking window adds lines to. The windows that show its lines follow the order
// store, which announces each line added.
struct PartLineTarget {
    std::function<QVariant()> orderId; // ID_REPARATION of the order; null when there is none
};

// How the boxes are prepared for the next line once one has been written.
struct NextLineReset {
    bool keepObservation = false;
    bool searchAgain = false; // run the search again with the designation still in the box
};

// A picking window that writes part lines: the search, then quantity, unit, who did the work,
// unit price and observation; each "Valider" adds one line to the order through the order
// store (REPARATION_PIECES_INS) and the window stays open for the next line. A save runs in
// the entry controller's save scope: a second click on "Valider" never writes the line twice.
class PartLineWindow : public PartPicker {
    Q_OBJECT
public:
    QLineEdit* partId() const { return partId_; }
    kit::NumberBox* quantity() const { return quantity_; }
    kit::ChoiceBox* unit() const { return unit_; }
    kit::ChoiceBox* repairedBy() const { return repairedBy_; }
    kit::AmountBox* unitPrice() const { return unitPrice_; }
    QComboBox* rate() const { return rate_; }
    QLineEdit* observation() const { return observation_; }

    // The line the boxes give, for the order the window adds to.
    OrderLine line() const;
    // Starts the line on that catalogue part, as if it had been picked from the list.
    void pickPart(const QVariant& part);

public slots:
    // Checks the boxes, writes the line and prepares the next one; false when nothing was written.
    bool validateLine();

protected:
    PartLineWindow(da::Connection& connection, const QString& className, PartLineTarget target,
                   NextLineReset reset, QWidget* parent);

    void enterInList() override { pickCurrentRow(); }
    void doubleClickInList() override { pickCurrentRow(); }
    QRect listGeometry() const override;
    void showEvent(QShowEvent* event) override;

private:
    void pickCurrentRow();
    void pick(const QVariant& part, const QString& label, const QString& unit);
    bool refuse(QWidget* box, const QString& message);
    bool check();
    bool writeLine();
    void prepareNextLine();

    PartLineTarget target_;
    NextLineReset reset_;
    QWidget* searchCell_ = nullptr;
    QLineEdit* partId_ = nullptr;
    kit::NumberBox* quantity_ = nullptr;
    kit::ChoiceBox* unit_ = nullptr;
    kit::ChoiceBox* repairedBy_ = nullptr;
    kit::AmountBox* unitPrice_ = nullptr;
    QComboBox* rate_ = nullptr;
    QLineEdit* observation_ = nullptr;
    QPushButton* validate_ = nullptr;
    kit::EnterChain* enterChain_ = nullptr;
    kit::EntryController* entry_ = nullptr;
};

} // namespace orders
