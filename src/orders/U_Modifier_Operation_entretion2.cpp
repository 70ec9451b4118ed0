#include "orders/U_Modifier_Operation_entretion2.h"

#include "dataaccess/Dataset.h"
#include "kit/AmountBox.h"
#include "kit/ChoiceBox.h"
#include "kit/DialogService.h"
#include "kit/EnterChain.h"
#include "kit/EntryController.h"
#include "kit/ErrorDisplay.h"
#include "kit/NumberBox.h"
#include "kit/TextBox.h"
#include "orders/OrderBoxes.h"
#include "orders/OrderHeader.h"
#include "orders/OrderLine.h"
#include "orders/OrderLook.h"
#include "orders/OrderStore.h"
#include "orders/OrderWrite.h"
#include "orders/ReferenceDialogs.h"
#include "orders/U_Choix_Operation_entretion_Liste.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using orderLook::commandButton;

const QString linesTable = QStringLiteral("REPARATION_PIECES");

} // namespace

TF_Modifier_Operation_entretion2::TF_Modifier_Operation_entretion2(da::Connection& connection,
                                                                   const da::Dataset& lines, QWidget* parent)
    : QDialog(parent), connection_(connection) {
    setObjectName(QStringLiteral("TF_Modifier_Operation_entretion2"));
    setWindowTitle(tr("Modifier l'Opération 2"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Carlito"), 11));
    buildLayout();

    // The line's keys and rate are part of the record but of no box.
    fields_.bindValue(QStringLiteral("ID_RP"));
    fields_.bindValue(QStringLiteral("ID_REPARATION"));
    fields_.bindValue(QStringLiteral("ID_PIECES"));
    fields_.bindText(QStringLiteral("LIB_PIECES"), E66);
    fields_.bindAmount(QStringLiteral("QTE_PIECES"), E3);
    fields_.bindChoice(QStringLiteral("UNITE_PIECES"), E7);
    fields_.bindChoice(QStringLiteral("TYPE_REP"), E8);
    fields_.bindAmount(QStringLiteral("PRIX_U_PIECES"), E4);
    // A line stored without a rate counts, and is written, as rate 0.
    fields_.bindValue(QStringLiteral("TVA_PIECES"),
                      [](const QVariant& rate) { return QVariant(rate.toInt()); });
    fields_.bindText(QStringLiteral("OBSERVATION_PIECES"), E11);

    fields_.load(lines);
    // What the line amounted to when the editor opened; the new amounts are computed on "Valider".
    E10->setValue(lines.currentRow() >= 0 ? lines.field(QStringLiteral("MONTANT_TTC_PIECES")) : QVariant());

    entry_ = new kit::EntryController(this, {.check = [this] { return check(); },
                                             .write = [this] { return writeLine(); },
                                             .afterSave = [this] { accept(); }});
    entry_->modify();
    E3->setFocus(Qt::OtherFocusReason);
}

TF_Modifier_Operation_entretion2::~TF_Modifier_Operation_entretion2() = default;

void TF_Modifier_Operation_entretion2::buildLayout() {
    using orders::captionedBox;

    E66 = new kit::TextBox(this);
    E66->setObjectName(QStringLiteral("E66"));
    E66->setEnabled(false);
    kit::limitToColumn(E66, connection_, linesTable, QStringLiteral("LIB_PIECES"));

    E3 = new kit::NumberBox(this);
    E3->setObjectName(QStringLiteral("E3"));
    E3->setNegativeAllowed(false);
    E3->setFixedWidth(90);

    E7 = orders::columnChoiceBox(QStringLiteral("E7"),
                                 {QStringLiteral("P"), QStringLiteral("U"), QStringLiteral("L"),
                                  QStringLiteral("KG"), QStringLiteral("M"), QStringLiteral("M2"),
                                  QStringLiteral("M3"), QString(), QString()},
                                 linesTable, QStringLiteral("UNITE_PIECES"), connection_, this);
    E7->setMinimumWidth(80);
    E8 = orders::columnChoiceBox(QStringLiteral("E8"), {QStringLiteral("Interne"), QStringLiteral("Externe")},
                                 linesTable, QStringLiteral("TYPE_REP"), connection_, this);

    E4 = new kit::AmountBox(this);
    E4->setObjectName(QStringLiteral("E4"));
    E4->setFixedWidth(130);

    E10 = new kit::AmountBox(this);
    E10->setObjectName(QStringLiteral("E10"));
    E10->setEnabled(false);
    E10->setFixedWidth(150);

    auto* observation = new kit::TextBox(this);
    kit::limitToColumn(observation, connection_, linesTable, QStringLiteral("OBSERVATION_PIECES"));
    E11 = observation;
    E11->setObjectName(QStringLiteral("E11"));

    QPushButton* cancel = commandButton(QStringLiteral("cxButton5"), tr("Annuler"), this);
    QPushButton* changePart = commandButton(QStringLiteral("cxButton1"), tr("Changer le Produit"), this);
    QPushButton* library = commandButton(QStringLiteral("cxButton7"), tr("Bibliotheque"), this);
    library->setToolTip(tr("Bibliothèque"));
    cxButton2 = commandButton(QStringLiteral("cxButton2"), tr("Valider"), this);
    cxButton2->setMinimumWidth(160);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(changePart, &QPushButton::clicked, this, &TF_Modifier_Operation_entretion2::changePart);
    connect(library, &QPushButton::clicked, this, &TF_Modifier_Operation_entretion2::openLibrary);
    connect(cxButton2, &QPushButton::clicked, this, &TF_Modifier_Operation_entretion2::save);

    auto* top = new QHBoxLayout;
    top->addWidget(cancel);
    top->addStretch(1);
    top->addWidget(changePart);
    top->addWidget(library);

    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(12);
    boxes->addWidget(captionedBox(tr("Quantité"), E3, this));
    boxes->addWidget(captionedBox(tr("Unite"), E7, this));
    boxes->addWidget(captionedBox(tr("Réparer"), E8, this));
    boxes->addWidget(captionedBox(tr("Prix Unitaire"), E4, this));
    boxes->addWidget(captionedBox(tr("Montant"), E10, this));
    boxes->addStretch(1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cxButton2);
    bottom->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 14);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addWidget(captionedBox(tr("Opération"), E66, this));
    layout->addLayout(boxes);
    layout->addWidget(captionedBox(tr("Observation"), E11, this));
    layout->addStretch(1);
    layout->addLayout(bottom);
    setFixedSize(760, 290);

    setTabOrder(E3, E7);
    setTabOrder(E7, E8);
    setTabOrder(E8, E4);
    setTabOrder(E4, E11);
    setTabOrder(E11, cxButton2);
    auto* chain = new kit::EnterChain({E3, E7, E8, E4, cxButton2}, this);
    chain->setFinalAction([this] { save(); });
}

bool TF_Modifier_Operation_entretion2::save() {
    return entry_->save();
}

bool TF_Modifier_Operation_entretion2::refuse(QWidget* box, const QString& message) {
    if (box)
        box->setFocus(Qt::OtherFocusReason);
    kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(), message);
    return false;
}

bool TF_Modifier_Operation_entretion2::check() {
    if (E3->isBlank())
        return refuse(E3, tr("Entrer la Quantité"));
    // A price that cannot be read is no price either.
    if (E4->text().trimmed().isEmpty() || E4->value().isNull())
        return refuse(E4, tr("Entrer le Prix"));
    if (E66->text().isEmpty())
        return refuse(nullptr, tr("Sélectionnez l'Operation"));
    return true;
}

bool TF_Modifier_Operation_entretion2::writeLine() {
    const orders::OrderLine line = orders::OrderLine::fromParameters(fields_.values());
    return orders::runOrderWrite(this, [&] { orders::OrderStore::of(connection_).changeLine(line); });
}

void TF_Modifier_Operation_entretion2::changePart() {
    if (!entry_->isEntering() || entry_->isSaving())
        return;
    TF_Choix_Operation_entretion_Liste picking(connection_, this);
    if (picking.exec() != QDialog::Accepted)
        return;
    const TF_Choix_Operation_entretion_Liste::Part& part = picking.chosenPart();
    fields_.show({{QStringLiteral("ID_PIECES"), part.id}});
    E66->setText(part.label);
    E7->setText(part.unit);
}

void TF_Modifier_Operation_entretion2::openLibrary() {
    orders::openReferenceDialog(orders::ReferenceTable::Parts, connection_, this);
}
