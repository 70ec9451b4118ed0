/*
 * Catalogue part picker that lays out only a search box, its result list and the command buttons.
 * Enter in the list and "Valider" both go to validateChoice. validateChoice copies the current
 * result row into chosen_ and accepts the dialog.
 */
#include "orders/U_Choix_Operation_entretion_Liste.h"

#include "dataaccess/Dataset.h"
#include "kit/Grid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TF_Choix_Operation_entretion_Liste::TF_Choix_Operation_entretion_Liste(da::Connection& connection,
                                                                       QWidget* parent)
    : PartPicker(connection, QStringLiteral("TF_Choix_Operation_entretion_Liste"), parent) {
    setFixedSize(760, 520);
    const CommandButtons commands = addCommandButtons();
    validate_ = commands.validate;
    connect(validate_, &QPushButton::clicked, this, &TF_Choix_Operation_entretion_Liste::validateChoice);
    searchCell_ = buildSearchBox(tr("Opération / Piece"));
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(searchCell_);
    layOutWindow(commands, boxes);
    buildResultList();
}

void TF_Choix_Operation_entretion_Liste::showEvent(QShowEvent* event) {
    PartPicker::showEvent(event);
    focusSearchBox();
}

// The list fills the gap under the search box: 4 px below it, as wide as it, down to 8 px above
// "Valider", and never under 80 px high. For example, a box bottom at y=60 and a button top at 460
// give a height of 452-60-4 = 388.
QRect TF_Choix_Operation_entretion_Liste::listGeometry() const {
    const QPoint below = searchCell_->mapTo(this, QPoint(0, searchCell_->height()));
    const int bottom = validate_->mapTo(this, QPoint(0, 0)).y() - 8;
    return QRect(below.x(), below.y() + 4, searchCell_->width(), qMax(80, bottom - below.y() - 4));
}

void TF_Choix_Operation_entretion_Liste::validateChoice() {
    da::Dataset* rows = results();
    // With no current result nothing is kept and the dialog stays open.
    if (rows->currentRow() < 0)
        return;
    chosen_ = {rows->field(QStringLiteral("ID_PIECES")), rows->text(QStringLiteral("LIBELLE_PIECES")),
               rows->text(QStringLiteral("UNITE_PIECES"))};
    accept();
}
