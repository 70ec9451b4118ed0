/*
 * Screen listing repair orders in the left grid, with the lines of the order under the cursor in
 * the right grid. list() runs an OrderListing into orders_ and keeps it in listed_; a failed run
 * restores the previous SQL and parameters. Moving the cursor calls followOrder, which reloads the
 * lines through lines_ and refreshes the two observation boxes. Order store signals re-read a
 * single listed row. Commands are enabled by readPermissions each time the window is shown or
 * activated, and documents_ prints from the datasets bound in the constructor.
 */
#include "orders/U_Liste_Bon_Suivi.h"

#include "core/DeletionPassword.h"
#include "core/UserOptionStore.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "journal/HistoryButton.h"
#include "kit/BoxNotice.h"
#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/ProgressDisplay.h"
#include "orders/OrderDocuments.h"
#include "orders/OrderLines.h"
#include "orders/OrderLook.h"
#include "orders/OrderStore.h"
#include "orders/OrderWrite.h"
#include "orders/U_Modifier_Bon.h"
#include "orders/U_Modifier_Operation_entretion.h"
#include "orders/U_Modifier_Operation_entretion2.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using orderLook::commandButton;
using orderLook::fill;
using orderLook::toolButton;

// The same columns serve the lines of an order and the re-read of a single line, so a refreshed
// row has the same shape as a listed one.
const QString kLineSelect = QStringLiteral(
    "select ID_RP, ID_REPARATION, ID_PIECES, LIB_PIECES, PRIX_U_PIECES, QTE_PIECES, TVA_PIECES, "
    "MONTANT_HT_PIECES,UNITE_PIECES,TYPE_REP, MONTANT_TTC_PIECES, OBSERVATION_PIECES,\n"
    "(select LIB_PIECES from PIECES where PIECES.ID_PIECES = REPARATION_PIECES.ID_PIECES)\n"
    "from REPARATION_PIECES");

const QColor titleColour(17, 78, 158);
const QColor commandColour(255, 228, 81);
const QColor captionColour(13, 51, 89);

// The designer glyph of the title bar's button: a sheet with a pencil across it.
QIcon designIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(5, 3, 17, 24));
    painter.drawLine(QPointF(9, 9), QPointF(18, 9));
    painter.drawLine(QPointF(9, 14), QPointF(18, 14));
    painter.setPen(QPen(QColor(255, 228, 81), 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(14, 27), QPointF(28, 13));
    return QIcon(pixmap);
}

// The colour is set through the palette and the buddy lets the label's mnemonic move focus to the
// box.
QLabel* caption(const QString& text, QWidget* buddy, const QColor& colour) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A read-only "Observation :" box under a grid.
QWidget* observationRow(QLineEdit*& box, const QString& name) {
    box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    kit::noticeKeysWhileReadOnly(box);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption(QStringLiteral("Observation :"), box, captionColour));
    layout->addWidget(box, 1);
    return row;
}

} // namespace

// externalLines_ is made from lines_ in the initializer list; members are initialized in
// declaration order, so lines_ must stay declared before externalLines_ in the class.
TF_Liste_Bon_Suivi::TF_Liste_Bon_Suivi(da::Connection& connection, std::function<QString()> currentUserKey,
                                       QWidget* parent)
    : QWidget(parent), connection_(connection), currentUserKey_(std::move(currentUserKey)),
      orders_(new da::Dataset(&connection, QStringLiteral("BON_SUIVI"), {}, this)),
      lines_(new orders::OrderLines(
          connection,
          {.name = QStringLiteral("Liste_operation"),
           // Within each kind, the lines come (and print) in the order they were entered.
           .sql = kLineSelect + QStringLiteral("\nwhere ID_REPARATION = :P order by TYPE_REP desc, ID_RP"),
           .sortField = QStringLiteral("TYPE_REP")},
          this)),
      // The outside-work lines of the same order, for the documents.
      externalLines_(lines_->addView(QStringLiteral("Liste_operation_externe"), QStringLiteral("TYPE_REP"),
                                     QStringLiteral("Externe"))),
      documents_(std::make_unique<orders::OrderDocuments>(connection, this)) {
    setObjectName(QStringLiteral("TF_Liste_Bon_Suivi"));
    setWindowTitle(QStringLiteral("FICHE DE SUIVI"));
    setFont(QFont(QStringLiteral("Carlito"), 11));

    // A saved order or line is read again alone, by its key.
    orders_->setKeyFields({QStringLiteral("ID_REPARATION")});
    orders_->setRowSql(orders::OrderListing::rowSql());
    lines()->setRowSql(kLineSelect + QStringLiteral("\nwhere ID_RP = :ID_RP"));
    // The documents print the order under the cursor with its lines, as listed at that moment.
    documents_->bind(orders_, lines(), externalLines_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());
    layout->addWidget(buildCommandBar());
    auto* body = new QSplitter(Qt::Horizontal);
    body->setObjectName(QStringLiteral("cxSplitter1"));
    body->setChildrenCollapsible(false);
    body->addWidget(buildOrderSide());
    body->addWidget(buildLineSide());
    body->setStretchFactor(0, 3);
    body->setStretchFactor(1, 2);
    body->setSizes({740, 620});
    layout->addWidget(body, 1);
    layout->addWidget(buildBottomBar());

    // Moving the cursor reloads the lines only when the order changes; a click on a row passes
    // true and reloads them even for the same order.
    connect(orders_, &da::Dataset::currentRowChanged, this, [this] { followOrder(false); });
    connect(orders_, &QAbstractItemModel::dataChanged, this, [this] { showObservations(); });
    connect(lines(), &da::Dataset::currentRowChanged, this, [this] { showObservations(); });
    connect(lines(), &QAbstractItemModel::dataChanged, this, [this] { showObservations(); });
    connect(cxGrid1, &kit::Grid::rowClicked, this, [this] { followOrder(true); });
    // followStore is called last, once every widget it may touch exists.
    followStore();
}

TF_Liste_Bon_Suivi::~TF_Liste_Bon_Suivi() = default;

da::Dataset* TF_Liste_Bon_Suivi::lines() const {
    return lines_->lines();
}

void TF_Liste_Bon_Suivi::followStore() {
    orders::OrderStore& store = orders::OrderStore::of(connection_);
    // A changed or removed order is read again alone: the range, the filter and the cursor stay.
    connect(&store, &orders::OrderStore::orderChanged, this, &TF_Liste_Bon_Suivi::refreshOrder);
    connect(&store, &orders::OrderStore::orderRemoved, this, &TF_Liste_Bon_Suivi::refreshOrder);
    connect(lines_, &orders::OrderLines::readFailed, this,
            [this](const QString& message) { kit::ErrorDisplay::show(message, this); });
}

da::Dataset* TF_Liste_Bon_Suivi::companyHeader() const {
    return documents_->company();
}

// ---- layout ---------------------------------------------------------------------------------

QWidget* TF_Liste_Bon_Suivi::buildTitleBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("TitleBar"));
    fill(bar, titleColour);
    bar->setFixedHeight(52);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 12, 6);

    auto* back = commandButton(QStringLiteral("cxButton2"), QStringLiteral("Retour "));
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    row->addWidget(back);
    row->addStretch();
    auto* title = new QLabel(QStringLiteral("FICHES DE SUIVI"));
    title->setObjectName(QStringLiteral("Title"));
    title->setStyleSheet(QStringLiteral("color: #FFE451; font-size: 22px; font-weight: bold;"));
    row->addWidget(title);
    row->addStretch();

    const QString hint = QStringLiteral("Modifier le Modele Décharge de Suivi");
    designButton_ = new QToolButton;
    designButton_->setObjectName(QStringLiteral("cxButton11"));
    designButton_->setIcon(designIcon());
    designButton_->setIconSize(QSize(28, 28));
    designButton_->setToolTip(hint);
    designButton_->setAccessibleName(hint);
    designButton_->setAutoRaise(true);
    designButton_->setFocusPolicy(Qt::StrongFocus);
    row->addWidget(designButton_);
    return bar;
}

QWidget* TF_Liste_Bon_Suivi::buildCommandBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("CommandBar"));
    fill(bar, commandColour);
    bar->setFixedHeight(48);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);

    // "Tous les Fiches": a click lists every order; its arrow (or Alt+Down, F4) offers the periods.
    cxButton13 = toolButton(QStringLiteral("cxButton13"), QStringLiteral("Tous les Fiches"));
    periodMenu_ = new QMenu(cxButton13);
    periodMenu_->setObjectName(QStringLiteral("PopupMenu1"));
    const QList<std::pair<QString, Period>> periods{{QStringLiteral("Tous Les BL"), Period::AllOrders},
                                                    {QStringLiteral("Aujourd'hui"), Period::Today},
                                                    {QStringLiteral("Hier"), Period::Yesterday},
                                                    {QStringLiteral("Ce Mois"), Period::ThisMonth},
                                                    {QStringLiteral("Mois passé"), Period::LastMonth},
                                                    {QStringLiteral("Cette Année"), Period::ThisYear}};
    // The structured binding is copied into a named capture because a lambda cannot capture a
    // structured binding directly before C++20.
    for (const auto& [text, period] : periods)
        connect(periodMenu_->addAction(text), &QAction::triggered, this,
                [this, period = period] { listMenuPeriod(period); });
    cxButton13->setMenu(periodMenu_);
    cxButton13->setPopupMode(QToolButton::MenuButtonPopup);
    // The event filter lets F4 and Alt+Down open this button's menu.
    cxButton13->installEventFilter(this);
    connect(cxButton13, &QToolButton::clicked, this, &TF_Liste_Bon_Suivi::listAll);

    cxDateEdit2 = new kit::DateBox;
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    cxDateEdit2->setFixedWidth(110);
    cxDateEdit3 = new kit::DateBox;
    cxDateEdit3->setObjectName(QStringLiteral("cxDateEdit3"));
    cxDateEdit3->setFixedWidth(110);
    cxButton12 = commandButton(QStringLiteral("cxButton12"), QStringLiteral("Periode"));
    connect(cxButton12, &QPushButton::clicked, this, &TF_Liste_Bon_Suivi::listPeriod);
    // Enter in "Au" lists the range.
    connect(cxDateEdit3, &QLineEdit::returnPressed, this, &TF_Liste_Bon_Suivi::listPeriod);

    const orders::OrderDocuments::Commands print = documents_->makeCommands(this);
    cxButton1 = print.repair;
    cxButton6 = print.invoice;
    cxButton7 = print.voucher;
    // The print buttons get the same keyboard handling for their menus.
    for (QToolButton* button : {cxButton1, cxButton6, cxButton7})
        button->installEventFilter(this);
    connect(designButton_, &QToolButton::clicked, this,
            [this] { documents_->design(orders::OrderDocuments::Template::FollowUpDischarge); });

    row->addWidget(cxButton13);
    row->addSpacing(16);
    row->addWidget(caption(QStringLiteral("Du"), cxDateEdit2, captionColour));
    row->addWidget(cxDateEdit2);
    row->addWidget(caption(QStringLiteral("Au"), cxDateEdit3, captionColour));
    row->addWidget(cxDateEdit3);
    row->addWidget(cxButton12);
    selectionCaption_ = new QLabel;
    selectionCaption_->setObjectName(QStringLiteral("SelectionCaption"));
    selectionCaption_->setStyleSheet(QStringLiteral("color: #0d3359; font-weight: bold;"));
    // The caption stays hidden until a listing that carries a caption succeeds.
    selectionCaption_->hide();
    row->addSpacing(16);
    row->addWidget(selectionCaption_, 1);
    row->addStretch();
    row->addWidget(cxButton1);
    row->addWidget(cxButton6);
    row->addWidget(cxButton7);
    return bar;
}

QWidget* TF_Liste_Bon_Suivi::buildOrderSide() {
    auto* side = new QWidget;
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(6, 6, 3, 6);

    auto* commands = new QHBoxLayout;
    cxButton10 = commandButton(QStringLiteral("cxButton10"), QStringLiteral("Modifier Fiche de Suivi"));
    // The button stays disabled until readPermissions finds the modify right.
    cxButton10->setEnabled(false);
    connect(cxButton10, &QPushButton::clicked, this, &TF_Liste_Bon_Suivi::modifyOrder);
    CH1 = new QCheckBox(QStringLiteral("Plus Détail"));
    CH1->setObjectName(QStringLiteral("CH1"));
    commands->addWidget(cxButton10);
    commands->addSpacing(12);
    commands->addWidget(CH1);
    commands->addStretch();
    layout->addLayout(commands);

    cxGrid1 = new kit::Grid;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataset(orders_);
    cxGrid1->setColumns({
        {QStringLiteral("ID_REPARATION"), QStringLiteral("n° "), 118},
        {QStringLiteral("NUM_REPARATION"), QStringLiteral("n° Maintenance"), 110},
        {QStringLiteral("DATE_ACHEVEMENT"), QStringLiteral("Date Maintenance"), 125},
        {QStringLiteral("NOM_VEHICULE"), QStringLiteral("Véhicule / Machine"), 180},
        {QStringLiteral("IMATRTICULE_VEHICULE"), QStringLiteral("matricule"), 130, false},
        {QStringLiteral("INT_EXT"), QStringLiteral("Type de Maintenance"), 150},
        {QStringLiteral("LEB_SUBDIVISION"), QStringLiteral("Annexes"), 140},
        {QStringLiteral("DATE_BON_COMMANDE"), QStringLiteral("Date Commande"), 110, false},
        {QStringLiteral("NOM_CHAUFFEUR"), QStringLiteral("Chauffeur"), 140, false},
        {QStringLiteral("NUM_BON_COMMANDE"), QStringLiteral("n° Commande"), 110, false},
        {QStringLiteral("NOM_ENTRETIEN"), QStringLiteral("Entretion Externe"), 170},
        {QStringLiteral("NOM_ENTRETIEN_INTERNE"), QStringLiteral("Entretien interne"), 150},
        {QStringLiteral("MODE_PAIMENT"), QStringLiteral("Mode. Paiement"), 110, false},
        {QStringLiteral("DATE_PAIMENT"), QStringLiteral("Date. Paiement"), 110},
        {QStringLiteral("NUM_CHEQUE"), QStringLiteral("Observation Facture"), 160, false},
        {QStringLiteral("NUM_FACTURE"), QStringLiteral("N° Facture"), 100},
        {QStringLiteral("DATE_FACTURE"), QStringLiteral("Date Facture"), 100},
        {QStringLiteral("OBSERVATION_REPARATION"), QStringLiteral("Observation"), 200},
    });
    cxGrid1->setFilterMode(kit::Grid::FilterMode::PerColumn);
    cxGrid1->setFilterRowVisible(true);
    cxGrid1->setFilterPrompt(QStringLiteral("Recherche ici ..."));
    cxGrid1->setSummaries({{QStringLiteral("ID_REPARATION"), kit::GridSummary::Count, {}}});
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(observationRow(orderObservation_, QStringLiteral("ObservationBon")));

    // The checkbox shows or hides the same six detail columns together.
    connect(CH1, &QCheckBox::toggled, this, [this](bool more) {
        for (const char* field : {"MODE_PAIMENT", "NOM_CHAUFFEUR", "IMATRTICULE_VEHICULE",
                                  "DATE_BON_COMMANDE", "NUM_BON_COMMANDE", "NUM_CHEQUE"})
            cxGrid1->setColumnVisible(QLatin1String(field), more);
    });

    orderMenu_ = new QMenu(cxGrid1);
    orderMenu_->setObjectName(QStringLiteral("PopupMenu6"));
    connect(orderMenu_->addAction(QStringLiteral("Modifier Bon de Réparation")), &QAction::triggered, this,
            &TF_Liste_Bon_Suivi::modifyOrderFromMenu);
    cxGrid1->setContextMenu(orderMenu_);
    return side;
}

QWidget* TF_Liste_Bon_Suivi::buildLineSide() {
    auto* side = new QWidget;
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(3, 6, 6, 6);

    auto* commands = new QHBoxLayout;
    cxButton4 = commandButton(QStringLiteral("cxButton4"), QStringLiteral("Supprimer Opération"));
    cxButton5 = commandButton(QStringLiteral("cxButton5"), QStringLiteral("Ajouter Opération"));
    cxButton8 = commandButton(QStringLiteral("cxButton8"), QStringLiteral("Modifier Opération"));
    // All three line commands start disabled; only readPermissions enables them, one right at a
    // time.
    for (QPushButton* button : {cxButton4, cxButton5, cxButton8}) {
        button->setEnabled(false);
        commands->addWidget(button);
    }
    commands->addStretch();
    layout->addLayout(commands);
    connect(cxButton4, &QPushButton::clicked, this, &TF_Liste_Bon_Suivi::deleteLine);
    connect(cxButton5, &QPushButton::clicked, this, &TF_Liste_Bon_Suivi::addLine);
    connect(cxButton8, &QPushButton::clicked, this, &TF_Liste_Bon_Suivi::modifyLine);

    cxGrid2 = new kit::Grid;
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setDataset(lines());
    const QString amount = QStringLiteral("0.00");
    cxGrid2->setColumns({
        {QStringLiteral("TYPE_REP"), QStringLiteral("Réparer"), 70},
        {QStringLiteral("LIB_PIECES"), QStringLiteral("Opération"), 200},
        {QStringLiteral("LIB_PIECES_1"), QStringLiteral("Opération"), 160, false},
        {QStringLiteral("UNITE_PIECES"), QStringLiteral("Unite"), 50},
        {QStringLiteral("PRIX_U_PIECES"), QStringLiteral("Prix U"), 85, true, false, amount},
        {QStringLiteral("QTE_PIECES"), QStringLiteral("Quantité"), 70, true, false,
         orderLook::quantityFormat},
        {QStringLiteral("TVA_PIECES"), QStringLiteral("TVA"), 45, false},
        {QStringLiteral("MONTANT_HT_PIECES"), QStringLiteral("Montant HT"), 95, false, false, amount},
        {QStringLiteral("MONTANT_TTC_PIECES"), QStringLiteral("Montant"), 95, true, false, amount},
        {QStringLiteral("OBSERVATION_PIECES"), QStringLiteral("Observation"), 130},
    });
    cxGrid2->setSummaries({{QStringLiteral("MONTANT_TTC_PIECES"), kit::GridSummary::Sum, amount}});
    // The order's total stays in sight: the columns share the width of the line side.
    cxGrid2->setAutoWidth(true);
    layout->addWidget(cxGrid2, 1);
    layout->addWidget(observationRow(lineObservation_, QStringLiteral("ObservationOperation")));
    return side;
}

QWidget* TF_Liste_Bon_Suivi::buildBottomBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("BottomBar"));
    fill(bar, titleColour);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    cxButton3 = commandButton(QStringLiteral("cxButton3"), QStringLiteral("Supprimer une FICHE DE SUIVI"));
    cxButton3->setEnabled(false);
    cxButton3->setMinimumWidth(cxButton3->sizeHint().width() + 24);
    cxCheckBox1 = new QCheckBox(QStringLiteral("Autoriser la suppression"));
    cxCheckBox1->setObjectName(QStringLiteral("cxCheckBox1"));
    // Through the palette: a style sheet would draw the indicator without its check mark.
    QPalette palette = cxCheckBox1->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    cxCheckBox1->setPalette(palette);
    // The delete button follows the checkbox, so one click alone cannot delete an order.
    connect(cxCheckBox1, &QCheckBox::toggled, cxButton3, &QWidget::setEnabled);
    connect(cxButton3, &QPushButton::clicked, this, &TF_Liste_Bon_Suivi::deleteOrder);
    row->addWidget(cxButton3);
    row->addWidget(cxCheckBox1);
    row->addStretch();
    auto* history = new journal::HistoryButton(connection_, QStringLiteral("REPARATION"), [this] {
        return orders_->field(QStringLiteral("ID_REPARATION"));
    });
    // The history button reads the current order when asked, and is refreshed at every cursor
    // move.
    connect(orders_, &da::Dataset::currentRowChanged, history, &journal::HistoryButton::refresh);
    row->addWidget(history);
    return bar;
}

// ---- activation -----------------------------------------------------------------------------

void TF_Liste_Bon_Suivi::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The dates and the first listing are set once, on the first show only; later shows only
    // re-read the permissions.
    if (!started_) {
        started_ = true;
        cxDateEdit2->setDate(QDate::currentDate());
        cxDateEdit3->setDate(QDate::currentDate());
        // The order list gets its columns, without any row until the first listing (unless it
        // was opened on the orders behind a figure).
        if (!orders_->isOpen())
            list(orders::OrderListing::range(QVariant(), QVariant()));
    }
    // Rights are read at every show, so a granted right can appear without reopening the screen.
    readPermissions();
}

bool TF_Liste_Bon_Suivi::event(QEvent* event) {
    // Activation re-reads the rights, for example when the user returns from another window.
    if (event->type() == QEvent::WindowActivate)
        readPermissions();
    return QWidget::event(event);
}

bool TF_Liste_Bon_Suivi::eventFilter(QObject* watched, QEvent* event) {
    // The drop-down buttons open their menu from the keyboard too: Alt+Down or F4.
    if (event->type() == QEvent::KeyPress) {
        auto* button = qobject_cast<QToolButton*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool open = key->key() == Qt::Key_F4 ||
                          (key->key() == Qt::Key_Down && key->modifiers().testFlag(Qt::AltModifier));
        // Only a tool button with a menu consumes the key; every other key and watched object
        // falls through to QWidget.
        if (button && button->menu() && open) {
            button->showMenu();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TF_Liste_Bon_Suivi::readPermissions() {
    // With no user-key function or a closed connection the buttons stay as they are.
    if (!currentUserKey_ || !connection_.isOpen())
        return;
    const QString user = currentUserKey_();
    const UserOptionStore store(connection_);
    try {
        // Rights only enable commands: nothing here disables a button, so a right withdrawn later
        // stays effective until the screen is rebuilt.
        if (store.isGranted(user, UserOptionStore::allowAdd))
            cxButton5->setEnabled(true);
        if (store.isGranted(user, UserOptionStore::allowModify)) {
            cxButton10->setEnabled(true);
            cxButton8->setEnabled(true);
        }
        if (store.isGranted(user, UserOptionStore::allowDelete))
            cxButton4->setEnabled(true);
    } catch (const da::DbError&) {
        // Read again at the next activation; a message here would itself re-activate the
        // window and ask again without end. The commands stay as they were.
    }
}

// ---- listings -------------------------------------------------------------------------------

void TF_Liste_Bon_Suivi::listPeriod() {
    // An empty or incomplete date is bound as null: the range then covers no day.
    list(orders::OrderListing::range(cxDateEdit2->value(), cxDateEdit3->value()));
}

void TF_Liste_Bon_Suivi::listAll() {
    list(orders::OrderListing::all());
}

void TF_Liste_Bon_Suivi::listMenuPeriod(Period period) {
    const QDate today = QDate::currentDate();
    // All orders leaves the date boxes unchanged; any other period writes its range into them, so
    // "Periode" can run the same range again.
    if (period != Period::AllOrders) {
        const auto [from, to] = orders::periodRange(period, today);
        cxDateEdit2->setDate(from);
        cxDateEdit3->setDate(to);
    }
    list(orders::OrderListing::period(period, today));
}

void TF_Liste_Bon_Suivi::listSelection(const OrderSelection& selection) {
    // The selection's caption is shown beside the dates while this listing stays in place.
    list(orders::OrderListing::selection(selection), selection.caption);
}

void TF_Liste_Bon_Suivi::list(const orders::OrderListing& listing, const QString& caption) {
    // use replaces the SQL and all parameters together, so parameters from an earlier listing
    // never carry over to the next one.
    const auto use = [this](const orders::OrderListing& shown) {
        orders_->setSql(shown.sql);
        orders_->clearParams();
        for (auto it = shown.params.cbegin(); it != shown.params.cend(); ++it)
            orders_->setParam(it.key(), it.value());
    };
    const QVariant previousOrder = shownOrder_;
    bool loaded = false;
    kit::ErrorDisplay::run(
        [&] {
            // Every order of a large folder takes a while: the listing shows its progress, and a
            // cancelled one leaves the orders listed before.
            kit::ProgressDisplay progress(this, QStringLiteral("Lecture des fiches de suivi..."));
            progress.watch(*orders_);
            use(listing);
            // The lines are read again for whichever order comes first, the same one included.
            shownOrder_ = QVariant();
            loaded = orders_->open();
        },
        this);
    // On success the listing is remembered for later fallbacks, and the caption shows only when it
    // is not empty.
    if (loaded) {
        listed_ = listing;
        selectionCaption_->setText(caption);
        selectionCaption_->setVisible(!caption.isEmpty());
        return;
    }
    // On failure or cancel the last good listing's SQL and parameters go back into orders_, so
    // later reads run the listing that is on screen.
    use(listed_);
    // shownOrder_ is put back only if nothing set it during the failed open; a cursor move that
    // did happen keeps its order.
    if (!shownOrder_.isValid())
        shownOrder_ = previousOrder;
}

// ---- following the cursor -------------------------------------------------------------------

QVariant TF_Liste_Bon_Suivi::currentOrderId() const {
    return orders_->currentRow() >= 0 ? orders_->field(QStringLiteral("ID_REPARATION")) : QVariant();
}

void TF_Liste_Bon_Suivi::followOrder(bool always) {
    // With no row the id is 0, not null, so shownOrder_ becomes valid and a second call with no
    // row only refreshes the observations.
    const QVariant id = orders_->currentRow() >= 0 ? currentOrderId() : QVariant(0);
    if (!always && shownOrder_.isValid() && shownOrder_ == id) {
        showObservations();
        return;
    }
    shownOrder_ = id;
    // The lines are replaced in one go; lines that cannot be read show none of another order.
    if (!kit::ErrorDisplay::run([&] { lines_->show(id); }, this))
        lines()->close();
    showObservations();
}

void TF_Liste_Bon_Suivi::showObservations() {
    orderObservation_->setText(orders_->text(QStringLiteral("OBSERVATION_REPARATION")));
    // The cursor goes back to the start, so the beginning of a long observation is what shows.
    orderObservation_->setCursorPosition(0);
    lineObservation_->setText(lines()->text(QStringLiteral("OBSERVATION_PIECES")));
    lineObservation_->setCursorPosition(0);
}

// ---- orders ---------------------------------------------------------------------------------

void TF_Liste_Bon_Suivi::refreshCurrentOrder() {
    refreshOrder(currentOrderId());
}

void TF_Liste_Bon_Suivi::refreshOrder(const QVariant& order) {
    // Only an order the list holds: a listing shows what its range held when it was run.
    if (order.isNull() || orders_->find({{QStringLiteral("ID_REPARATION"), order}}) < 0)
        return;
    // The row is re-read by its key, so the range, the filter and the cursor stay.
    kit::ErrorDisplay::run([&] { orders_->refreshKey({{QStringLiteral("ID_REPARATION"), order}}); }, this);
}

void TF_Liste_Bon_Suivi::modifyOrder() {
    // The toolbar path checks for an empty list; the menu path checks for a current row.
    if (orders_->isEmpty())
        return;
    openOrderDialog();
}

void TF_Liste_Bon_Suivi::modifyOrderFromMenu() {
    // A right click beside the rows of an empty list has no order to open.
    if (orders_->currentRow() < 0)
        return;
    openOrderDialog();
}

void TF_Liste_Bon_Suivi::openOrderDialog() {
    std::unique_ptr<TF_Modifier_Bon> dialog;
    // The dialog is built inside run, so a failure while it loads its data is reported and no
    // dialog opens; unique_ptr deletes it after exec.
    if (!kit::ErrorDisplay::run(
            [&] { dialog = std::make_unique<TF_Modifier_Bon>(connection_, *orders_, this); }, this))
        return;
    dialog->exec();
}

void TF_Liste_Bon_Suivi::deleteOrder() {
    if (orders_->currentRow() < 0)
        return;
    // The lines as the database holds them now: a line added from another workstation since
    // the order was shown keeps the order. The store counts them again as it deletes.
    kit::ErrorDisplay::run([this] { lines()->refresh(); }, this);
    // Any line still listed blocks the deletion, with a warning and no question asked.
    if (!lines()->isEmpty()) {
        kit::dialogs().message(
            this, kit::DialogService::Icon::Warning, windowTitle(),
            QStringLiteral(
                "Vous devez d'abord supprimer les Articles liés avant de supprimer le Bon de reparation"));
        return;
    }
    if (kit::dialogs().message(this, kit::DialogService::Icon::Question, windowTitle(),
                               QStringLiteral("Voulez vous supprimer le Bon de Reparation"),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // The id is read after the confirmation, on the same current row.
    const QVariant id = currentOrderId();
    if (!orders::runOrderWrite(this, [&] { orders::OrderStore::of(connection_).removeOrder(id); }))
        // A line came meanwhile: it is shown under its order.
        kit::ErrorDisplay::run([this] { lines()->refresh(); }, this);
}

// ---- lines ----------------------------------------------------------------------------------

void TF_Liste_Bon_Suivi::addLine() {
    // Adding needs a current order; the window receives the whole orders dataset, not just an id.
    if (orders_->currentRow() < 0)
        return;
    TF_Modifier_Operation_entretion picking(connection_, orders_, this);
    picking.exec();
}

void TF_Liste_Bon_Suivi::modifyLine() {
    if (lines()->currentRow() < 0)
        return;
    std::unique_ptr<TF_Modifier_Operation_entretion2> editor;
    // The editor is built on the lines dataset inside run, so a failed load opens nothing.
    if (!kit::ErrorDisplay::run(
            [&] { editor = std::make_unique<TF_Modifier_Operation_entretion2>(connection_, *lines(), this); },
            this))
        return;
    editor->exec();
}

void TF_Liste_Bon_Suivi::refreshCurrentLine() {
    if (lines()->currentRow() < 0)
        return;
    // Only the current line is re-read by its ID_RP, so the other lines and the cursor stay.
    const QVariant id = lines()->field(QStringLiteral("ID_RP"));
    kit::ErrorDisplay::run([&] { lines_->refreshLine(id); }, this);
}

void TF_Liste_Bon_Suivi::deleteLine() {
    if (lines()->currentRow() < 0)
        return;
    // Deleting a line asks for the deletion password and then for a confirmation that defaults to
    // No; refusing either leaves the line in place.
    if (!askDeletionPassword(this, QStringLiteral("SUPPRIMER UN OPERATION")))
        return;
    if (kit::dialogs().message(this, kit::DialogService::Icon::Question, windowTitle(),
                               QStringLiteral("Voulez vous supprimer l'Operation"),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    const QVariant id = lines()->field(QStringLiteral("ID_RP"));
    orders::runOrderWrite(this, [&] { orders::OrderStore::of(connection_).removeLine(id); });
}
