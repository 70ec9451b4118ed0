/*
 * Screen for entering a new repair order. The header goes through an entry controller whose check
 * runs the header, the meter and the save confirmation, and whose write stores the order and keeps
 * its ID_REPARATION in order_. The screen's state is derived from two things: whether the
 * controller is entering, and whether order_ is null. showState turns that state into which
 * buttons show and whether the header frame is enabled. Once an order is saved, parts are added
 * through a modal picking window that reads the order id through lineTarget. The grid's TTC sum is
 * mirrored into E9 whenever the lines model changes. startOrderFor and newMaintenance reuse this
 * path and leave suggestedPart_ for the next picking window.
 */
#include "orders/U_Bon_Suivi_Auto.h"

#include "checks/OrderCheck.h"
#include "dataaccess/Dataset.h"
#include "journal/HistoryButton.h"
#include "kit/AmountBox.h"
#include "kit/BoxNotice.h"
#include "kit/CaptionFit.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/EnterChain.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "orders/OrderHeader.h"
#include "orders/OrderLines.h"
#include "orders/OrderLook.h"
#include "orders/OrderMeter.h"
#include "orders/OrderStore.h"
#include "orders/OrderWrite.h"
#include "orders/PartLineWindow.h"
#include "orders/U_Choix_Operation_entretion.h"
#include "planning/MeterBox.h"

#include <QDate>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QPushButton* commandButton(const QString& name, const QString& caption, QWidget* parent) {
    return orderLook::commandButton(name, caption, parent, 130);
}

using orderLook::fill;

const QColor& bannerColour = orderLook::banner;
const QColor& headerColour = orderLook::header;

} // namespace

// lines_ is built in the initializer list so that lines() is usable before buildLines runs; its
// query is bound by :P, the order id passed to show().
TF_Bon_Suivi_Auto::TF_Bon_Suivi_Auto(da::Connection& connection, QWidget* parent)
    : QWidget(parent), connection_(connection),
      lines_(new orders::OrderLines(
          connection,
          {.name = QStringLiteral("REPARATION_PIECES"),
           .sql = QStringLiteral("select ID_RP, ID_REPARATION, ID_PIECES, LIB_PIECES, PRIX_U_PIECES, "
                                 "QTE_PIECES, TVA_PIECES, MONTANT_HT_PIECES, MONTANT_TTC_PIECES, "
                                 "OBSERVATION_PIECES,unite_pieces,TYPE_REP\n"
                                 "from REPARATION_PIECES\nwhere ID_REPARATION = :P"),
           .sortField = {},
           .currentOnAdd = true},
          this)) {
    setObjectName(QStringLiteral("TF_Bon_Suivi_Auto"));
    setWindowTitle(tr("Suivi Véhicule"));
    setFont(QFont(QStringLiteral("Carlito"), 11));
    // The three checks are joined by &&, so the save confirmation is asked only after both the
    // header check and the meter check pass; afterSave reloads the lines of the order that write
    // has just stored in order_.
    entry_ = new kit::EntryController(
        this, {.prepareNew = [this] { prepareNewOrder(); },
               .check =
                   [this] {
                       return header_->check(this) && meter_->check(this) &&
                              checks::confirmOrderSave(this, connection_, header_->parameters());
                   },
               .write = [this] { return insertHeader(); },
               .afterSave = [this] { reloadLines(); },
               .showState = [this](auto state, auto previous) { showState(state, previous); }});
    // A failed read of the lines is reported over this screen instead of leaving the grid silently
    // stale.
    connect(lines_, &orders::OrderLines::readFailed, this,
            [this](const QString& message) { kit::ErrorDisplay::show(message, this); });
    // buildLayout must run before openLists and showState, because header_ stays null until
    // buildHeader creates it and the buttons touched by showState are made in buildButtonBar.
    buildLayout();
    header_->openLists();
    entry_->showState();
}

TF_Bon_Suivi_Auto::~TF_Bon_Suivi_Auto() = default;

da::Dataset* TF_Bon_Suivi_Auto::lines() const {
    return lines_->lines();
}

da::Dataset* TF_Bon_Suivi_Auto::list(const QString& name) const {
    // A name matching the lines dataset gets it; every other name is looked up among the header's
    // lists.
    return name == lines()->name() ? lines() : header_->list(name);
}

QVariant TF_Bon_Suivi_Auto::currentOrderId() const {
    return order_;
}

TF_Bon_Suivi_Auto::State TF_Bon_Suivi_Auto::state() const {
    // Header entry wins over a saved order, so a screen that is entering a new header reports
    // HeaderEntry even while order_ still holds the previous order.
    if (entry_->isEntering())
        return State::HeaderEntry;
    return order_.isNull() ? State::Waiting : State::LineEntry;
}

orders::PartLineTarget TF_Bon_Suivi_Auto::lineTarget() {
    // The callback holds a QPointer, so a picking window that outlives this screen gets a null id
    // instead of reading a destroyed widget.
    QPointer<TF_Bon_Suivi_Auto> self(this);
    return {.orderId = [self] { return self ? self->currentOrderId() : QVariant(); }};
}

// ---- layout ---------------------------------------------------------------------------------

void TF_Bon_Suivi_Auto::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildButtonBar());
    layout->addWidget(buildHeader());
    // Only the grid gets stretch 1, so it takes all spare height while the bars and the header
    // keep their natural size.
    layout->addWidget(buildLines(), 1);
    layout->addWidget(buildBottomBar());
}

QWidget* TF_Bon_Suivi_Auto::buildButtonBar() {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    fill(bar, bannerColour);
    bar->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background-color: rgb(29, 78, 128); border: 1px solid rgb(88, 128, 168);"
        " border-radius: 3px; padding: 6px 14px; font-weight: bold; }"
        "QPushButton:hover { background-color: rgb(45, 104, 163); }"
        "QPushButton:disabled { color: rgb(165, 182, 200); background-color: rgb(35, 60, 90); }"
        "QPushButton:focus { border: 2px solid rgb(255, 214, 90); }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 8, 10, 8);
    auto* banner = new QLabel(tr("BON DE REPARATION"), bar);
    banner->setObjectName(QStringLiteral("Label_titre"));
    banner->setFont(QFont(QStringLiteral("Carlito"), 20, QFont::Bold));
    banner->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(banner);
    row->addStretch(1);

    B1 = commandButton(QStringLiteral("B1"), tr("Nouveau"), bar);
    B2 = commandButton(QStringLiteral("B2"), tr("Valider"), bar);
    auto* place = new QWidget(bar);
    // B1 and B2 share one place through the stacked layout; showState switches between them, so
    // "Nouveau" and "Valider" never sit side by side.
    newOrSave_ = new QStackedLayout(place);
    newOrSave_->addWidget(B1);
    newOrSave_->addWidget(B2);
    B5 = commandButton(QStringLiteral("B5"), tr("Nouvelle Maintenance"), bar);
    insertButton_ = commandButton(QStringLiteral("cxButton2"), tr("Inserer une Piece"), bar);
    removeButton_ = commandButton(QStringLiteral("cxButton4"), tr("Retirer une Piece"), bar);
    B7 = commandButton(QStringLiteral("B7"), tr("Retour"), bar);
    // The order being entered, once its header is saved.
    history_ = new journal::HistoryButton(
        connection_, QStringLiteral("REPARATION"), [this] { return order_; }, bar);
    row->addWidget(place);
    row->addWidget(B5);
    row->addWidget(insertButton_);
    row->addWidget(removeButton_);
    row->addWidget(history_);
    row->addWidget(B7);

    connect(B1, &QPushButton::clicked, this, &TF_Bon_Suivi_Auto::newOrder);
    connect(B2, &QPushButton::clicked, this, &TF_Bon_Suivi_Auto::saveHeader);
    connect(B5, &QPushButton::clicked, this, &TF_Bon_Suivi_Auto::newMaintenance);
    connect(insertButton_, &QPushButton::clicked, this, &TF_Bon_Suivi_Auto::insertPart);
    connect(removeButton_, &QPushButton::clicked, this, &TF_Bon_Suivi_Auto::removePart);
    connect(B7, &QPushButton::clicked, this, &QWidget::close);
    kit::fitCaptions(bar);
    return bar;
}

QWidget* TF_Bon_Suivi_Auto::buildHeader() {
    headerFrame_ = new QFrame(this);
    headerFrame_->setObjectName(QStringLiteral("cxGroupBox1"));
    fill(headerFrame_, headerColour);
    header_ = new orders::OrderHeader(connection_, headerFrame_, orders::HeaderForm::entryScreen());
    // The meter reads from header_, so it is created second; layOut then puts the meter's box in
    // the header's "EditCompteur" slot.
    meter_ = new orders::OrderMeter(connection_, *header_, headerFrame_);
    header_->layOut({{QStringLiteral("EditCompteur"), meter_->box()}});
    // Enter moves through the header in chains: after E5 the next field depends on the visible
    // panel, the meter box leads to E11, and Enter at the end of E14 saves as "Valider" does.
    header_->enterChain(QStringLiteral("E5"))->setFinalAction([this] { focusAfterDriver(); });
    auto* meterChain = new kit::EnterChain({meter_->box()}, this);
    meterChain->setFinalAction([this] { header_->E11->setFocus(Qt::TabFocusReason); });
    header_->enterChain(QStringLiteral("E14"))->setFinalAction([this] { saveHeader(); });
    const orders::OrderHeader& h = *header_;

    // A date that cannot be read is taken as today.
    h.E10->setUnreadableReplaced(true);
    // The date is checked as soon as the user leaves the box, not only when the header is saved.
    connect(h.E10, &QLineEdit::editingFinished, this, [this] { maintenanceDate(); });
    return headerFrame_;
}

QWidget* TF_Bon_Suivi_Auto::buildLines() {
    grid_ = new kit::Grid(this);
    grid_->setObjectName(QStringLiteral("cxGrid1"));
    grid_->setDataset(lines());
    grid_->setColumns({
        {.field = QStringLiteral("ID_REPARATION"), .caption = tr("N° R"), .width = 60, .visible = false},
        {.field = QStringLiteral("ID_PIECES"), .caption = tr("N° P"), .width = 60, .visible = false},
        {.field = QStringLiteral("LIB_PIECES"), .caption = tr("Pieces et Réparation"), .width = 360},
        {.field = QStringLiteral("UNITE_PIECES"), .caption = tr("Unite"), .width = 70},
        {.field = QStringLiteral("QTE_PIECES"),
         .caption = tr("Qte"),
         .width = 70,
         .format = orderLook::quantityFormat},
        {.field = QStringLiteral("PRIX_U_PIECES"), .caption = tr("Prix U"), .width = 110, .format = "0.00"},
        {.field = QStringLiteral("TVA_PIECES"), .caption = tr("TVA"), .width = 60, .visible = false},
        {.field = QStringLiteral("MONTANT_HT_PIECES"),
         .caption = tr("Montant HT"),
         .width = 110,
         .visible = false,
         .format = "0.00"},
        {.field = QStringLiteral("MONTANT_TTC_PIECES"),
         .caption = tr("Montant"),
         .width = 120,
         .format = "0.00"},
        {.field = QStringLiteral("OBSERVATION_PIECES"),
         .caption = tr("Observation"),
         .width = 150,
         .visible = false},
        {.field = QStringLiteral("TYPE_REP"), .caption = tr("Type"), .width = 80},
        {.field = QStringLiteral("OBSERVATION_PIECES"), .caption = tr("Observation"), .width = 200},
    });
    // The row count of LIB_PIECES and the HT and TTC sums are drawn under the grid; the TTC sum is
    // the value showTotal copies into E9.
    grid_->setSummaries(
        {{QStringLiteral("LIB_PIECES"), kit::GridSummary::Count, {}},
         {QStringLiteral("MONTANT_HT_PIECES"), kit::GridSummary::Sum, QStringLiteral("0.00")},
         {QStringLiteral("MONTANT_TTC_PIECES"), kit::GridSummary::Sum, QStringLiteral("0.00")}});
    grid_->setAutoWidth(true);
    // The amount follows the grid's total as the lines come, change and go.
    connect(lines(), &QAbstractItemModel::modelReset, this, &TF_Bon_Suivi_Auto::showTotal);
    connect(lines(), &QAbstractItemModel::rowsInserted, this, &TF_Bon_Suivi_Auto::showTotal);
    connect(lines(), &QAbstractItemModel::rowsRemoved, this, &TF_Bon_Suivi_Auto::showTotal);
    connect(lines(), &QAbstractItemModel::dataChanged, this, &TF_Bon_Suivi_Auto::showTotal);
    return grid_;
}

QWidget* TF_Bon_Suivi_Auto::buildBottomBar() {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Panel3"));
    fill(bar, bannerColour);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 6, 14, 6);
    E9 = new kit::AmountBox(bar);
    E9->setObjectName(QStringLiteral("E9"));
    E9->setReadOnly(true);
    E9->setFocusPolicy(Qt::NoFocus);
    E9->setFixedWidth(180);
    E9->setFont(QFont(QStringLiteral("Carlito"), 14, QFont::Bold));
    E9->setAmount(0);
    // The amount shown when the header is saved: 0, the lines come after.
    header_->fields().bindAmount(QStringLiteral("MONTANT_REPARATION"), E9).onNew(0.0);
    auto* label = new QLabel(tr("Montant de Maintenance"), bar);
    label->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    label->setBuddy(E9);
    row->addStretch(1);
    row->addWidget(label);
    row->addWidget(E9);
    return bar;
}

// ---- states ---------------------------------------------------------------------------------

void TF_Bon_Suivi_Auto::showState(kit::EntryController::State entryState,
                                  kit::EntryController::State previous) {
    using Entry = kit::EntryController::State;
    if (entryState == Entry::Saving)
        return; // the screen stays as it is while the header is written
    // Example: after "Valider" succeeds, order_ holds the new id and the controller is no longer
    // entering, so the state is LineEntry; the header frame is disabled, B1 is shown with B5, and
    // the part buttons are enabled.
    const State shown = state();
    headerFrame_->setEnabled(shown == State::HeaderEntry);
    newOrSave_->setCurrentWidget(shown == State::HeaderEntry ? B2 : B1);
    B1->setVisible(shown == State::Waiting);
    B2->setVisible(shown == State::HeaderEntry);
    B5->setVisible(shown == State::LineEntry);
    B7->setVisible(true);
    insertButton_->setEnabled(shown == State::LineEntry);
    removeButton_->setEnabled(shown == State::LineEntry);
    history_->refresh();
    // The cursor goes to E1 only on the step from browsing to a new record, not on every refresh.
    if (entryState == Entry::New && previous == Entry::Browsing)
        header_->E1->setFocus(Qt::OtherFocusReason);
}

void TF_Bon_Suivi_Auto::prepareNewOrder() {
    // A header starts empty but for the invoice and payment, which the next order often shares.
    header_->clearForNew();
    meter_->clear();
    // A part suggested for an earlier order is dropped, so it is not offered on this one.
    suggestedPart_ = QVariant();
    header_->E8->setDate(QDate::currentDate());
    header_->E10->setDate(QDate::currentDate());
}

void TF_Bon_Suivi_Auto::newOrder() {
    entry_->newRecord();
}

void TF_Bon_Suivi_Auto::startOrderFor(const QVariant& vehicle, const QVariant& part) {
    // From LineEntry both steps can run: newMaintenance clears order_, which leaves LineEntry, and
    // then newOrder starts the entry; if the entry still has not started, nothing is filled.
    if (state() == State::LineEntry)
        newMaintenance();
    if (state() == State::Waiting)
        newOrder();
    if (state() != State::HeaderEntry)
        return;
    QVariant subdivision;
    kit::ErrorDisplay::run(
        [&] {
            // If the query fails, run reports the error and subdivision stays a null QVariant, so
            // E3 gets no key while the vehicle is still set.
            subdivision = connection_.scalar(
                QStringLiteral("select ID_SUBDIVISION from VEHICULE where ID_VEHICULE = :ID_VEHICULE"),
                {{QStringLiteral("ID_VEHICULE"), vehicle}});
        },
        this);
    // The subdivision first: it fills the vehicle list.
    header_->E3->setKeyValue(subdivision);
    header_->E4->setKeyValue(vehicle);
    // This is set after prepareNewOrder, which clears suggestedPart_; the part waits for the first
    // insertPart after the header is saved.
    suggestedPart_ = part;
    meter_->box()->setFocus(Qt::OtherFocusReason);
}

void TF_Bon_Suivi_Auto::newMaintenance() {
    if (state() != State::LineEntry)
        return;
    // The workshop and the type stay as they were until the next "Nouveau".
    const QVariant workshop = header_->E21->keyValue();
    const QString type = header_->E20->text();
    prepareNewOrder();
    header_->E21->setKeyValue(workshop);
    header_->E20->setText(type);
    // Clearing order_ takes the screen out of LineEntry; the controller's showState then redraws
    // the buttons for the new state.
    order_ = QVariant();
    entry_->showState();
}

// ---- header ---------------------------------------------------------------------------------

void TF_Bon_Suivi_Auto::focusAfterDriver() {
    const orders::OrderHeader& h = *header_;
    // The provider panel is tried first, then the workshop panel, and E7 is the fallback when
    // neither is shown.
    if (h.providerPanel()->isVisible())
        h.E6->setFocus(Qt::TabFocusReason);
    else if (h.workshopPanel()->isVisible())
        h.E21->setFocus(Qt::TabFocusReason);
    else
        h.E7->setFocus(Qt::TabFocusReason);
}

QVariant TF_Bon_Suivi_Auto::maintenanceDate() {
    kit::DateBox* date = header_->E10;
    // A blank date is left as it is; only text that does not read as a date is replaced, and the
    // notice quotes what was typed, for example "32/13".
    if (!date->isBlank() && !date->hasValidDate()) {
        const QString typed = date->displayText();
        date->setDate(QDate::currentDate());
        kit::showBoxNotice(date, tr("« %1 » n'est pas une date : la date du jour la remplace.").arg(typed));
    }
    return date->value();
}

// insertPart returns at once unless the state is LineEntry, so the picking window opens only when
// the write has set order_.
bool TF_Bon_Suivi_Auto::saveHeader() {
    if (!writeHeader())
        return false;
    insertPart();
    return true;
}

bool TF_Bon_Suivi_Auto::writeHeader() {
    return entry_->save();
}

bool TF_Bon_Suivi_Auto::insertHeader() {
    // The date is checked again here because Enter can save the header while E10 still has focus,
    // before editingFinished has run.
    maintenanceDate();
    QVariant order;
    if (!orders::runOrderWrite(this, [&] {
            orders::OrderStore& store = orders::OrderStore::of(connection_);
            // The ReadingScope object lives only inside the lambda, so it is held for exactly the
            // addOrder call.
            const orders::OrderUpkeep::ReadingScope reading(store, meter_->reading());
            order = store.addOrder(header_->parameters());
        }))
        return false;
    // order_ is assigned only after the write succeeds, so a failed save leaves the screen in
    // header entry with the old order_.
    order_ = order;
    return true;
}

// ---- lines ----------------------------------------------------------------------------------

void TF_Bon_Suivi_Auto::reloadLines() {
    // The lines shown are always those of order_; an error is reported and the grid is left as it
    // was.
    kit::ErrorDisplay::run([this] { lines_->show(order_); }, this);
}

void TF_Bon_Suivi_Auto::showTotal() {
    // The grid's total of the lines; without lines the order has no amount.
    E9->setAmount(grid_->summaryValue(QStringLiteral("MONTANT_TTC_PIECES")));
}

void TF_Bon_Suivi_Auto::insertPart() {
    if (state() != State::LineEntry)
        return;
    // The window runs modally; it reaches this screen only through lineTarget, which reads order_
    // each time it is asked.
    TF_Choix_Operation_entretion picking(connection_, lineTarget(), this);
    // An order started from a due maintenance comes with that maintenance's part, once.
    if (!suggestedPart_.isNull()) {
        picking.pickPart(suggestedPart_);
        suggestedPart_ = QVariant();
    }
    picking.exec();
}

void TF_Bon_Suivi_Auto::removePart() {
    // Removing needs a saved order and a current line; the question defaults to No, so Enter
    // cancels.
    if (state() != State::LineEntry || lines()->currentRow() < 0)
        return;
    if (kit::dialogs().message(this, kit::DialogService::Icon::Question, windowTitle(),
                               tr("Voulez vous supprimer L'Opération.........."),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // The line key is read before the write, while the cursor is still on the line being removed.
    const QVariant line = lines()->field(QStringLiteral("ID_RP"));
    orders::runOrderWrite(this, [&] { orders::OrderStore::of(connection_).removeLine(line); });
}
