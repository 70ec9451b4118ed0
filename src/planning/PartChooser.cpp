/*
 * A dialog that lists the parts catalogue, each part with its family name, in a grid with a filter
 * row under a command bar. The dataset opens in the constructor, and focus goes to the filter box
 * so typing narrows the list at once. choose() is reached from "Choisir" or from the grid's
 * rowActivated. It stores the selected part's key and label and accepts. "Annuler" rejects,
 * leaving chosenPart() null.
 */
#include "planning/PartChooser.h"

#include "dataaccess/Dataset.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "planning/PlanningLook.h"

#include <QLineEdit>

TF_Choix_Piece_Plan::TF_Choix_Piece_Plan(da::Connection& connection, QWidget* parent)
    : QDialog(parent),
      parts_(new da::Dataset(
          &connection, QStringLiteral("BIB_PIECES"),
          QStringLiteral("select ID_PIECES, REF_PIECES, LIBELLE_PIECES, UNITE_PIECES, "
                         "(select FAMILLIE_PIECES from FAMILLIES_PIECES f where "
                         "f.ID_FAMILLIE_PIECES = BIB_PIECES.ID_FAMILLIE_PIECES) as FAMILLIE_PIECES "
                         "from BIB_PIECES order by LIBELLE_PIECES"),
          this)),
      grid_(new kit::Grid(this)) {
    setObjectName(QStringLiteral("TF_Choix_Piece_Plan"));
    setWindowTitle(tr("Choisir la pièce ou l'opération"));
    setFont(QFont(QStringLiteral("Carlito"), 11));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QHBoxLayout* row = nullptr;
    QFrame* bar =
        planningLook::commandBar(QStringLiteral("buttonBar"), tr("PIÈCE OU OPÉRATION DU PLAN"), this, &row);
    QPushButton* chooseButton =
        planningLook::barButton(QStringLiteral("cxButtonChoisir"), tr("Choisir"), bar);
    QPushButton* cancelButton =
        planningLook::barButton(QStringLiteral("cxButtonAnnuler"), tr("Annuler"), bar);
    row->addWidget(chooseButton);
    row->addWidget(cancelButton);
    connect(chooseButton, &QPushButton::clicked, this, &TF_Choix_Piece_Plan::choose);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(bar);

    grid_->setObjectName(QStringLiteral("cxGrid1"));
    grid_->setDataset(parts_);
    grid_->setColumns({{QStringLiteral("ID_PIECES"), tr("N°"), 60},
                       {QStringLiteral("REF_PIECES"), tr("Référence"), 110},
                       {QStringLiteral("LIBELLE_PIECES"), tr("Pieces"), 360},
                       {QStringLiteral("FAMILLIE_PIECES"), tr("Famille"), 150},
                       {QStringLiteral("UNITE_PIECES"), tr("Unité"), 60}});
    grid_->setAutoWidth(true);
    grid_->setFilterRowVisible(true);
    grid_->setFilterPrompt(tr("Tapez une partie de la désignation ..."));
    connect(grid_, &kit::Grid::rowActivated, this, &TF_Choix_Piece_Plan::choose);
    auto* holder = new QWidget(this);
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(6, 6, 6, 6);
    margins->addWidget(grid_);
    layout->addWidget(holder, 1);
    resize(820, 520);
    // Opened only after the grid is bound to the dataset; a failure is reported over this dialog
    // instead of propagating out of the constructor.
    kit::ErrorDisplay::run([this] { parts_->open(); }, this);
    // filterEdit() may return null, so it is checked before focusing.
    if (grid_->filterEdit())
        grid_->filterEdit()->setFocus(Qt::OtherFocusReason);
}

void TF_Choix_Piece_Plan::choose() {
    // A dataset row index, which is what parts_->value expects. It is negative when nothing is
    // selected; the dialog then stays open and nothing is chosen.
    const int row = grid_->selectedSourceRow();
    if (row < 0)
        return;
    chosen_ = parts_->value(row, QStringLiteral("ID_PIECES"));
    chosenLabel_ = parts_->value(row, QStringLiteral("LIBELLE_PIECES")).toString();
    accept();
}
