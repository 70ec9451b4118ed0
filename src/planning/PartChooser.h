#pragma once

#include <QDialog>
#include <QVariant>

namespace da {
class Connection;
class Dataset;
} // namespace da
namespace kit {
class Grid;
}

// "Choisir la pièce ou l'opération": the parts catalogue in a grid whose filter row finds a
// part as the user types, for the part whose line on an order marks a plan done. Enter, a
// double click or "Choisir" takes the selected part.
class TF_Choix_Piece_Plan : public QDialog {
    Q_OBJECT
public:
    explicit TF_Choix_Piece_Plan(da::Connection& connection, QWidget* parent = nullptr);

    kit::Grid* grid() const { return grid_; }
    da::Dataset* parts() const { return parts_; }
    // The part chosen, null until one is.
    QVariant chosenPart() const { return chosen_; }
    QString chosenLabel() const { return chosenLabel_; }

public slots:
    void choose();

private:
    da::Dataset* parts_;
    kit::Grid* grid_;
    QVariant chosen_;
    QString chosenLabel_;
};
