/*
 * Edits one stored repair order in a fixed-size dialog. buildLayout puts the OrderHeader form, the
 * amount, the invoice letter, the read-only vehicle type and the meter box into one frame.
 * showOrder fills them from the current row of the order list, plus the keys it reads from
 * REPARATION. "Valider" goes through the EntryController, which checks the header, then the meter,
 * then asks for confirmation. It then writes through the OrderStore with the meter reading in
 * scope and accepts the dialog on success. The constructor's order matters: the controller's check
 * uses header_ and meter_, so buildLayout must run first, and the lists are opened before
 * showOrder picks entries from them.
 */
#include "orders/U_Modifier_Bon.h"

#include "checks/OrderCheck.h"
#include "dataaccess/Dataset.h"
#include "journal/HistoryButton.h"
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
#include "orders/OrderMeter.h"
#include "orders/OrderStore.h"
#include "orders/OrderWrite.h"
#include "planning/MeterBox.h"

#include <QFrame>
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

// A null value is shown as an empty text, whatever type the null variant has.
QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// The steps run in order for a reason: the history button asks the fields for ID_REPARATION, so it
// is refreshed only after showOrder has filled them. entry_->modify() comes last, once the stored
// values are in place.
TF_Modifier_Bon::TF_Modifier_Bon(da::Connection& connection, const da::Dataset& orderList, QWidget* parent)
    : QDialog(parent), connection_(connection) {
    setObjectName(QStringLiteral("TF_Modifier_Bon"));
    setWindowTitle(tr("MODIFIER LE BON DE REPARATION"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Carlito"), 11));
    buildLayout();
    // The conditions short-circuit, so the confirmation question is asked only when the header and
    // the meter checks both pass. writeOrder runs only after a true check, and accept() only after
    // a successful write.
    entry_ = new kit::EntryController(this, {.check =
                                                 [this] {
                                                     return header_->check(this) && meter_->check(this) &&
                                                            checks::confirmOrderSave(this, connection_,
                                                                                     header_->parameters());
                                                 },
                                             .write = [this] { return writeOrder(); },
                                             .afterSave = [this] { accept(); }});
    header_->openLists();
    showOrder(orderList);
    history_->refresh();
    entry_->modify();
    // The width is at least 1000; the height is the layout's own size hint.
    setFixedSize(sizeHint().expandedTo(QSize(1000, 0)));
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
    header_ = new orders::OrderHeader(connection_, frame, orders::HeaderForm::modificationDialog());
    orders::OrderHeader& h = *header_;

    E9 = new kit::AmountBox(frame);
    E9->setObjectName(QStringLiteral("E9"));
    E9->setFixedWidth(150);
    E17 = new kit::TextBox(frame);
    E17->setObjectName(QStringLiteral("E17"));
    kit::limitToColumn(E17, connection_, QStringLiteral("REPARATION"), QStringLiteral("LETTRE_FACTURE"));
    vehicleType_ = new QLineEdit(frame);
    vehicleType_->setObjectName(QStringLiteral("EditTypeVehicule"));
    vehicleType_->setReadOnly(true);
    vehicleType_->setFocusPolicy(Qt::NoFocus);
    vehicleType_->setFixedWidth(95);
    vehicleType_->setAccessibleName(tr("Type du véhicule"));

    kit::FieldBinder& fields = h.fields();
    // Bound without a widget, the key is carried in the field values only, where the history
    // button and the write read it back.
    fields.bindValue(QStringLiteral("ID_REPARATION"));
    fields.bindAmount(QStringLiteral("MONTANT_REPARATION"), E9);
    fields.bindText(QStringLiteral("LETTRE_FACTURE"), E17);
    // Never shown: "1" stays "1", anything else (null included) is written "0".
    const auto flag = [](const QVariant& stored) {
        return QVariant(stored.toString().trimmed() == QLatin1String("1") ? QStringLiteral("1")
                                                                          : QStringLiteral("0"));
    };
    // For example, a stored " 1" is written "1", and "2" or null is written "0".
    fields.bindValue(QStringLiteral("INTERNE"), flag);
    fields.bindValue(QStringLiteral("EXTERNE"), flag);

    meter_ = new orders::OrderMeter(connection_, h, frame);
    h.layOut({{QStringLiteral("E9"), E9},
              {QStringLiteral("E17"), E17},
              {QStringLiteral("EditTypeVehicule"), vehicleType_},
              {QStringLiteral("EditCompteur"), meter_->box()}});
    // Enter in the meter box jumps to E11 instead of following the tab order.
    auto* meterChain = new kit::EnterChain({meter_->box()}, this);
    meterChain->setFinalAction([this] { header_->E11->setFocus(Qt::TabFocusReason); });

    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Panel3"));
    fill(bar, bannerColour);
    B2 = commandButton(QStringLiteral("B2"), tr("Valider"), bar);
    B7 = commandButton(QStringLiteral("B7"), tr("Fermer"), bar);
    B5 = commandButton(QStringLiteral("B5"), tr("Annuler"), bar);
    // Hidden, so only "Valider" and "Fermer" show. "Annuler" would close the dialog without
    // saving, like "Fermer".
    B5->hide();
    history_ = new journal::HistoryButton(
        connection_, QStringLiteral("REPARATION"),
        [this] { return header_->fields().values().value(QStringLiteral("ID_REPARATION")); }, bar);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(14, 8, 14, 8);
    buttons->addWidget(history_);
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

    // The type box follows every change of vehicle, the one made by showOrder included.
    connect(h.E4, &QComboBox::currentIndexChanged, this, [this] { showVehicleType(); });
}

void TF_Modifier_Bon::showOrder(const da::Dataset& orderList) {
    // With no current row the dialog stays empty: no field, choice or meter is shown.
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
    // If the query does not complete, keys stays empty and every choice below except E6 is shown
    // with a null key.
    kit::ErrorDisplay::run(
        [&] {
            keys = connection_.execute(
                QStringLiteral("select ID_SUBDIVISION, ID_VEHICULE, ID_CHAUFFEUR, ID_ENTRETIEN_INTERNE "
                               "from REPARATION where ID_REPARATION = :ID_REPARATION"),
                {{QStringLiteral("ID_REPARATION"), field(QStringLiteral("ID_REPARATION"))}});
        },
        this);
    orders::OrderHeader& h = *header_;
    // The text comes from the list row and the key from the query. This way a name shared by
    // several entries still points to the order's own one.
    h.showStoredChoice(h.E3, keys.value(QStringLiteral("ID_SUBDIVISION")),
                       text(field(QStringLiteral("LEB_SUBDIVISION"))));
    h.showStoredChoice(
        h.E4, keys.value(QStringLiteral("ID_VEHICULE")), text(field(QStringLiteral("NOM_VEHICULE"))),
        {{QStringLiteral("IMATRTICULE_VEHICULE"), field(QStringLiteral("IMATRTICULE_VEHICULE"))},
         {QStringLiteral("TYPE_VEHICULE"), field(QStringLiteral("TYPE_VEHICULE"))},
         {QStringLiteral("MAT_SERIE"), field(QStringLiteral("MAT_SERIE"))}});
    h.showStoredChoice(h.E5, keys.value(QStringLiteral("ID_CHAUFFEUR")),
                       text(field(QStringLiteral("NOM_CHAUFFEUR"))));
    // E6's key is carried by the list row itself, not by the query above.
    h.showStoredChoice(h.E6, field(QStringLiteral("ID_ENTRETIEN")),
                       text(field(QStringLiteral("NOM_ENTRETIEN"))));
    h.showStoredChoice(h.E21, keys.value(QStringLiteral("ID_ENTRETIEN_INTERNE")),
                       text(field(QStringLiteral("NOM_ENTRETIEN_INTERNE"))));
    // Runs only after E4 has its stored choice, so the type shown is that vehicle's.
    showVehicleType();
    meter_->showOrder(field(QStringLiteral("ID_REPARATION")));
    // Last, so that the panels follow the stored type.
    h.E20->setText(text(field(QStringLiteral("INT_EXT"))));
}

void TF_Modifier_Bon::showVehicleType() {
    const orders::OrderHeader& h = *header_;
    // A vehicle picked from the list gives its type from the vehicles dataset at the picked index.
    // An empty combo falls back to TYPE_VEHICULE among the extra values kept with the stored
    // choice.
    if (!h.E4->isEmpty())
        vehicleType_->setText(
            text(h.vehicles()->value(h.E4->currentIndex(), QStringLiteral("TYPE_VEHICULE"))));
    else
        vehicleType_->setText(text(h.keptChoice(h.E4).value(QStringLiteral("TYPE_VEHICULE"))));
}

// Returns the controller's result: false when a check fails or the write fails.
bool TF_Modifier_Bon::save() {
    return entry_->save();
}

bool TF_Modifier_Bon::writeOrder() {
    // The header parameters are read once, before the write starts, so the write uses the values
    // as they stood at validation.
    const QVariantHash header = header_->parameters();
    return orders::runOrderWrite(this, [&] {
        orders::OrderStore& store = orders::OrderStore::of(connection_);
        // The reading scope lives until the end of the lambda, so changeOrder runs with the meter
        // reading in effect and it ends when the change returns.
        const orders::OrderUpkeep::ReadingScope reading(store, meter_->reading());
        store.changeOrder(header);
    });
}
