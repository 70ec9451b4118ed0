#include "orders/U_Bon_Suivi_Auto.h"

#include "dataaccess/Dataset.h"
#include "dataaccess/StoredProc.h"
#include "kit/AmountBox.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/EnterChain.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "orders/PartLineWindow.h"
#include "orders/U_Choix_Operation_entretion.h"

#include <QAbstractItemView>
#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

const QString orderTable = QStringLiteral("REPARATION");
const QString interne = QStringLiteral("interne");
const QString externe = QStringLiteral("externe");
const QString both = QStringLiteral("interne et externe");

const QColor bannerColour(13, 51, 89);
const QColor headerColour(201, 215, 222);

QString nonNull(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

void fill(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

QPushButton* commandButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Enter belongs to the entry boxes: no button of the screen is a default button.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(130);
    return button;
}

// The "+" beside a list: opens that list's reference screen.
QPushButton* plusButton(const QString& name, const QString& hint, QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("+"), parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setFixedWidth(30);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

// A caption over its box (and the box's "+" button), the caption being the box's buddy.
QWidget* cell(const QString& caption, QWidget* box, QWidget* parent, QPushButton* plus = nullptr) {
    auto* widget = new QWidget(parent);
    auto* layout = new QGridLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(2);
    layout->setVerticalSpacing(1);
    auto* label = new QLabel(caption, widget);
    label->setBuddy(box);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(box, 1, 0);
    if (plus)
        layout->addWidget(plus, 1, 1);
    layout->setColumnStretch(0, 1);
    return widget;
}

} // namespace

TF_Bon_Suivi_Auto::TF_Bon_Suivi_Auto(da::Connection& connection, QWidget* parent)
    : QWidget(parent), connection_(connection),
      subdivisions_(new da::Dataset(&connection, QStringLiteral("SUBDIVISION"),
                                    QStringLiteral("select *\n from SUBDIVISION"), this)),
      vehicles_(new da::Dataset(&connection, QStringLiteral("VEHICULE"),
                                QStringLiteral("select * from vehicule\nwhere ID_SUBDIVISION = :P"), this)),
      drivers_(new da::Dataset(&connection, QStringLiteral("CHAUFFEUR"),
                               QStringLiteral("select * from CHAUFFEUR\nwhere ID_SUBDIVISION = :P1"), this)),
      providers_(new da::Dataset(&connection, QStringLiteral("ENTRETIEN"),
                                 QStringLiteral("select * from ENTRETIEN"), this)),
      workshops_(new da::Dataset(&connection, QStringLiteral("ENTRETIEN_INTERNE"),
                                 QStringLiteral("select * from ENTRETIEN_INTERNE"), this)),
      lines_(
          new da::Dataset(&connection, QStringLiteral("REPARATION_PIECES"),
                          QStringLiteral("select ID_RP, ID_REPARATION, ID_PIECES, LIB_PIECES, PRIX_U_PIECES, "
                                         "QTE_PIECES, TVA_PIECES, MONTANT_HT_PIECES, MONTANT_TTC_PIECES, "
                                         "OBSERVATION_PIECES,unite_pieces,TYPE_REP\n"
                                         "from REPARATION_PIECES\nwhere ID_REPARATION = :P"),
                          this)) {
    setObjectName(QStringLiteral("TF_Bon_Suivi_Auto"));
    setWindowTitle(tr("Suivi Véhicule"));
    setFont(QFont(QStringLiteral("Carlito"), 11));
    vehicles_->setParam(QStringLiteral("P"), QVariant(QMetaType::fromType<int>()));
    drivers_->setParam(QStringLiteral("P1"), QVariant(QMetaType::fromType<int>()));
    lines_->setParam(QStringLiteral("P"), QVariant(QMetaType::fromType<int>()));
    buildLayout();
    buildEnterChains();
    openLists();
    enterState(State::Waiting);
}

TF_Bon_Suivi_Auto::~TF_Bon_Suivi_Auto() = default;

da::Dataset* TF_Bon_Suivi_Auto::list(const QString& name) const {
    for (da::Dataset* set : {subdivisions_, vehicles_, drivers_, providers_, workshops_, lines_})
        if (set->name() == name)
            return set;
    return nullptr;
}

QVariant TF_Bon_Suivi_Auto::currentOrderId() const {
    return orderId_->text().isEmpty() ? QVariant() : QVariant(orderId_->text().toInt());
}

orders::PartLineTarget TF_Bon_Suivi_Auto::lineTarget() {
    QPointer<TF_Bon_Suivi_Auto> self(this);
    return {.orderId = [self] { return self ? self->currentOrderId() : QVariant(); },
            .lineAdded =
                [self] {
                    if (self)
                        self->reloadLines();
                }};
}

// ---- layout ---------------------------------------------------------------------------------

void TF_Bon_Suivi_Auto::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildButtonBar());
    layout->addWidget(buildHeader());
    layout->addWidget(buildLines(), 1);
    layout->addWidget(buildBottomBar());
    orderId_ = new QLineEdit(this);
    orderId_->setObjectName(QStringLiteral("EditIdReparation"));
    orderId_->hide();
}

QWidget* TF_Bon_Suivi_Auto::buildButtonBar() {
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    fill(bar, bannerColour);
    bar->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background-color: rgb(29, 78, 128); border: 1px solid rgb(88, 128, 168);"
        " border-radius: 3px; padding: 6px 14px; font-weight: bold; }"
        "QPushButton:hover { background-color: rgb(45, 104, 163); }"
        "QPushButton:disabled { color: rgb(140, 160, 180); background-color: rgb(35, 60, 90); }"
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
    newOrSave_ = new QStackedLayout(place);
    newOrSave_->addWidget(B1);
    newOrSave_->addWidget(B2);
    B5 = commandButton(QStringLiteral("B5"), tr("Nouvelle Maintenance"), bar);
    insertButton_ = commandButton(QStringLiteral("cxButton2"), tr("Inserer une Piece"), bar);
    removeButton_ = commandButton(QStringLiteral("cxButton4"), tr("Retirer une Piece"), bar);
    B7 = commandButton(QStringLiteral("B7"), tr("Retour"), bar);
    row->addWidget(place);
    row->addWidget(B5);
    row->addWidget(insertButton_);
    row->addWidget(removeButton_);
    row->addWidget(B7);

    connect(B1, &QPushButton::clicked, this, &TF_Bon_Suivi_Auto::newOrder);
    connect(B2, &QPushButton::clicked, this, &TF_Bon_Suivi_Auto::saveHeader);
    connect(B5, &QPushButton::clicked, this, &TF_Bon_Suivi_Auto::newMaintenance);
    connect(insertButton_, &QPushButton::clicked, this, &TF_Bon_Suivi_Auto::insertPart);
    connect(removeButton_, &QPushButton::clicked, this, &TF_Bon_Suivi_Auto::removePart);
    connect(B7, &QPushButton::clicked, this, &QWidget::close);
    return bar;
}

QWidget* TF_Bon_Suivi_Auto::buildHeader() {
    header_ = new QFrame(this);
    header_->setObjectName(QStringLiteral("cxGroupBox1"));
    fill(header_, headerColour);
    const auto textBox = [this](const QString& name, const QString& column) {
        auto* box = new kit::TextBox(header_);
        box->setObjectName(name);
        int length = 0;
        kit::ErrorDisplay::run([&] { length = connection_.textColumnLength(orderTable, column); }, this);
        if (length > 0)
            box->setCharacterLimit(length);
        return box;
    };
    const auto dateBox = [this](const QString& name) {
        auto* box = new kit::DateBox(header_);
        box->setObjectName(name);
        box->setFixedWidth(110);
        return box;
    };
    const auto lookup = [this](const QString& name, da::Dataset* list, const QString& display,
                               const QString& key) {
        auto* box = new kit::LookupCombo(header_);
        box->setObjectName(name);
        box->setDataset(list, display, key);
        return box;
    };

    E10 = dateBox(QStringLiteral("E10"));
    E1 = textBox(QStringLiteral("E1"), QStringLiteral("NUM_REPARATION"));
    E20 = new kit::ChoiceBox({interne, externe, both}, header_);
    E20->setObjectName(QStringLiteral("E20"));
    int typeLength = 0;
    kit::ErrorDisplay::run(
        [&] { typeLength = connection_.textColumnLength(orderTable, QStringLiteral("INT_EXT")); }, this);
    E20->setMaxLength(typeLength);
    E3 = lookup(QStringLiteral("E3"), subdivisions_, QStringLiteral("LEB_SUBDIVISION"),
                QStringLiteral("ID_SUBDIVISION"));
    E4 = lookup(QStringLiteral("E4"), vehicles_, QStringLiteral("NOM_VEHICULE"),
                QStringLiteral("ID_VEHICULE"));
    E4->setColumns({{QStringLiteral("NOM_VEHICULE"), tr("Véhicule / Machine"), 200},
                    {QStringLiteral("IMATRTICULE_VEHICULE"), tr("Immatricule / N° Serie"), 160},
                    {QStringLiteral("MARQUE_VEHICULE"), tr("Marque"), 120}});
    E4->view()->setMinimumWidth(500);
    E5 = lookup(QStringLiteral("E5"), drivers_, QStringLiteral("NOM_CHAUFFEUR"),
                QStringLiteral("ID_CHAUFFEUR"));
    E21 = lookup(QStringLiteral("E21"), workshops_, QStringLiteral("NOM_ENTRETIEN_INTERNE"),
                 QStringLiteral("ID_ENTRETIEN_INTERNE"));
    E6 = lookup(QStringLiteral("E6"), providers_, QStringLiteral("NOM_ENTRETIEN"),
                QStringLiteral("ID_ENTRETIEN"));
    E7 = textBox(QStringLiteral("E7"), QStringLiteral("NUM_BON_COMMANDE"));
    E8 = dateBox(QStringLiteral("E8"));
    E11 = textBox(QStringLiteral("E11"), QStringLiteral("OBSERVATION_REPARATION"));
    E15 = textBox(QStringLiteral("E15"), QStringLiteral("NUM_FACTURE"));
    E16 = dateBox(QStringLiteral("E16"));
    E12 = new kit::ChoiceBox({QStringLiteral("Espece"), QStringLiteral("Cheque"), QStringLiteral("à terme"),
                              QStringLiteral("Virement")},
                             header_);
    E12->setObjectName(QStringLiteral("E12"));
    int modeLength = 0;
    kit::ErrorDisplay::run(
        [&] { modeLength = connection_.textColumnLength(orderTable, QStringLiteral("MODE_PAIMENT")); }, this);
    E12->setMaxLength(modeLength);
    E12->setText(QString());
    E13 = dateBox(QStringLiteral("E13"));
    E14 = textBox(QStringLiteral("E14"), QStringLiteral("NUM_CHEQUE"));
    E20->setText(QString());

    auto* C1 = plusButton(QStringLiteral("C1"), tr("Fiche des Annexes"), header_);
    auto* C2 = plusButton(QStringLiteral("C2"), tr("Fiche de Véhicule"), header_);
    auto* plusDriver = plusButton(QStringLiteral("cxButton3"), tr("Fiche de Chauffeur"), header_);
    auto* plusWorkshop = plusButton(QStringLiteral("cxButton1"), tr("Fiche d' Entretien interne"), header_);
    auto* plusProvider = plusButton(QStringLiteral("cxButton5"), tr("Fiche d' Entretien"), header_);
    using orders::ReferenceTable;
    connect(C1, &QPushButton::clicked, this,
            [this] { addReference(ReferenceTable::Subdivisions, subdivisions_); });
    connect(C2, &QPushButton::clicked, this, [this] { addReference(ReferenceTable::Vehicles, vehicles_); });
    connect(plusDriver, &QPushButton::clicked, this,
            [this] { addReference(ReferenceTable::Drivers, drivers_); });
    connect(plusWorkshop, &QPushButton::clicked, this,
            [this] { addReference(ReferenceTable::Workshops, workshops_); });
    connect(plusProvider, &QPushButton::clicked, this,
            [this] { addReference(ReferenceTable::Providers, providers_); });

    // The provider panels: only the sides the maintenance type names are shown.
    P2 = cell(tr("Réparé Externe"), E6, header_, plusProvider);
    P2->setObjectName(QStringLiteral("P2"));
    P1 = cell(tr("Réparé interne"), E21, header_, plusWorkshop);
    P1->setObjectName(QStringLiteral("P1"));
    P1->hide();
    P2->hide();

    auto* grid = new QGridLayout(header_);
    grid->setContentsMargins(14, 8, 14, 8);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    grid->addWidget(cell(tr("Date. Maintenance"), E10, header_), 0, 0);
    grid->addWidget(cell(tr("N°"), E1, header_), 0, 1);
    grid->addWidget(cell(tr("Type. Maintenance"), E20, header_), 0, 2);
    grid->addWidget(cell(tr("Annexe"), E3, header_, C1), 1, 0);
    grid->addWidget(cell(tr("Véhicule"), E4, header_, C2), 1, 1);
    grid->addWidget(cell(tr("Chauffeur"), E5, header_, plusDriver), 1, 2);
    grid->addWidget(P2, 2, 0);
    grid->addWidget(P1, 2, 1);
    auto* order = new QHBoxLayout;
    order->addWidget(cell(tr("Num Commande"), E7, header_), 1);
    order->addWidget(cell(tr("Date Commande"), E8, header_));
    grid->addLayout(order, 2, 2);
    grid->addWidget(cell(tr("Observation"), E11, header_), 3, 0, 1, 3);

    auto* invoice = new QHBoxLayout;
    invoice->setSpacing(14);
    invoice->addWidget(cell(tr("N° Facture"), E15, header_), 1);
    invoice->addWidget(cell(tr("Date Facture"), E16, header_));
    invoice->addWidget(cell(tr("Mode. Paiment"), E12, header_), 1);
    invoice->addWidget(cell(tr("Délai de reglement"), E13, header_));
    invoice->addWidget(cell(tr("Observation"), E14, header_), 2);
    grid->addLayout(invoice, 4, 0, 1, 3);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);

    connect(E3, &QComboBox::currentIndexChanged, this, [this] { followSubdivision(); });
    connect(E20, &QComboBox::currentTextChanged, this, &TF_Bon_Suivi_Auto::followMaintenanceType);
    // A date that cannot be read is taken as today.
    connect(E10, &QLineEdit::editingFinished, this, [this] { maintenanceDate(); });
    return header_;
}

QWidget* TF_Bon_Suivi_Auto::buildLines() {
    grid_ = new kit::Grid(this);
    grid_->setObjectName(QStringLiteral("cxGrid1"));
    grid_->setDataset(lines_);
    grid_->setColumns({
        {.field = QStringLiteral("ID_REPARATION"), .caption = tr("N° R"), .width = 60, .visible = false},
        {.field = QStringLiteral("ID_PIECES"), .caption = tr("N° P"), .width = 60, .visible = false},
        {.field = QStringLiteral("LIB_PIECES"), .caption = tr("Pieces et Réparation"), .width = 360},
        {.field = QStringLiteral("UNITE_PIECES"), .caption = tr("Unite"), .width = 70},
        {.field = QStringLiteral("QTE_PIECES"), .caption = tr("Qte"), .width = 70},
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
    grid_->setSummaries(
        {{QStringLiteral("LIB_PIECES"), kit::GridSummary::Count, {}},
         {QStringLiteral("MONTANT_HT_PIECES"), kit::GridSummary::Sum, QStringLiteral("0.00")},
         {QStringLiteral("MONTANT_TTC_PIECES"), kit::GridSummary::Sum, QStringLiteral("0.00")}});
    grid_->setAutoWidth(true);
    connect(lines_, &da::Dataset::currentRowChanged, this, [this] { followLines(); });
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
    auto* label = new QLabel(tr("Montant de Maintenance"), bar);
    label->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    label->setBuddy(E9);
    row->addStretch(1);
    row->addWidget(label);
    row->addWidget(E9);
    return bar;
}

void TF_Bon_Suivi_Auto::buildEnterChains() {
    auto* names = new kit::EnterChain({E1, E3, E4, E5}, this);
    names->setFinalAction([this] { focusAfterDriver(); });
    new kit::EnterChain({E7, E8}, this);
    new kit::EnterChain({E10, E11, E15, E16}, this);
    auto* payment = new kit::EnterChain({E12, E13, E14}, this);
    payment->setFinalAction([this] { saveHeader(); });
}

void TF_Bon_Suivi_Auto::openLists() {
    for (da::Dataset* list : {subdivisions_, vehicles_, drivers_, providers_, workshops_})
        kit::ErrorDisplay::run([list] { list->open(); }, this);
    E3->clear();
    E4->clear();
    E5->clear();
    E6->clear();
    E21->clear();
}

// ---- states ---------------------------------------------------------------------------------

void TF_Bon_Suivi_Auto::enterState(State state) {
    state_ = state;
    header_->setEnabled(state == State::HeaderEntry);
    newOrSave_->setCurrentWidget(state == State::HeaderEntry ? B2 : B1);
    B1->setVisible(state == State::Waiting);
    B2->setVisible(state == State::HeaderEntry);
    B5->setVisible(state == State::LineEntry);
    B7->setVisible(true);
    insertButton_->setEnabled(state == State::LineEntry);
    removeButton_->setEnabled(state == State::LineEntry);
}

void TF_Bon_Suivi_Auto::clearHeaderBoxes(bool workshopToo) {
    E1->clear();
    E3->clear();
    E4->clear();
    E5->clear();
    E6->clear();
    if (workshopToo)
        E21->clear();
    E7->clear();
    E11->clear();
    E8->setDate(QDate::currentDate());
    E10->setDate(QDate::currentDate());
    E9->setAmount(0);
}

void TF_Bon_Suivi_Auto::newOrder() {
    enterState(State::HeaderEntry);
    clearHeaderBoxes(true);
    E20->setText(QString());
    E1->setFocus(Qt::OtherFocusReason);
}

void TF_Bon_Suivi_Auto::newMaintenance() {
    clearHeaderBoxes(false);
    enterState(State::Waiting);
}

// ---- header ---------------------------------------------------------------------------------

void TF_Bon_Suivi_Auto::followSubdivision() {
    const QVariant subdivision = E3->keyValue();
    vehicles_->setParam(QStringLiteral("P"),
                        subdivision.isNull() ? QVariant(QMetaType::fromType<int>()) : subdivision);
    drivers_->setParam(QStringLiteral("P1"),
                       subdivision.isNull() ? QVariant(QMetaType::fromType<int>()) : subdivision);
    kit::ErrorDisplay::run(
        [this] {
            vehicles_->refresh();
            drivers_->refresh();
        },
        this);
}

void TF_Bon_Suivi_Auto::followMaintenanceType(const QString& type) {
    if (type == interne) {
        P1->show();
        P2->hide();
    } else if (type == externe) {
        P1->hide();
        P2->show();
    } else if (type == both) {
        P1->show();
        P2->show();
    }
}

void TF_Bon_Suivi_Auto::focusAfterDriver() {
    if (P2->isVisible())
        E6->setFocus(Qt::TabFocusReason);
    else if (P1->isVisible())
        E21->setFocus(Qt::TabFocusReason);
    else
        E7->setFocus(Qt::TabFocusReason);
}

void TF_Bon_Suivi_Auto::addReference(orders::ReferenceTable table, da::Dataset* list) {
    orders::openReferenceDialog(table, connection_, this);
    kit::ErrorDisplay::run([list] { list->refresh(); }, this);
}

QVariant TF_Bon_Suivi_Auto::maintenanceDate() {
    if (E10->isBlank())
        return E10->value();
    if (!E10->hasValidDate())
        E10->setDate(QDate::currentDate());
    return E10->value();
}

// The row of a lookup's list that the box shows (the box keeps it the list's current row);
// nulls when the box shows no choice.
QVariantHash TF_Bon_Suivi_Auto::chosenRow(kit::LookupCombo* box, const QStringList& fields) const {
    QVariantHash row;
    da::Dataset* list = box->dataset();
    const int shown = box->currentIndex();
    const bool chosen = shown >= 0 && shown < list->count();
    for (const QString& field : fields)
        row.insert(field, chosen ? list->value(shown, field) : QVariant());
    return row;
}

bool TF_Bon_Suivi_Auto::saveHeader() {
    if (!writeHeader())
        return false;
    insertPart();
    return true;
}

bool TF_Bon_Suivi_Auto::writeHeader() {
    if (state_ != State::HeaderEntry || saving_)
        return false; // a second click while the header is being written
    const QString type = E20->text();
    const bool outside = type == externe || type == both;
    const bool inside = type == interne || type == both;
    if (outside && E6->isEmpty()) {
        E6->setFocus(Qt::OtherFocusReason);
        kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(),
                               tr("Sélectionnez l'Entretien externe"));
        return false;
    }
    if (inside && E21->isEmpty()) {
        E21->setFocus(Qt::OtherFocusReason);
        kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(),
                               tr("Sélectionnez l'Entretien interne"));
        return false;
    }

    da::StoredProc insert(connection_, QStringLiteral("REPARATION_INS"));
    insert.set(QStringLiteral("NUM_REPARATION"), nonNull(E1->text()))
        .set(QStringLiteral("NUM_BON_COMMANDE"), nonNull(E7->text()))
        .set(QStringLiteral("OBSERVATION_REPARATION"), nonNull(E11->text()))
        .set(QStringLiteral("MODE_PAIMENT"), nonNull(E12->text()))
        .set(QStringLiteral("NUM_CHEQUE"), nonNull(E14->text()))
        .set(QStringLiteral("NUM_FACTURE"), nonNull(E15->text()))
        .set(QStringLiteral("DATE_BON_COMMANDE"), E8->value())
        .set(QStringLiteral("DATE_ACHEVEMENT"), maintenanceDate())
        .set(QStringLiteral("DATE_PAIMENT"), E13->value())
        .set(QStringLiteral("DATE_FACTURE"), E16->value())
        .set(QStringLiteral("MONTANT_REPARATION"), E9->amount())
        .set(QStringLiteral("INT_EXT"), nonNull(type));
    const auto copy = [&insert](const QVariantHash& row) {
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            insert.set(it.key(), it.value());
    };
    copy(chosenRow(E3, {QStringLiteral("ID_SUBDIVISION"), QStringLiteral("LEB_SUBDIVISION")}));
    copy(chosenRow(E4, {QStringLiteral("ID_VEHICULE"), QStringLiteral("NOM_VEHICULE"),
                        QStringLiteral("IMATRTICULE_VEHICULE"), QStringLiteral("TYPE_VEHICULE"),
                        QStringLiteral("MAT_SERIE")}));
    copy(chosenRow(E5, {QStringLiteral("ID_CHAUFFEUR"), QStringLiteral("NOM_CHAUFFEUR")}));
    // A side the type does not name (or a type of the user's own) gets 0 and no name.
    if (outside)
        copy(chosenRow(E6, {QStringLiteral("ID_ENTRETIEN"), QStringLiteral("NOM_ENTRETIEN")}));
    else
        insert.set(QStringLiteral("ID_ENTRETIEN"), 0)
            .set(QStringLiteral("NOM_ENTRETIEN"), QStringLiteral(""));
    if (inside)
        copy(chosenRow(E21,
                       {QStringLiteral("ID_ENTRETIEN_INTERNE"), QStringLiteral("NOM_ENTRETIEN_INTERNE")}));
    else
        insert.set(QStringLiteral("ID_ENTRETIEN_INTERNE"), 0)
            .set(QStringLiteral("NOM_ENTRETIEN_INTERNE"), QStringLiteral(""));

    saving_ = true;
    B2->setEnabled(false);
    QVariantHash outputs;
    const bool written = kit::ErrorDisplay::run([&] { outputs = insert.execute(); }, this);
    B2->setEnabled(true);
    saving_ = false;
    if (!written)
        return false;
    // The key of the row this very call inserted, never "the newest row" another station may have added.
    orderId_->setText(outputs.value(QStringLiteral("NOUVELLE_CLE")).toString());
    reloadLines();
    enterState(State::LineEntry);
    return true;
}

// ---- lines ----------------------------------------------------------------------------------

void TF_Bon_Suivi_Auto::reloadLines() {
    lines_->close();
    lines_->setParam(QStringLiteral("P"), currentOrderId());
    kit::ErrorDisplay::run([this] { lines_->open(); }, this);
    followLines();
}

void TF_Bon_Suivi_Auto::followLines() {
    // Without lines the order has no amount: the box never keeps a removed line's total.
    double total = 0;
    for (int row = 0; row < lines_->count(); ++row)
        total += lines_->value(row, QStringLiteral("MONTANT_TTC_PIECES")).toDouble();
    E9->setAmount(total);
}

void TF_Bon_Suivi_Auto::insertPart() {
    if (state_ != State::LineEntry)
        return;
    TF_Choix_Operation_entretion picking(connection_, lineTarget(), this);
    picking.exec();
}

void TF_Bon_Suivi_Auto::removePart() {
    if (state_ != State::LineEntry || lines_->currentRow() < 0)
        return;
    if (kit::dialogs().message(this, kit::DialogService::Icon::Question, windowTitle(),
                               tr("Voulez vous supprimer L'Opération.........."),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    const QVariant line = lines_->field(QStringLiteral("ID_RP"));
    if (kit::ErrorDisplay::run(
            [&] {
                connection_.execute(QStringLiteral("delete from REPARATION_PIECES where (ID_RP=:ID_RP)"),
                                    {{QStringLiteral("ID_RP"), line}});
            },
            this))
        reloadLines();
}
