#pragma once

#include "kit/FieldBinder.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace da {
class Connection;
class Dataset;
} // namespace da

namespace kit {
class AmountBox;
class ChoiceBox;
class EntryController;
class NumberBox;
} // namespace kit

// Changes one stored part line, the one current in the order list's lines: quantity, unit,
// who did the work, unit price, observation, and the catalogue part through "Changer le
// Produit". The line's keys and rate are held as data. "Valider" writes the line with its
// amounts computed again through the order store (REPARATION_PIECES_UPD) and closes accepted;
// the windows that show the line follow the store.
class TF_Modifier_Operation_entretion2 : public QDialog {
    Q_OBJECT
public:
    // Fills the boxes from the current row of the lines (the fields of the list's lines query).
    TF_Modifier_Operation_entretion2(da::Connection& connection, const da::Dataset& lines,
                                     QWidget* parent = nullptr);
    ~TF_Modifier_Operation_entretion2() override;

public slots:
    // "Valider": false when nothing was written (the editor stays open as it is).
    bool save();
    // "Changer le Produit": another catalogue part for the line, its price kept.
    void changePart();
    // "Bibliotheque": the parts catalogue.
    void openLibrary();

private:
    void buildLayout();
    bool check();
    bool refuse(QWidget* box, const QString& message);
    bool writeLine();

    da::Connection& connection_;
    kit::FieldBinder fields_;
    kit::EntryController* entry_ = nullptr;

    QLineEdit* E66 = nullptr;         // designation
    kit::NumberBox* E3 = nullptr;     // quantity
    kit::ChoiceBox* E7 = nullptr;     // unit
    kit::ChoiceBox* E8 = nullptr;     // who did the work
    kit::AmountBox* E4 = nullptr;     // unit price
    kit::AmountBox* E10 = nullptr;    // the amount stored when the editor opened
    QLineEdit* E11 = nullptr;         // observation
    QPushButton* cxButton2 = nullptr; // "Valider"
};
