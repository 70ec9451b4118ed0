#include "orders/OrderHeader.h"

#include "dataaccess/Dataset.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/EnterChain.h"
#include "kit/ErrorDisplay.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "orders/OrderBoxes.h"

#include <QAbstractItemView>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <stdexcept>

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

HeaderForm HeaderForm::entryScreen() {
    HeaderForm form;
    form.bySubdivision = true;
    form.vehicleTable = true;
    form.providerPlusName = QStringLiteral("cxButton5");
    form.margins = QMargins(14, 8, 14, 8);
    form.verticalSpacing = 6;
    form.places = {
        // The vehicle's meter on the day of the work stands beside that day.
        {0,
         0,
         1,
         {{QStringLiteral("E10"), QObject::tr("Date. Maintenance")},
          {QStringLiteral("EditCompteur"), QObject::tr("Compteur"), 1}},
         // Clear of the date's caption, which is wider than its box.
         24},
        {0, 1, 1, {{QStringLiteral("E1"), QObject::tr("N°")}}},
        {0, 2, 1, {{QStringLiteral("E20"), QObject::tr("Type. Maintenance")}}},
        {1, 0, 1, {{QStringLiteral("E3"), QObject::tr("Annexe")}}},
        {1, 1, 1, {{QStringLiteral("E4"), QObject::tr("Véhicule")}}},
        {1, 2, 1, {{QStringLiteral("E5"), QObject::tr("Chauffeur")}}},
        {2, 0, 1, {{QStringLiteral("P2"), {}}}},
        {2, 1, 1, {{QStringLiteral("P1"), {}}}},
        {2,
         2,
         1,
         {{QStringLiteral("E7"), QObject::tr("Num Commande"), 1},
          {QStringLiteral("E8"), QObject::tr("Date Commande")}}},
        {3, 0, 3, {{QStringLiteral("E11"), QObject::tr("Observation")}}},
        {4,
         0,
         3,
         {{QStringLiteral("E15"), QObject::tr("N° Facture"), 1},
          {QStringLiteral("E16"), QObject::tr("Date Facture")},
          {QStringLiteral("E12"), QObject::tr("Mode. Paiment"), 1},
          {QStringLiteral("E13"), QObject::tr("Délai de reglement")},
          {QStringLiteral("E14"), QObject::tr("Observation"), 2}},
         14},
    };
    form.enterChains = {
        {QStringLiteral("E1"), QStringLiteral("E3"), QStringLiteral("E4"), QStringLiteral("E5")},
        {QStringLiteral("E7"), QStringLiteral("E8")},
        {QStringLiteral("E10"), QStringLiteral("E11"), QStringLiteral("E15"), QStringLiteral("E16")},
        {QStringLiteral("E12"), QStringLiteral("E13"), QStringLiteral("E14")}};
    return form;
}

HeaderForm HeaderForm::modificationDialog() {
    HeaderForm form;
    form.providerPlusName = QStringLiteral("cxButton2");
    form.margins = QMargins(14, 10, 14, 10);
    form.verticalSpacing = 8;
    form.places = {
        {0, 0, 1, {{QStringLiteral("E1"), QObject::tr("N°")}}},
        {0, 1, 1, {{QStringLiteral("E20"), QObject::tr("Réparation")}}},
        {0,
         2,
         1,
         {{QStringLiteral("E10"), QObject::tr("Date Achevement")},
          {QStringLiteral("EditCompteur"), QObject::tr("Compteur"), 1}},
         24},
        {1, 0, 1, {{QStringLiteral("E3"), QObject::tr("Subdivision")}}},
        // The chosen vehicle's type stands beside it.
        {1,
         1,
         1,
         {{QStringLiteral("E4"), QObject::tr("Véhicule"), 1},
          {QStringLiteral("EditTypeVehicule"), {}, 0, Qt::AlignBottom}},
         4},
        {1, 2, 1, {{QStringLiteral("E5"), QObject::tr("Chauffeur")}}},
        {2, 0, 1, {{QStringLiteral("P2"), {}}}},
        {2, 1, 1, {{QStringLiteral("P1"), {}}}},
        {2,
         2,
         1,
         {{QStringLiteral("E7"), QObject::tr("Num Commande"), 1},
          {QStringLiteral("E8"), QObject::tr("Date Commande")}},
         14},
        {3, 0, 1, {{QStringLiteral("E9"), QObject::tr("Montant HT"), 0, Qt::AlignLeft}}},
        {3, 1, 2, {{QStringLiteral("E11"), QObject::tr("Observation")}}},
        {4,
         0,
         3,
         {{QStringLiteral("E15"), QObject::tr("N° Facture"), 1},
          {QStringLiteral("E16"), QObject::tr("Date Facture")},
          {QStringLiteral("E17"), QObject::tr("En lettre"), 3}},
         14},
        {5,
         0,
         3,
         {{QStringLiteral("E12"), QObject::tr("Mode. Paiment"), 1},
          {QStringLiteral("E13"), QObject::tr("Délai de reglement")},
          {QStringLiteral("E14"), QObject::tr("Observation"), 3}},
         14},
    };
    // Enter in the lower observation does nothing: the chain ends there.
    form.enterChains = {{QStringLiteral("E7"), QStringLiteral("E8"), QStringLiteral("E9"),
                         QStringLiteral("E10"), QStringLiteral("E11"), QStringLiteral("E15"),
                         QStringLiteral("E16"), QStringLiteral("E17"), QStringLiteral("E12"),
                         QStringLiteral("E13"), QStringLiteral("E14")}};
    return form;
}

OrderHeader::OrderHeader(da::Connection& connection, QWidget* boxParent, HeaderForm form)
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
      connection_(connection), form_(std::move(form)), boxParent_(boxParent),
      subdivisions_(listQuery(connection, QStringLiteral("SUBDIVISION"),
                              QStringLiteral("select *\n from SUBDIVISION"), this)),
      vehicles_(listQuery(connection, QStringLiteral("VEHICULE"),
                          form_.bySubdivision
                              ? QStringLiteral("select * from vehicule\nwhere ID_SUBDIVISION = :P")
                              : QStringLiteral("select * from vehicule"),
                          this)),
      drivers_(listQuery(connection, QStringLiteral("CHAUFFEUR"),
                         form_.bySubdivision
                             ? QStringLiteral("select * from CHAUFFEUR\nwhere ID_SUBDIVISION = :P1")
                             : QStringLiteral("select * from CHAUFFEUR"),
                         this)),
      providers_(listQuery(connection, QStringLiteral("ENTRETIEN"), QStringLiteral("select * from ENTRETIEN"),
                           this)),
      workshops_(listQuery(connection, QStringLiteral("ENTRETIEN_INTERNE"),
                           QStringLiteral("select * from ENTRETIEN_INTERNE"), this)) {
    if (form_.bySubdivision) {
        vehicles_->setParam(QStringLiteral("P"), QVariant(QMetaType::fromType<int>()));
        drivers_->setParam(QStringLiteral("P1"), QVariant(QMetaType::fromType<int>()));
    }
    E3->setDataset(subdivisions_, QStringLiteral("LEB_SUBDIVISION"), QStringLiteral("ID_SUBDIVISION"));
    E4->setDataset(vehicles_, QStringLiteral("NOM_VEHICULE"), QStringLiteral("ID_VEHICULE"));
    if (form_.vehicleTable) {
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

    // The "+" beside each list opens that list's reference screen, then reads the list again.
    const struct {
        kit::LookupCombo* box;
        QString name;
        QString hint;
        ReferenceTable table;
        da::Dataset* list;
    } pluses[] = {
        {E3, QStringLiteral("C1"), tr("Fiche des Annexes"), ReferenceTable::Subdivisions, subdivisions_},
        {E4, QStringLiteral("C2"), tr("Fiche de Véhicule"), ReferenceTable::Vehicles, vehicles_},
        {E5, QStringLiteral("cxButton3"), tr("Fiche de Chauffeur"), ReferenceTable::Drivers, drivers_},
        {E21, QStringLiteral("cxButton1"), tr("Fiche d' Entretien interne"), ReferenceTable::Workshops,
         workshops_},
        {E6, form_.providerPlusName, tr("Fiche d' Entretien"), ReferenceTable::Providers, providers_},
    };
    for (const auto& plus : pluses) {
        QPushButton* button = plusButton(plus.name, plus.hint, boxParent);
        connect(button, &QPushButton::clicked, this,
                [this, table = plus.table, list = plus.list] { addReference(table, list); });
        plus_.insert(plus.box, button);
    }

    P2_ = panel(QStringLiteral("P2"), tr("Réparé Externe"), E6, plus_.value(E6));
    P1_ = panel(QStringLiteral("P1"), tr("Réparé interne"), E21, plus_.value(E21));
    boxes_ = {E10, E1, E20, E3, E4, E5, E21, E6, E7, E8, E11, E15, E16, E12, E13, E14, P1_, P2_};

    // A choice the user makes replaces the stored one the box could not show.
    for (kit::LookupCombo* box : {E3, E4, E5, E21, E6})
        connect(box, &kit::LookupCombo::chosen, this, [this, box] {
            kept_.remove(box);
            box->setPlaceholderText(QString());
        });
    if (form_.bySubdivision)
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

QWidget* OrderHeader::named(const QString& name, const QHash<QString, QWidget*>& screenBoxes) const {
    if (QWidget* own = screenBoxes.value(name))
        return own;
    for (QWidget* widget : std::as_const(boxes_))
        if (widget->objectName() == name)
            return widget;
    // A misspelt name in a form would leave a box out of its screen.
    throw std::logic_error("no header box " + name.toStdString());
}

QWidget* OrderHeader::placed(const HeaderForm::Box& box, const QHash<QString, QWidget*>& screenBoxes) const {
    QWidget* widget = named(box.name, screenBoxes);
    if (box.caption.isEmpty())
        return widget;
    return captionedBox(box.caption, widget, boxParent_, plus_.value(widget));
}

void OrderHeader::layOut(const QHash<QString, QWidget*>& screenBoxes) {
    auto* grid = new QGridLayout(boxParent_);
    grid->setContentsMargins(form_.margins);
    grid->setHorizontalSpacing(form_.horizontalSpacing);
    grid->setVerticalSpacing(form_.verticalSpacing);
    int columns = 0;
    for (const HeaderForm::Place& place : std::as_const(form_.places)) {
        columns = qMax(columns, place.column + place.columnSpan);
        if (place.boxes.size() == 1) {
            const HeaderForm::Box& box = place.boxes.first();
            grid->addWidget(placed(box, screenBoxes), place.row, place.column, 1, place.columnSpan,
                            box.alignment);
            continue;
        }
        auto* row = new QHBoxLayout;
        if (place.spacing >= 0)
            row->setSpacing(place.spacing);
        for (const HeaderForm::Box& box : place.boxes)
            row->addWidget(placed(box, screenBoxes), box.stretch, box.alignment);
        grid->addLayout(row, place.row, place.column, 1, place.columnSpan);
    }
    for (int column = 0; column < columns; ++column)
        grid->setColumnStretch(column, 1);

    for (const QStringList& names : std::as_const(form_.enterChains)) {
        QList<QWidget*> boxes;
        for (const QString& name : names)
            boxes << named(name, screenBoxes);
        chains_.insert(names.last(), new kit::EnterChain(boxes, this));
    }
}

kit::EnterChain* OrderHeader::enterChain(const QString& lastBox) const {
    return chains_.value(lastBox);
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
