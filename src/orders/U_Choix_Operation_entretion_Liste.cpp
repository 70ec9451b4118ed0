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
    auto* cancel = button(QStringLiteral("SpeedButton3"), tr("Annuler"));
    auto* library = button(QStringLiteral("cxButton1"), tr("Bibliotheque"));
    library->setToolTip(tr("Bibliothèque"));
    validate_ = button(QStringLiteral("cxButton2"), tr("Valider"));
    validate_->setMinimumWidth(160);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(library, &QPushButton::clicked, this, &PartPicker::openLibrary);
    connect(validate_, &QPushButton::clicked, this, &TF_Choix_Operation_entretion_Liste::validateChoice);

    auto* top = new QHBoxLayout;
    top->addWidget(cancel);
    top->addStretch();
    top->addWidget(library);
    searchCell_ = buildSearchBox(tr("Opération / Piece"));
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(validate_);
    bottom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 12);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addWidget(searchCell_);
    layout->addStretch();
    layout->addLayout(bottom);
    buildResultList();
}

void TF_Choix_Operation_entretion_Liste::showEvent(QShowEvent* event) {
    PartPicker::showEvent(event);
    focusSearchBox();
}

QRect TF_Choix_Operation_entretion_Liste::listGeometry() const {
    const QPoint below = searchCell_->mapTo(this, QPoint(0, searchCell_->height()));
    const int bottom = validate_->mapTo(this, QPoint(0, 0)).y() - 8;
    return QRect(below.x(), below.y() + 4, searchCell_->width(), qMax(80, bottom - below.y() - 4));
}

void TF_Choix_Operation_entretion_Liste::validateChoice() {
    da::Dataset* rows = results();
    if (rows->currentRow() < 0)
        return;
    chosen_ = {rows->field(QStringLiteral("ID_PIECES")), rows->text(QStringLiteral("LIBELLE_PIECES")),
               rows->text(QStringLiteral("UNITE_PIECES"))};
    accept();
}
