#pragma once

#include "orders/PartPicker.h"

#include <QVariant>

// Chooses another catalogue part for a line being edited: the search and its list only.
// "Valider" (or Enter in the list) keeps the chosen part and closes; nothing is written.
class TF_Choix_Operation_entretion_Liste : public orders::PartPicker {
    Q_OBJECT
public:
    struct Part {
        QVariant id;   // ID_PIECES
        QString label; // LIBELLE_PIECES
        QString unit;  // UNITE_PIECES
    };

    explicit TF_Choix_Operation_entretion_Liste(da::Connection& connection, QWidget* parent = nullptr);

    // The part chosen by the last successful "Valider"; its id is null before that.
    const Part& chosenPart() const { return chosen_; }

public slots:
    void validateChoice();

protected:
    void enterInList() override { validateChoice(); }
    QRect listGeometry() const override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* searchCell_ = nullptr;
    QPushButton* validate_ = nullptr;
    Part chosen_;
};
