#include "orders/OrderHeader.h"

#include "dataaccess/Dataset.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "orders/OrderBoxes.h"

#include <QAbstractItemView>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace orders {

namespace {

const QString orderTable = QStringLiteral("REPARATION");
const QStringList vehicleDetails = {QStringLiteral("IMATRTICULE_VEHICULE"), QStringLiteral("TYPE_VEHICULE"),
                                    QStringLiteral("MAT_SERIE")};

kit::TextBox* textBox(const QString& name, const QString& column, const da::Connection& connection,
                      QWidget* parent) {
    auto* box = new kit::TextBox(parent);
    box->setObjectName(name);
    kit::limitToColumn(box, connection, orderTable, column);
    return box;
}

kit::DateBox* dateBox(const QString& name, QWidget* parent) {
    auto* box = new kit::DateBox(parent);
    box->setObjectName(name);
    box->setFixedWidth(110);
    return box;
}

kit::LookupCombo* lookup(const QString& name, QWidget* parent) {
    auto* box = new kit::LookupCombo(parent);
    box->setObjectName(name);
    return box;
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

da::Dataset* listQuery(da::Connection& connection, const QString& name, const QString& sql, QObject* parent) {
    return new da::Dataset(&connection, name, sql, parent);
}

} // namespace

const QString OrderHeader::interne = QStringLiteral("interne");
const QString OrderHeader::externe = QStringLiteral("externe");
const QString OrderHeader::both = QStringLiteral("interne et externe");

QWidget* captionedBox(const QString& caption, QWidget* box, QWidget* parent, QPushButton* plus) {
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

OrderHeader::OrderHeader(da::Connection& connection, QWidget* boxParent, Options options)
    : QObject(boxParent), E10(dateBox(QStringLiteral("E10"), boxParent)),
      E1(textBox(QStringLiteral("E1"), QStringLiteral("NUM_REPARATION"), connection, boxParent)),
      E20(columnChoiceBox(QStringLiteral("E20"), {interne, externe, both}, orderTable,
                          QStringLiteral("INT_EXT"), connection, boxParent)),
      E3(lookup(QStringLiteral("E3"), boxParent)), E4(lookup(QStringLiteral("E4"), boxParent)),
      E5(lookup(QStringLiteral("E5"), boxParent)), E21(lookup(QStringLiteral("E21"), boxParent)),
      E6(lookup(QStringLiteral("E6"), boxParent)),
      E7(textBox(QStringLiteral("E7"), QStringLiteral("NUM_BON_COMMANDE"), connection, boxParent)),
      E8(dateBox(QStringLiteral("E8"), boxParent)),
      E11(textBox(QStringLiteral("E11"), QStringLiteral("OBSERVATION_REPARATION"), connection, boxParent)),
      E15(textBox(QStringLiteral("E15"), QStringLiteral("NUM_FACTURE"), connection, boxParent)),
      E16(dateBox(QStringLiteral("E16"), boxParent)),
      E12(columnChoiceBox(QStringLiteral("E12"),
                          {QStringLiteral("Espece"), QStringLiteral("Cheque"), QStringLiteral("à terme"),
                           QStringLiteral("Virement")},
                          orderTable, QStringLiteral("MODE_PAIMENT"), connection, boxParent)),
      E13(dateBox(QStringLiteral("E13"), boxParent)),
      E14(textBox(QStringLiteral("E14"), QStringLiteral("NUM_CHEQUE"), connection, boxParent)),
      connection_(connection), options_(std::move(options)), boxParent_(boxParent),
      subdivisions_(listQuery(connection, QStringLiteral("SUBDIVISION"),
                              QStringLiteral("select *\n from SUBDIVISION"), this)),
      vehicles_(listQuery(connection, QStringLiteral("VEHICULE"),
                          options_.bySubdivision
                              ? QStringLiteral("select * from vehicule\nwhere ID_SUBDIVISION = :P")
                              : QStringLiteral("select * from vehicule"),
                          this)),
      drivers_(listQuery(connection, QStringLiteral("CHAUFFEUR"),
                         options_.bySubdivision
                             ? QStringLiteral("select * from CHAUFFEUR\nwhere ID_SUBDIVISION = :P1")
                             : QStringLiteral("select * from CHAUFFEUR"),
                         this)),
      providers_(listQuery(connection, QStringLiteral("ENTRETIEN"), QStringLiteral("select * from ENTRETIEN"),
                           this)),
      workshops_(listQuery(connection, QStringLiteral("ENTRETIEN_INTERNE"),
                           QStringLiteral("select * from ENTRETIEN_INTERNE"), this)) {
    if (options_.bySubdivision) {
        vehicles_->setParam(QStringLiteral("P"), QVariant(QMetaType::fromType<int>()));
        drivers_->setParam(QStringLiteral("P1"), QVariant(QMetaType::fromType<int>()));
    }
    E3->setDataset(subdivisions_, QStringLiteral("LEB_SUBDIVISION"), QStringLiteral("ID_SUBDIVISION"));
    E4->setDataset(vehicles_, QStringLiteral("NOM_VEHICULE"), QStringLiteral("ID_VEHICULE"));
    if (options_.vehicleTable) {
        E4->setColumns({{QStringLiteral("NOM_VEHICULE"), tr("Véhicule / Machine"), 200},
                        {QStringLiteral("IMATRTICULE_VEHICULE"), tr("Immatricule / N° Serie"), 160},
                        {QStringLiteral("MARQUE_VEHICULE"), tr("Marque"), 120}});
        E4->view()->setMinimumWidth(500);
    }
    E5->setDataset(drivers_, QStringLiteral("NOM_CHAUFFEUR"), QStringLiteral("ID_CHAUFFEUR"));
    E21->setDataset(workshops_, QStringLiteral("NOM_ENTRETIEN_INTERNE"),
                    QStringLiteral("ID_ENTRETIEN_INTERNE"));
    E6->setDataset(providers_, QStringLiteral("NOM_ENTRETIEN"), QStringLiteral("ID_ENTRETIEN"));

    // An editable drop-down starts on its first choice: these start empty.
    E20->setText(QString());
    E12->setText(QString());

    fields_.bindDate(QStringLiteral("DATE_ACHEVEMENT"), E10);
    fields_.bindText(QStringLiteral("NUM_REPARATION"), E1);
    fields_.bindChoice(QStringLiteral("INT_EXT"), E20);
    fields_.bindLookup(QStringLiteral("ID_SUBDIVISION"), E3).copyLabelInto(QStringLiteral("LEB_SUBDIVISION"));
    fields_.bindLookup(QStringLiteral("ID_VEHICULE"), E4).copyLabelInto(QStringLiteral("NOM_VEHICULE"));
    fields_.bindLookup(QStringLiteral("ID_CHAUFFEUR"), E5).copyLabelInto(QStringLiteral("NOM_CHAUFFEUR"));
    fields_.bindLookup(QStringLiteral("ID_ENTRETIEN_INTERNE"), E21)
        .copyLabelInto(QStringLiteral("NOM_ENTRETIEN_INTERNE"));
    fields_.bindLookup(QStringLiteral("ID_ENTRETIEN"), E6).copyLabelInto(QStringLiteral("NOM_ENTRETIEN"));
    fields_.bindText(QStringLiteral("NUM_BON_COMMANDE"), E7);
    fields_.bindDate(QStringLiteral("DATE_BON_COMMANDE"), E8);
    fields_.bindText(QStringLiteral("OBSERVATION_REPARATION"), E11);
    // The invoice and payment of one order are often those of the next.
    fields_.bindText(QStringLiteral("NUM_FACTURE"), E15).keepOnNew();
    fields_.bindDate(QStringLiteral("DATE_FACTURE"), E16).keepOnNew();
    fields_.bindChoice(QStringLiteral("MODE_PAIMENT"), E12).keepOnNew();
    fields_.bindDate(QStringLiteral("DATE_PAIMENT"), E13).keepOnNew();
    fields_.bindText(QStringLiteral("NUM_CHEQUE"), E14).keepOnNew();

    using orders::ReferenceTable;
    plusSubdivision_ = plusButton(QStringLiteral("C1"), tr("Fiche des Annexes"), boxParent);
    plusVehicle_ = plusButton(QStringLiteral("C2"), tr("Fiche de Véhicule"), boxParent);
    plusDriver_ = plusButton(QStringLiteral("cxButton3"), tr("Fiche de Chauffeur"), boxParent);
    plusWorkshop_ = plusButton(QStringLiteral("cxButton1"), tr("Fiche d' Entretien interne"), boxParent);
    plusProvider_ = plusButton(options_.providerPlusName, tr("Fiche d' Entretien"), boxParent);
    connect(plusSubdivision_, &QPushButton::clicked, this,
            [this] { addReference(ReferenceTable::Subdivisions, subdivisions_); });
    connect(plusVehicle_, &QPushButton::clicked, this,
            [this] { addReference(ReferenceTable::Vehicles, vehicles_); });
    connect(plusDriver_, &QPushButton::clicked, this,
            [this] { addReference(ReferenceTable::Drivers, drivers_); });
    connect(plusWorkshop_, &QPushButton::clicked, this,
            [this] { addReference(ReferenceTable::Workshops, workshops_); });
    connect(plusProvider_, &QPushButton::clicked, this,
            [this] { addReference(ReferenceTable::Providers, providers_); });

    P2_ = panel(QStringLiteral("P2"), tr("Réparé Externe"), E6, plusProvider_);
    P1_ = panel(QStringLiteral("P1"), tr("Réparé interne"), E21, plusWorkshop_);

    // A choice the user makes replaces the stored one the box could not show.
    for (kit::LookupCombo* box : {E3, E4, E5, E21, E6})
        connect(box, &kit::LookupCombo::chosen, this, [this, box] {
            kept_.remove(box);
            box->setPlaceholderText(QString());
        });
    if (options_.bySubdivision)
        connect(E3, &QComboBox::currentIndexChanged, this, [this] { followSubdivision(); });
    connect(E20, &QComboBox::currentTextChanged, this, &OrderHeader::followType);
}

OrderHeader::~OrderHeader() = default;

QWidget* OrderHeader::panel(const QString& name, const QString& caption, kit::LookupCombo* box,
                            QPushButton* plus) {
    QWidget* widget = captionedBox(caption, box, boxParent_, plus);
    widget->setObjectName(name);
    widget->hide();
    return widget;
}

da::Dataset* OrderHeader::list(const QString& name) const {
    for (da::Dataset* set : {subdivisions_, vehicles_, drivers_, providers_, workshops_})
        if (set->name() == name)
            return set;
    return nullptr;
}

void OrderHeader::openLists() {
    for (da::Dataset* set : {subdivisions_, vehicles_, drivers_, providers_, workshops_})
        kit::ErrorDisplay::run([set] { set->open(); }, boxParent_);
    for (kit::LookupCombo* box : {E3, E4, E5, E6, E21})
        box->clear();
}

void OrderHeader::clearForNew() {
    fields_.clearForNew();
    for (kit::LookupCombo* box : {E3, E4, E5, E6, E21})
        box->setPlaceholderText(QString());
    kept_.clear();
}

void OrderHeader::followSubdivision() {
    QVariant subdivision = E3->keyValue();
    if (subdivision.isNull())
        subdivision = QVariant(QMetaType::fromType<int>());
    vehicles_->setParam(QStringLiteral("P"), subdivision);
    drivers_->setParam(QStringLiteral("P1"), subdivision);
    kit::ErrorDisplay::run(
        [this] {
            vehicles_->refresh();
            drivers_->refresh();
        },
        boxParent_);
}

void OrderHeader::followType(const QString& type) {
    // Any other text (the box takes typed text) leaves the panels as they are.
    if (type == interne) {
        P1_->show();
        P2_->hide();
    } else if (type == externe) {
        P1_->hide();
        P2_->show();
    } else if (type == both) {
        P1_->show();
        P2_->show();
    }
}

void OrderHeader::addReference(ReferenceTable table, da::Dataset* list) {
    openReferenceDialog(table, connection_, boxParent_->window());
    kit::ErrorDisplay::run([list] { list->refresh(); }, boxParent_);
}

void OrderHeader::showStoredChoice(kit::LookupCombo* box, const QVariant& key, const QString& name,
                                   const QVariantHash& storedDetails) {
    QString keyParameter;
    for (const QString& parameter : fields_.parameters())
        if (fields_.box(parameter) == box)
            keyParameter = parameter;
    const QString labelParameter = fields_.binding(keyParameter)->labelParameter();
    // The list's key and display fields bear the names of the parameters they fill.
    da::Dataset* rows = box->dataset();
    int match = -1;
    for (int row = 0; row < rows->count() && !name.isEmpty(); ++row) {
        if (rows->value(row, labelParameter).toString() != name)
            continue;
        if (match < 0)
            match = row;
        if (!key.isNull() && rows->value(row, keyParameter) == key) {
            match = row;
            break;
        }
    }
    kept_.remove(box);
    box->setPlaceholderText(QString());
    if (match >= 0) {
        box->setKeyValue(rows->value(match, keyParameter));
        return;
    }
    box->clear();
    // 0 stands for "no provider" or "no workshop": nothing to keep.
    const bool stored = !name.isEmpty() || (!key.isNull() && key.toInt() != 0);
    if (!stored)
        return;
    QVariantHash kept = storedDetails;
    kept.insert(keyParameter, key);
    kept.insert(labelParameter, name);
    kept_.insert(box, kept);
    box->setPlaceholderText(name);
}

QVariantHash OrderHeader::keptChoice(kit::LookupCombo* box) const {
    return kept_.value(box);
}

bool OrderHeader::check(QWidget* messageParent) {
    const QString type = E20->text();
    const auto missing = [this](kit::LookupCombo* box) { return box->isEmpty() && !kept_.contains(box); };
    const auto refuse = [messageParent](QWidget* box, const QString& message) {
        box->setFocus(Qt::OtherFocusReason);
        kit::dialogs().message(messageParent, kit::DialogService::Icon::Warning, messageParent->windowTitle(),
                               message);
        return false;
    };
    if ((type == externe || type == both) && missing(E6))
        return refuse(E6, tr("Sélectionnez l'Entretien externe"));
    if ((type == interne || type == both) && missing(E21))
        return refuse(E21, tr("Sélectionnez l'Entretien interne"));
    return true;
}

QVariantHash OrderHeader::parameters() const {
    QVariantHash values = fields_.values();
    for (auto it = kept_.cbegin(); it != kept_.cend(); ++it)
        if (it.key()->isEmpty())
            values.insert(it.value());
    if (!E4->isEmpty()) {
        for (const QString& detail : vehicleDetails)
            values.insert(detail, vehicles_->value(E4->currentIndex(), detail));
    } else if (!kept_.contains(E4)) {
        for (const QString& detail : vehicleDetails)
            values.insert(detail, QVariant());
    }
    // A side the type does not name (or a type of the user's own) gets 0 and no name.
    const QString type = E20->text();
    if (type != externe && type != both) {
        values.insert(QStringLiteral("ID_ENTRETIEN"), 0);
        values.insert(QStringLiteral("NOM_ENTRETIEN"), QStringLiteral(""));
    }
    if (type != interne && type != both) {
        values.insert(QStringLiteral("ID_ENTRETIEN_INTERNE"), 0);
        values.insert(QStringLiteral("NOM_ENTRETIEN_INTERNE"), QStringLiteral(""));
    }
    return values;
}

} // namespace orders
