#include "orders/U_Modifier_Bon.h"

#include "dataaccess/Dataset.h"
#include "dataaccess/StoredProc.h"
#include "kit/AmountBox.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/EnterChain.h"
#include "kit/EntryController.h"
#include "kit/ErrorDisplay.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "orders/OrderHeader.h"
#include "orders/OrderLook.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* commandButton(const QString& name, const QString& caption, QWidget* parent) {
    return orderLook::commandButton(name, caption, parent, 120);
}

using orderLook::fill;

const QColor& bannerColour = orderLook::banner;
const QColor& headerColour = orderLook::header;

QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

} // namespace

TF_Modifier_Bon::TF_Modifier_Bon(da::Connection& connection, const da::Dataset& orderList, QWidget* parent)
    : QDialog(parent), connection_(connection) {
    setObjectName(QStringLiteral("TF_Modifier_Bon"));
    setWindowTitle(tr("MODIFIER LE BON DE REPARATION"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Carlito"), 11));
    buildLayout();
    buildEnterChain();
    entry_ = new kit::EntryController(this, {.check = [this] { return header_->check(this); },
                                             .write = [this] { return writeOrder(); },
                                             .afterSave = [this] { accept(); }});
    header_->openLists();
    showOrder(orderList);
    entry_->modify();
    setFixedSize(sizeHint().expandedTo(QSize(1040, 0)));
    header_->E1->setFocus(Qt::OtherFocusReason);
}

TF_Modifier_Bon::~TF_Modifier_Bon() = default;

void TF_Modifier_Bon::buildLayout() {
    auto* banner = new QFrame(this);
    banner->setObjectName(QStringLiteral("Panel1"));
    fill(banner, bannerColour);
    auto* title = new QLabel(tr("MODIFIER LE BON DE REPARATION"), banner);
    title->setObjectName(QStringLiteral("Label_titre"));
    title->setFont(QFont(QStringLiteral("Carlito"), 18, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: white;"));
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(14, 10, 14, 10);
    bannerRow->addWidget(title);
    bannerRow->addStretch(1);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("cxGroupBox1"));
    fill(frame, headerColour);
    header_ = new orders::OrderHeader(connection_, frame, {.providerPlusName = QStringLiteral("cxButton2")});
    orders::OrderHeader& h = *header_;

    cxTextEdit1 = new QLineEdit(frame);
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxTextEdit1->hide();
    E9 = new kit::AmountBox(frame);
    E9->setObjectName(QStringLiteral("E9"));
    E9->setFixedWidth(150);
    E17 = new kit::TextBox(frame);
    E17->setObjectName(QStringLiteral("E17"));
    kit::limitToColumn(E17, connection_, QStringLiteral("REPARATION"), QStringLiteral("LETTRE_FACTURE"));
    cxCheckBox1 = new QCheckBox(QStringLiteral("INTERNE"), frame);
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    cxCheckBox1->hide();
    cxCheckBox2 = new QCheckBox(QStringLiteral("EXTERNE"), frame);
    cxCheckBox2->setObjectName(QStringLiteral("cxCheckBox2"));
    cxCheckBox2->hide();
    vehicleType_ = new QLineEdit(frame);
    vehicleType_->setObjectName(QStringLiteral("EditTypeVehicule"));
    vehicleType_->setReadOnly(true);
    vehicleType_->setFocusPolicy(Qt::NoFocus);
    vehicleType_->setFixedWidth(95);
    vehicleType_->setAccessibleName(tr("Type du véhicule"));

    kit::FieldBinder& fields = h.fields();
    fields.bindCustom(
        QStringLiteral("ID_REPARATION"), cxTextEdit1,
        [this](const QVariant& v) { cxTextEdit1->setText(text(v)); },
        [this]() -> QVariant {
            bool ok = false;
            const int id = cxTextEdit1->text().toInt(&ok);
            return ok ? QVariant(id) : QVariant(QMetaType::fromType<int>());
        },
        [this](bool readOnly) { cxTextEdit1->setReadOnly(readOnly); });
    fields.bindAmount(QStringLiteral("MONTANT_REPARATION"), E9);
    fields.bindText(QStringLiteral("LETTRE_FACTURE"), E17);
    fields.bindFlag(QStringLiteral("INTERNE"), cxCheckBox1, QStringLiteral("1"), QStringLiteral("0"));
    fields.bindFlag(QStringLiteral("EXTERNE"), cxCheckBox2, QStringLiteral("1"), QStringLiteral("0"));

    using orders::captionedBox;
    auto* vehicle = new QWidget(frame);
    auto* vehicleRow = new QHBoxLayout(vehicle);
    vehicleRow->setContentsMargins(0, 0, 0, 0);
    vehicleRow->setSpacing(4);
    vehicleRow->addWidget(captionedBox(tr("Véhicule"), h.E4, vehicle, h.plusVehicle()), 1);
    vehicleRow->addWidget(vehicleType_, 0, Qt::AlignBottom);

    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(14, 10, 14, 10);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    grid->addWidget(captionedBox(tr("N°"), h.E1, frame), 0, 0);
    grid->addWidget(captionedBox(tr("Réparation"), h.E20, frame), 0, 1);
    grid->addWidget(captionedBox(tr("Date Achevement"), h.E10, frame), 0, 2, Qt::AlignLeft);
    grid->addWidget(captionedBox(tr("Subdivision"), h.E3, frame, h.plusSubdivision()), 1, 0);
    grid->addWidget(vehicle, 1, 1);
    grid->addWidget(captionedBox(tr("Chauffeur"), h.E5, frame, h.plusDriver()), 1, 2);
    grid->addWidget(h.providerPanel(), 2, 0);
    grid->addWidget(h.workshopPanel(), 2, 1);
    auto* order = new QHBoxLayout;
    order->setSpacing(14);
    order->addWidget(captionedBox(tr("Num Commande"), h.E7, frame), 1);
    order->addWidget(captionedBox(tr("Date Commande"), h.E8, frame));
    grid->addLayout(order, 2, 2);
    grid->addWidget(captionedBox(tr("Montant HT"), E9, frame), 3, 0, Qt::AlignLeft);
    grid->addWidget(captionedBox(tr("Observation"), h.E11, frame), 3, 1, 1, 2);
    auto* invoice = new QHBoxLayout;
    invoice->setSpacing(14);
    invoice->addWidget(captionedBox(tr("N° Facture"), h.E15, frame), 1);
    invoice->addWidget(captionedBox(tr("Date Facture"), h.E16, frame));
    invoice->addWidget(captionedBox(tr("En lettre"), E17, frame), 3);
    grid->addLayout(invoice, 4, 0, 1, 3);
    auto* payment = new QHBoxLayout;
    payment->setSpacing(14);
    payment->addWidget(captionedBox(tr("Mode. Paiment"), h.E12, frame), 1);
    payment->addWidget(captionedBox(tr("Délai de reglement"), h.E13, frame));
    payment->addWidget(captionedBox(tr("Observation"), h.E14, frame), 3);
    grid->addLayout(payment, 5, 0, 1, 3);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Panel3"));
    fill(bar, bannerColour);
    B2 = commandButton(QStringLiteral("B2"), tr("Valider"), bar);
    B7 = commandButton(QStringLiteral("B7"), tr("Fermer"), bar);
    B5 = commandButton(QStringLiteral("B5"), tr("Annuler"), bar);
    B5->hide();
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(14, 8, 14, 8);
    buttons->addStretch(1);
    buttons->addWidget(B2);
    buttons->addWidget(B5);
    buttons->addWidget(B7);
    connect(B2, &QPushButton::clicked, this, &TF_Modifier_Bon::save);
    connect(B7, &QPushButton::clicked, this, &QDialog::reject);
    connect(B5, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner);
    layout->addWidget(frame, 1);
    layout->addWidget(bar);

    connect(h.E4, &QComboBox::currentIndexChanged, this, [this] { showVehicleType(); });
}

void TF_Modifier_Bon::buildEnterChain() {
    const orders::OrderHeader& h = *header_;
    // Enter in the lower observation does nothing: the chain ends there.
    new kit::EnterChain({h.E7, h.E8, E9, h.E10, h.E11, h.E15, h.E16, E17, h.E12, h.E13, h.E14}, this);
}

void TF_Modifier_Bon::showOrder(const da::Dataset& orderList) {
    const int row = orderList.currentRow();
    if (row < 0)
        return;
    const auto field = [&](const QString& name) { return orderList.value(row, name); };
    QVariantHash shown;
    for (const char* name :
         {"ID_REPARATION", "NUM_REPARATION", "NUM_BON_COMMANDE", "DATE_BON_COMMANDE", "MONTANT_REPARATION",
          "DATE_ACHEVEMENT", "OBSERVATION_REPARATION", "NUM_FACTURE", "DATE_FACTURE", "LETTRE_FACTURE",
          "MODE_PAIMENT", "DATE_PAIMENT", "NUM_CHEQUE", "INTERNE", "EXTERNE"})
        shown.insert(QLatin1String(name), field(QLatin1String(name)));
    header_->fields().show(shown);

    // The list carries the names the order copied; its keys tell the order's own entry apart
    // from others of the same name.
    QVariantHash keys;
    kit::ErrorDisplay::run(
        [&] {
            keys = connection_.execute(
                QStringLiteral("select ID_SUBDIVISION, ID_VEHICULE, ID_CHAUFFEUR, ID_ENTRETIEN_INTERNE "
                               "from REPARATION where ID_REPARATION = :ID_REPARATION"),
                {{QStringLiteral("ID_REPARATION"), field(QStringLiteral("ID_REPARATION"))}});
        },
        this);
    orders::OrderHeader& h = *header_;
    h.showStoredChoice(h.E3, keys.value(QStringLiteral("ID_SUBDIVISION")),
                       text(field(QStringLiteral("LEB_SUBDIVISION"))));
    h.showStoredChoice(
        h.E4, keys.value(QStringLiteral("ID_VEHICULE")), text(field(QStringLiteral("NOM_VEHICULE"))),
        {{QStringLiteral("IMATRTICULE_VEHICULE"), field(QStringLiteral("IMATRTICULE_VEHICULE"))},
         {QStringLiteral("TYPE_VEHICULE"), field(QStringLiteral("TYPE_VEHICULE"))},
         {QStringLiteral("MAT_SERIE"), field(QStringLiteral("MAT_SERIE"))}});
    h.showStoredChoice(h.E5, keys.value(QStringLiteral("ID_CHAUFFEUR")),
                       text(field(QStringLiteral("NOM_CHAUFFEUR"))));
    h.showStoredChoice(h.E6, field(QStringLiteral("ID_ENTRETIEN")),
                       text(field(QStringLiteral("NOM_ENTRETIEN"))));
    h.showStoredChoice(h.E21, keys.value(QStringLiteral("ID_ENTRETIEN_INTERNE")),
                       text(field(QStringLiteral("NOM_ENTRETIEN_INTERNE"))));
    showVehicleType();
    // Last, so that the panels follow the stored type.
    h.E20->setText(text(field(QStringLiteral("INT_EXT"))));
}

void TF_Modifier_Bon::showVehicleType() {
    const orders::OrderHeader& h = *header_;
    if (!h.E4->isEmpty())
        vehicleType_->setText(
            text(h.vehicles()->value(h.E4->currentIndex(), QStringLiteral("TYPE_VEHICULE"))));
    else
        vehicleType_->setText(text(h.keptChoice(h.E4).value(QStringLiteral("TYPE_VEHICULE"))));
}

bool TF_Modifier_Bon::save() {
    return entry_->save();
}

bool TF_Modifier_Bon::writeOrder() {
    const QVariantHash values = header_->parameters();
    const QVariant order = values.value(QStringLiteral("ID_REPARATION"));
    // An order deleted meanwhile from another workstation would be "updated" without a trace.
    if (order.isNull() ||
        connection_
                .scalar(
                    QStringLiteral("select count(*) from REPARATION where ID_REPARATION = :ID_REPARATION"),
                    {{QStringLiteral("ID_REPARATION"), order}})
                .toInt() == 0) {
        kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(),
                               tr("Ce bon de réparation n'existe plus."));
        return false;
    }
    da::StoredProc update(connection_, QStringLiteral("REPARATION_UPD"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        update.set(it.key(), it.value());
    update.execute();
    return true;
}
