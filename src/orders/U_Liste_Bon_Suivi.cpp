#include "orders/U_Liste_Bon_Suivi.h"

#include "core/DeletionPassword.h"
#include "core/UserOptionStore.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/ProgressDisplay.h"
#include "orders/OrderDocuments.h"
#include "orders/OrderLook.h"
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

// The order columns of REPARATION, then the current data of the order's provider, one scalar
// subquery per column: no join, so an order without a provider (an internal one) is listed too.
QString orderSelect() {
    static const QString select = [] {
        QString sql = QStringLiteral(
            "select ID_REPARATION, NUM_BON_COMMANDE, DATE_BON_COMMANDE, DATE_ACHEVEMENT, TYPE_REPARATION, "
            "NOM_ENTRETIEN, MONTANT_REPARATION, OBSERVATION_REPARATION, NUM_REPARATION, LEB_SUBDIVISION, "
            "IMATRTICULE_VEHICULE, NOM_VEHICULE, NOM_CHAUFFEUR, ID_ENTRETIEN, INTERNE, EXTERNE, "
            "MODE_PAIMENT, DATE_PAIMENT, NUM_CHEQUE, NUM_FACTURE, LETTRE_FACTURE, DATE_FACTURE, "
            "TYPE_VEHICULE, INT_EXT, NOM_ENTRETIEN_INTERNE, MAT_SERIE");
        const char* providerColumns[] = {"NOM_ENTRETIEN",    "ADRESSE_ENTRETIEN",  "TEL_ENTRETIEN",
                                         "FAX_ENTRETIEN",    "ACTIVITE_ENTRETIEN", "RC_ENTRETIEN",
                                         "NIF_ENTRETIEN",    "NIS_ENTRETIEN",      "ART_ENTRETIEN",
                                         "NATURE_ENTRETIEN", "RIB_ENTRETIEN",      "BANQUE_ENTRETIEN"};
        for (const char* column : providerColumns)
            sql += QStringLiteral(",\n(select %1 from ENTRETIEN where REPARATION.ID_ENTRETIEN = "
                                  "ENTRETIEN.ID_ENTRETIEN )")
                       .arg(QLatin1String(column));
        return sql + QStringLiteral("\nfrom REPARATION");
    }();
    return select;
}

const QString kPeriodCondition = QStringLiteral("\nwhere (DATE_BON_COMMANDE between :d and :d1)");
const QString kOldestFirst = QStringLiteral("\nOrder by DATE_BON_COMMANDE");
const QString kNewestFirst = QStringLiteral("\nOrder by DATE_BON_COMMANDE Desc");

const QString kLineSelect = QStringLiteral(
    "select ID_RP, ID_REPARATION, ID_PIECES, LIB_PIECES, PRIX_U_PIECES, QTE_PIECES, TVA_PIECES, "
    "MONTANT_HT_PIECES,UNITE_PIECES,TYPE_REP, MONTANT_TTC_PIECES, OBSERVATION_PIECES,\n"
    "(select LIB_PIECES from PIECES where PIECES.ID_PIECES = REPARATION_PIECES.ID_PIECES)\n"
    "from REPARATION_PIECES");

const QString kDeleteOrder = QStringLiteral("delete from REPARATION\nwhere (ID_REPARATION=:ID_REPARATION)");
const QString kDeleteLine = QStringLiteral("delete from REPARATION_PIECES where (ID_RP=:ID_RP)");

const QColor titleColour(17, 78, 158);
const QColor commandColour(255, 228, 81);
const QColor captionColour(13, 51, 89);

QToolButton* toolButton(const QString& name, const QString& caption) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(30);
    return button;
}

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
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption(QStringLiteral("Observation :"), box, captionColour));
    layout->addWidget(box, 1);
    return row;
}

} // namespace

TF_Liste_Bon_Suivi::TF_Liste_Bon_Suivi(da::Connection& connection, std::function<QString()> currentUserKey,
                                       QWidget* parent)
    : QWidget(parent), connection_(connection), currentUserKey_(std::move(currentUserKey)),
      orders_(new da::Dataset(&connection, QStringLiteral("BON_SUIVI"), {}, this)),
      // Within each kind, the lines come (and print) in the order they were entered.
      lines_(new da::Dataset(
          &connection, QStringLiteral("Liste_operation"),
          kLineSelect + QStringLiteral("\nwhere ID_REPARATION = :P order by TYPE_REP desc, ID_RP"), this)),
      externalLines_(new da::Dataset(
          &connection, QStringLiteral("Liste_operation_externe"),
          kLineSelect +
              QStringLiteral(
                  "\nwhere (ID_REPARATION = :P) and (TYPE_REP ='Externe') order by TYPE_REP, ID_RP"),
          this)),
      documents_(std::make_unique<orders::OrderDocuments>(connection, this)) {
    setObjectName(QStringLiteral("TF_Liste_Bon_Suivi"));
    setWindowTitle(QStringLiteral("FICHE DE SUIVI"));
    setFont(QFont(QStringLiteral("Carlito"), 11));

    // A saved order or line is read again alone, by its key.
    orders_->setKeyFields({QStringLiteral("ID_REPARATION")});
    orders_->setRowSql(orderSelect() + QStringLiteral("\nwhere ID_REPARATION = :ID_REPARATION"));
    lines_->setKeyFields({QStringLiteral("ID_RP")});
    lines_->setRowSql(kLineSelect + QStringLiteral("\nwhere ID_RP = :ID_RP"));
    externalLines_->setKeyFields({QStringLiteral("ID_RP")});
    externalLines_->setRowSql(kLineSelect +
                              QStringLiteral("\nwhere (ID_RP = :ID_RP) and (TYPE_REP ='Externe')"));
    for (da::Dataset* set : {lines_, externalLines_})
        set->setParam(QStringLiteral("P"), 0);
    // The documents print the order under the cursor with its lines, as listed at that moment.
    documents_->bind(orders_, lines_, externalLines_);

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

    connect(orders_, &da::Dataset::currentRowChanged, this, [this] { followOrder(false); });
    connect(orders_, &QAbstractItemModel::dataChanged, this, [this] { showObservations(); });
    connect(lines_, &da::Dataset::currentRowChanged, this, [this] { showObservations(); });
    connect(lines_, &QAbstractItemModel::dataChanged, this, [this] { showObservations(); });
    connect(cxGrid1, &kit::Grid::rowClicked, this, [this] { followOrder(true); });
}

TF_Liste_Bon_Suivi::~TF_Liste_Bon_Suivi() = default;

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

void TF_Liste_Bon_Suivi::attachRightClickMenu(QToolButton* button, QMenu* menu) {
    // The right-click menu also opens from the keyboard's menu key.
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QWidget::customContextMenuRequested, menu,
            [button, menu](const QPoint& pos) { menu->popup(button->mapToGlobal(pos)); });
}

QToolButton* TF_Liste_Bon_Suivi::printButton(const QString& name, const QString& text) {
    QToolButton* button = toolButton(name, text);
    button->installEventFilter(this);
    // Room for the drop-down arrow beside the caption.
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 2px 16px 2px 8px; }"));
    return button;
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
    for (const auto& [text, period] : periods)
        connect(periodMenu_->addAction(text), &QAction::triggered, this,
                [this, period = period] { listMenuPeriod(period); });
    cxButton13->setMenu(periodMenu_);
    cxButton13->setPopupMode(QToolButton::MenuButtonPopup);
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

    cxButton1 = printButton(QStringLiteral("cxButton1"), QStringLiteral("Bon Réparation"));
    auto* withPrices = new QMenu(cxButton1);
    withPrices->setObjectName(QStringLiteral("PopupMenu2"));
    using Document = orders::OrderDocuments::Document;
    using Template = orders::OrderDocuments::Template;
    const auto print = [this](QMenu* menu, const QString& text, Document document) {
        connect(menu->addAction(text), &QAction::triggered, this,
                [this, document] { documents_->preview(document); });
    };
    const auto design = [this](QMenu* menu, const QString& text, Template which) {
        connect(menu->addAction(text), &QAction::triggered, this,
                [this, which] { documents_->design(which); });
    };
    print(withPrices, QStringLiteral("Avec Prix et Quantité"), Document::RepairWithPrices);
    print(withPrices, QStringLiteral("Sans Prix et Quantité"), Document::RepairWithoutPrices);
    cxButton1->setMenu(withPrices);
    cxButton1->setPopupMode(QToolButton::InstantPopup);
    auto* orderModels = new QMenu(cxButton1);
    orderModels->setObjectName(QStringLiteral("PopupMenu3"));
    design(orderModels, QStringLiteral("Modifier le Modele Bon de Réparation ( Avec Prix et Quantité )"),
           Template::RepairWithPrices);
    design(orderModels, QStringLiteral("Modifier le Modele Bon de Réparation ( Sans Prix et Quantité  )"),
           Template::RepairWithoutPrices);
    attachRightClickMenu(cxButton1, orderModels);

    cxButton6 = printButton(QStringLiteral("cxButton6"), QStringLiteral("Facture"));
    auto* invoiceModel = new QMenu(cxButton6);
    invoiceModel->setObjectName(QStringLiteral("PopupMenu4"));
    design(invoiceModel, QStringLiteral("Modifier le Modele"), Template::Invoice);
    attachRightClickMenu(cxButton6, invoiceModel);
    connect(cxButton6, &QToolButton::clicked, this, [this] { documents_->preview(Document::Invoice); });

    cxButton7 = printButton(QStringLiteral("cxButton7"), QStringLiteral("Bon de Mantenance"));
    auto* voucherModel = new QMenu(cxButton7);
    voucherModel->setObjectName(QStringLiteral("PopupMenu5"));
    design(voucherModel, QStringLiteral("Modifier le Modele"), Template::Voucher);
    attachRightClickMenu(cxButton7, voucherModel);
    connect(cxButton7, &QToolButton::clicked, this, [this] { documents_->preview(Document::Voucher); });
    connect(designButton_, &QToolButton::clicked, this,
            [this] { documents_->design(Template::FollowUpDischarge); });

    row->addWidget(cxButton13);
    row->addSpacing(16);
    row->addWidget(caption(QStringLiteral("Du"), cxDateEdit2, captionColour));
    row->addWidget(cxDateEdit2);
    row->addWidget(caption(QStringLiteral("Au"), cxDateEdit3, captionColour));
    row->addWidget(cxDateEdit3);
    row->addWidget(cxButton12);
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
    cxGrid2->setDataset(lines_);
    const QString amount = QStringLiteral("0.00");
    cxGrid2->setColumns({
        {QStringLiteral("TYPE_REP"), QStringLiteral("Réparer"), 70},
        {QStringLiteral("LIB_PIECES"), QStringLiteral("Opération"), 200},
        {QStringLiteral("LIB_PIECES_1"), QStringLiteral("Opération"), 160, false},
        {QStringLiteral("UNITE_PIECES"), QStringLiteral("Unite"), 50},
        {QStringLiteral("PRIX_U_PIECES"), QStringLiteral("Prix U"), 85, true, false, amount},
        {QStringLiteral("QTE_PIECES"), QStringLiteral("Quantité"), 70},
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
    connect(cxCheckBox1, &QCheckBox::toggled, cxButton3, &QWidget::setEnabled);
    connect(cxButton3, &QPushButton::clicked, this, &TF_Liste_Bon_Suivi::deleteOrder);
    row->addWidget(cxButton3);
    row->addWidget(cxCheckBox1);
    row->addStretch();
    return bar;
}

// ---- activation -----------------------------------------------------------------------------

void TF_Liste_Bon_Suivi::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!started_) {
        started_ = true;
        cxDateEdit2->setDate(QDate::currentDate());
        cxDateEdit3->setDate(QDate::currentDate());
        // The order list gets its columns, without any row until the first listing.
        list(orderSelect() + kPeriodCondition + kOldestFirst,
             {{QStringLiteral("d"), QVariant()}, {QStringLiteral("d1"), QVariant()}});
    }
    readPermissions();
}

bool TF_Liste_Bon_Suivi::event(QEvent* event) {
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
        if (button && button->menu() && open) {
            button->showMenu();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TF_Liste_Bon_Suivi::readPermissions() {
    if (!currentUserKey_ || !connection_.isOpen())
        return;
    const QString user = currentUserKey_();
    const UserOptionStore store(connection_);
    try {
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

std::pair<QDate, QDate> TF_Liste_Bon_Suivi::periodRange(Period period, const QDate& today) {
    switch (period) {
    case Period::AllOrders:
        break;
    case Period::Today:
        return {today, today};
    case Period::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case Period::ThisMonth: {
        const QDate first(today.year(), today.month(), 1);
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    case Period::LastMonth: {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    case Period::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    }
    return {};
}

void TF_Liste_Bon_Suivi::listPeriod() {
    // An empty or incomplete date is bound as null: the range then covers no day.
    list(orderSelect() + kPeriodCondition + kOldestFirst,
         {{QStringLiteral("d"), cxDateEdit2->value()}, {QStringLiteral("d1"), cxDateEdit3->value()}});
}

void TF_Liste_Bon_Suivi::listAll() {
    list(orderSelect() + kOldestFirst, {});
}

void TF_Liste_Bon_Suivi::listMenuPeriod(Period period) {
    if (period == Period::AllOrders) {
        list(orderSelect() + kNewestFirst, {});
        return;
    }
    const auto [from, to] = periodRange(period, QDate::currentDate());
    cxDateEdit2->setDate(from);
    cxDateEdit3->setDate(to);
    list(orderSelect() + kPeriodCondition + kNewestFirst,
         {{QStringLiteral("d"), from}, {QStringLiteral("d1"), to}});
}

void TF_Liste_Bon_Suivi::list(const QString& sql, const QVariantHash& params) {
    const auto use = [this](const QString& text, const QVariantHash& values) {
        orders_->setSql(text);
        orders_->clearParams();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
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
            use(sql, params);
            // The lines are read again for whichever order comes first, the same one included.
            shownOrder_ = QVariant();
            loaded = orders_->open();
        },
        this);
    if (loaded) {
        listedSql_ = sql;
        listedParams_ = params;
        return;
    }
    use(listedSql_, listedParams_);
    if (!shownOrder_.isValid())
        shownOrder_ = previousOrder;
}

// ---- following the cursor -------------------------------------------------------------------

QVariant TF_Liste_Bon_Suivi::currentOrderId() const {
    return orders_->currentRow() >= 0 ? orders_->field(QStringLiteral("ID_REPARATION")) : QVariant();
}

void TF_Liste_Bon_Suivi::followOrder(bool always) {
    const QVariant id = orders_->currentRow() >= 0 ? currentOrderId() : QVariant(0);
    if (!always && shownOrder_.isValid() && shownOrder_ == id) {
        showObservations();
        return;
    }
    shownOrder_ = id;
    for (da::Dataset* set : {lines_, externalLines_})
        set->setParam(QStringLiteral("P"), id);
    // Each set is replaced in one go; one that cannot be read shows no line of another order.
    const bool read = kit::ErrorDisplay::run(
        [this] {
            lines_->open();
            externalLines_->open();
        },
        this);
    if (!read) {
        lines_->close();
        externalLines_->close();
    }
    showObservations();
}

void TF_Liste_Bon_Suivi::showObservations() {
    orderObservation_->setText(orders_->text(QStringLiteral("OBSERVATION_REPARATION")));
    orderObservation_->setCursorPosition(0);
    lineObservation_->setText(lines_->text(QStringLiteral("OBSERVATION_PIECES")));
    lineObservation_->setCursorPosition(0);
}

// ---- orders ---------------------------------------------------------------------------------

void TF_Liste_Bon_Suivi::refreshCurrentOrder() {
    const QVariant id = currentOrderId();
    if (id.isNull())
        return;
    // The saved order alone: the range, the filter and the cursor stay as they are.
    kit::ErrorDisplay::run([&] { orders_->refreshKey({{QStringLiteral("ID_REPARATION"), id}}); }, this);
}

void TF_Liste_Bon_Suivi::modifyOrder() {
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
    if (!kit::ErrorDisplay::run(
            [&] { dialog = std::make_unique<TF_Modifier_Bon>(connection_, *orders_, this); }, this))
        return;
    if (dialog->exec() == QDialog::Accepted)
        refreshCurrentOrder();
}

void TF_Liste_Bon_Suivi::deleteOrder() {
    if (orders_->currentRow() < 0)
        return;
    // The lines as the database holds them now: a line added from another workstation since
    // the order was shown keeps the order.
    refreshLinesOfOrder();
    if (!lines_->isEmpty()) {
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
    const QVariant id = currentOrderId();
    const bool deleted = kit::ErrorDisplay::run(
        [&] {
            connection_.execute(kDeleteOrder, {{QStringLiteral("ID_REPARATION"), id}});
        },
        this);
    if (deleted)
        kit::ErrorDisplay::run([&] { orders_->refreshKey({{QStringLiteral("ID_REPARATION"), id}}); }, this);
}

// ---- lines ----------------------------------------------------------------------------------

void TF_Liste_Bon_Suivi::refreshLinesOfOrder() {
    kit::ErrorDisplay::run(
        [this] {
            lines_->refresh();
            externalLines_->refresh();
        },
        this);
}

void TF_Liste_Bon_Suivi::addLine() {
    if (orders_->currentRow() < 0)
        return;
    TF_Modifier_Operation_entretion picking(connection_, orders_, lines_, this);
    picking.exec();
    // The picking window re-reads the lines after each one it adds; the outside-work set too.
    kit::ErrorDisplay::run([this] { externalLines_->refresh(); }, this);
}

void TF_Liste_Bon_Suivi::modifyLine() {
    if (lines_->currentRow() < 0)
        return;
    std::unique_ptr<TF_Modifier_Operation_entretion2> editor;
    if (!kit::ErrorDisplay::run(
            [&] { editor = std::make_unique<TF_Modifier_Operation_entretion2>(connection_, *lines_, this); },
            this))
        return;
    if (editor->exec() == QDialog::Accepted)
        refreshCurrentLine();
}

void TF_Liste_Bon_Suivi::refreshCurrentLine() {
    const int row = lines_->currentRow();
    if (row < 0)
        return;
    const QVariant id = lines_->field(QStringLiteral("ID_RP"));
    const QString type = lines_->text(QStringLiteral("TYPE_REP"));
    kit::ErrorDisplay::run(
        [&] {
            lines_->refreshRow(row);
            // Another "Réparer" moves the line among the others: "Interne" lines come first.
            if (lines_->currentRow() >= 0 && lines_->text(QStringLiteral("TYPE_REP")) != type)
                lines_->refresh();
            externalLines_->refreshKey({{QStringLiteral("ID_RP"), id}});
        },
        this);
}

void TF_Liste_Bon_Suivi::deleteLine() {
    if (lines_->currentRow() < 0)
        return;
    if (!askDeletionPassword(this, QStringLiteral("SUPPRIMER UN OPERATION")))
        return;
    if (kit::dialogs().message(this, kit::DialogService::Icon::Question, windowTitle(),
                               QStringLiteral("Voulez vous supprimer l'Operation"),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    const QVariant id = lines_->field(QStringLiteral("ID_RP"));
    const bool deleted = kit::ErrorDisplay::run(
        [&] {
            connection_.execute(kDeleteLine, {{QStringLiteral("ID_RP"), id}});
        },
        this);
    if (!deleted)
        return;
    kit::ErrorDisplay::run(
        [&] {
            lines_->refreshKey({{QStringLiteral("ID_RP"), id}});
            externalLines_->refreshKey({{QStringLiteral("ID_RP"), id}});
        },
        this);
}
