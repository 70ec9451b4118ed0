/*
 * A window that lists the part lines of orders over all time, one day, a month, a year or a date
 * range, for the whole fleet, one subdivision or one vehicle, and prints them on three sheets
 * through report templates. Each search sets the date boxes and calls listRange. listRange
 * assembles kJoin, kRange, an optional scope clause and kOrder, and run() reopens listeOperation_
 * with the parameters. listedRange_ keeps the range that was last listed. Printing loads the
 * sheet's template, fills the one-row period sets from the boxes or listedRange_, sets a script
 * that shows or hides title objects for the menu, and binds five datasets. The first showEvent
 * opens the first listing and the lookup lists, and the scope radio buttons decide which chooser
 * is visible.
 */
#include "reports/U_Fiches_Suivi.h"

#include "core/CompanyIdentity.h"
#include "core/SiteFolder.h"
#include "dataaccess/Dataset.h"
#include "kit/DateBox.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/LookupCombo.h"
#include "kit/ProgressDisplay.h"
#include "kit/TextBox.h"
#include "reports/ReportLook.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The listing texts: part lines joined with their order, oldest completion first.
const QString kJoin =
    QStringLiteral("select * from REPARATION,reparation_pieces where (reparation.ID_REPARATION = "
                   "reparation_pieces.ID_REPARATION)");
// The range is inclusive of both bounds. The pieces are joined as kJoin, kRange, an optional scope
// clause, then kOrder; the scope clauses end in a space so kOrder can follow them.
const QString kRange = QStringLiteral(" and (REPARATION.DATE_ACHEVEMENT between :P1 and :P2 )");
const QString kOrder = QStringLiteral("order by DATE_ACHEVEMENT ASC");
const QString kVehicle = QStringLiteral("and (reparation.ID_VEHICULE = :D1) ");
const QString kSubdivision = QStringLiteral("and (reparation.ID_SUBDIVISION = :D1) ");

// The position in this list plus one is the month number monthRange uses: "mars" gives 3. The
// match is exact, accents included.
const QStringList& monthNames() {
    static const QStringList names{
        QStringLiteral("janvier"), QStringLiteral("février"),  QStringLiteral("mars"),
        QStringLiteral("avril"),   QStringLiteral("mai"),      QStringLiteral("juin"),
        QStringLiteral("juillet"), QStringLiteral("août"),     QStringLiteral("septembre"),
        QStringLiteral("octobre"), QStringLiteral("novembre"), QStringLiteral("décembre")};
    return names;
}

// Object of the starting templates that titles a period sheet; a site's older template may lack it.
const QString kPeriodTitle = QStringLiteral("Memo300");

// Walks every object of every band and compares names without case, so "memo300" also counts.
bool hasObject(const report::ReportTemplate& definition, const QString& name) {
    for (const auto& band : definition.bands)
        for (const auto& object : band.objects)
            if (object.name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

// The buddy ties the caption to its box.
QLabel* caption(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    label->setStyleSheet(QStringLiteral("color: #0d3359; font-weight: bold;"));
    return label;
}

} // namespace

// All datasets are children of the window. listeOperation_ starts with no SQL, which run()
// supplies. data_bon, annee_bon2 and periode_bon are in-memory sets given only their field names,
// and fillPeriodSets fills them.
TF_Fiches_Suivi::TF_Fiches_Suivi(da::Connection& connection, QWidget* parent)
    : QWidget(parent), connection_(connection),
      listeOperation_(new da::Dataset(&connection, QStringLiteral("Liste_operation"), {}, this)),
      listeVehicule_(new da::Dataset(&connection, QStringLiteral("Liste_vehicule"),
                                     QStringLiteral("select * from vehicule"), this)),
      listeSubdivision_(new da::Dataset(&connection, QStringLiteral("Liste_subdivision"),
                                        QStringLiteral("select * from SUBDIVISION"), this)),
      dataBon_(new da::Dataset(QStringLiteral("data_bon"),
                               {QStringLiteral("Da1"), QStringLiteral("da2"), QStringLiteral("mois_periode")},
                               this)),
      anneeBon_(new da::Dataset(QStringLiteral("annee_bon2"), {QStringLiteral("annee_bon1")}, this)),
      periodeBon_(
          new da::Dataset(QStringLiteral("periode_bon"), {QStringLiteral("Du"), QStringLiteral("Au")}, this)),
      entete_(companyIdentity(connection, QStringLiteral("entete1"), this)) {
    setObjectName(QStringLiteral("TF_Fiches_Suivi"));
    setWindowTitle(QStringLiteral("LISTE DES ETATS"));
    // Part lines, not orders, are the rows; one order has many lines, so ID_RP is what tells them
    // apart.
    listeOperation_->setKeyFields({QStringLiteral("ID_RP")});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());
    layout->addWidget(buildCommandBar());
    // listeOperation_ already exists here, and the grid built on it is placed in its margins
    // afterwards.
    buildGrid();
    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(6, 6, 6, 6);
    margins->addWidget(cxGrid2);
    layout->addWidget(holder, 1);
    // Must come after both bars: it touches E3, E4 and the radios from the title bar and
    // cxButton13 from the command bar.
    showScopeControls();
}

QWidget* TF_Fiches_Suivi::buildTitleBar() {
    QHBoxLayout* row = nullptr;
    // The row comes back filled with the back button; everything added below follows it.
    QWidget* bar = reportLook::titleBarWithBack(this, QStringLiteral("cxButton2"), &row);
    row->addSpacing(16);

    scopeAll_ = new QRadioButton(QStringLiteral("Tous"));
    scopeAll_->setObjectName(QStringLiteral("cxRadioButton1"));
    scopeSubdivision_ = new QRadioButton(QStringLiteral("Annexe"));
    scopeSubdivision_->setObjectName(QStringLiteral("cxRadioButton2"));
    scopeVehicle_ = new QRadioButton(QStringLiteral("Véhicule / Machine"));
    scopeVehicle_->setObjectName(QStringLiteral("cxRadioButton3"));
    auto* group = new QButtonGroup(this);
    for (QRadioButton* radio : {scopeAll_, scopeSubdivision_, scopeVehicle_}) {
        // Through the palette: a style sheet would draw the indicator without its check mark.
        QPalette palette = radio->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        radio->setPalette(palette);
        QFont font = radio->font();
        font.setBold(true);
        radio->setFont(font);
        group->addButton(radio);
    }
    // Checked before the group is connected, so this does not call showScopeControls; the
    // constructor calls it itself.
    scopeAll_->setChecked(true);
    // buttonToggled fires for the button unchecked and for the one checked; reacting to checked
    // alone runs once per change.
    connect(group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
        if (checked)
            showScopeControls();
    });

    E3 = new kit::LookupCombo;
    E3->setObjectName(QStringLiteral("E3"));
    E3->setAccessibleName(QStringLiteral("Annexe"));
    // Shows LEB_SUBDIVISION and keeps ID_SUBDIVISION as the key, the field chooseFirstWhenEmpty
    // reads for E3 and listRange passes as :D1.
    E3->setDataset(listeSubdivision_, QStringLiteral("LEB_SUBDIVISION"), QStringLiteral("ID_SUBDIVISION"));
    E3->setMinimumWidth(200);
    E4 = new kit::LookupCombo;
    E4->setObjectName(QStringLiteral("E4"));
    E4->setAccessibleName(QStringLiteral("Véhicule / Machine"));
    E4->setDataset(listeVehicule_, QStringLiteral("NOM_VEHICULE"), QStringLiteral("ID_VEHICULE"));
    E4->setColumns({{QStringLiteral("NOM_VEHICULE"), QStringLiteral("Véhicule"), 200},
                    {QStringLiteral("IMATRTICULE_VEHICULE"), QStringLiteral("Matricule"), 140}});
    if (auto* table = qobject_cast<QTableView*>(E4->view()))
        table->horizontalHeader()->hide();
    E4->setMinimumWidth(240);

    row->addWidget(scopeAll_);
    row->addWidget(scopeSubdivision_);
    row->addWidget(E3);
    row->addWidget(scopeVehicle_);
    row->addWidget(E4);
    row->addStretch();
    auto* title = new QLabel(QStringLiteral("LISTE DES ETATS"));
    title->setObjectName(QStringLiteral("Title"));
    title->setStyleSheet(QStringLiteral("color: #FFE451; font-size: 22px; font-weight: bold;"));
    row->addWidget(title);
    return bar;
}

// A print button whose menu offers the three sheets for its menu kind. Each action copies menu and
// sheet into its capture and calls print().
QToolButton* TF_Fiches_Suivi::printButton(const QString& name, PrintMenu menu) {
    QToolButton* button = reportLook::iconButton(name, reportLook::printIcon(), QStringLiteral("Imprimer"));
    // InstantPopup opens the menu on any click, so the button has no action of its own.
    button->setPopupMode(QToolButton::InstantPopup);
    auto* entries = new QMenu(button);
    const QList<std::pair<QString, Sheet>> sheets{{QStringLiteral("Tous"), Sheet::All},
                                                  {QStringLiteral("Par Subdivision"), Sheet::BySubdivision},
                                                  {QStringLiteral("Par Véhicule"), Sheet::ByVehicle}};
    for (const auto& [text, sheet] : sheets) {
        QAction* action = entries->addAction(text);
        connect(action, &QAction::triggered, this, [this, menu, sheet = sheet] { print(menu, sheet); });
    }
    button->setMenu(entries);
    // The menu also opens on a right click.
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QToolButton::customContextMenuRequested, button, [button] { button->showMenu(); });
    return button;
}

QWidget* TF_Fiches_Suivi::buildCommandBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("CommandBar"));
    reportLook::fill(bar, reportLook::commandBar);
    bar->setFixedHeight(48);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);

    auto* today = new QPushButton(QStringLiteral("Aujourd'hui"));
    today->setObjectName(QStringLiteral("cxButton3"));
    connect(today, &QPushButton::clicked, this, &TF_Fiches_Suivi::listToday);
    cxButton13 = new QPushButton(QStringLiteral("Tous"));
    cxButton13->setObjectName(QStringLiteral("cxButton13"));
    connect(cxButton13, &QPushButton::clicked, this, &TF_Fiches_Suivi::listAllTime);

    cxComboBox1 = new QComboBox;
    cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
    cxComboBox1->setEditable(true);
    cxComboBox1->addItems(monthNames());
    // -1 leaves the month empty until one is picked.
    cxComboBox1->setCurrentIndex(-1);
    cxComboBox1->setMinimumWidth(120);
    // activated is emitted only on a user's choice, so code that sets the text does not move the
    // date boxes.
    connect(cxComboBox1, &QComboBox::activated, this,
            [this](int index) { chooseMonth(cxComboBox1->itemText(index)); });
    auto* monthSearch =
        reportLook::searchButton(QStringLiteral("cxButton4"), QStringLiteral("Rechercher le mois"));
    connect(monthSearch, &QToolButton::clicked, this, &TF_Fiches_Suivi::searchMonth);

    cxTextEdit1 = new kit::TextBox;
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    // The year sheet prints this text, cut to four characters by fillPeriodSets.
    cxTextEdit1->setMaxLength(4);
    cxTextEdit1->setFixedWidth(60);
    auto* yearSearch =
        reportLook::searchButton(QStringLiteral("cxButton5"), QStringLiteral("Rechercher l'année"));
    connect(yearSearch, &QToolButton::clicked, this, &TF_Fiches_Suivi::searchYear);

    cxDateEdit2 = new kit::DateBox;
    cxDateEdit2->setObjectName(QStringLiteral("cxDateEdit2"));
    cxDateEdit3 = new kit::DateBox;
    cxDateEdit3->setObjectName(QStringLiteral("cxDateEdit3"));
    auto* periodSearch =
        reportLook::searchButton(QStringLiteral("cxButton12"), QStringLiteral("Rechercher la période"));
    connect(periodSearch, &QToolButton::clicked, this, &TF_Fiches_Suivi::searchPeriod);

    row->addWidget(today);
    row->addWidget(cxButton13);
    row->addSpacing(12);
    row->addWidget(caption(QStringLiteral("Mois"), cxComboBox1));
    row->addWidget(cxComboBox1);
    row->addWidget(monthSearch);
    // Each print button carries the menu of the search beside it: month, then year, then period.
    row->addWidget(printButton(QStringLiteral("cxButton6"), PrintMenu::Month));
    row->addSpacing(12);
    row->addWidget(caption(QStringLiteral("Année"), cxTextEdit1));
    row->addWidget(cxTextEdit1);
    row->addWidget(yearSearch);
    row->addWidget(printButton(QStringLiteral("cxButton7"), PrintMenu::Year));
    row->addSpacing(12);
    row->addWidget(caption(QStringLiteral("Du"), cxDateEdit2));
    row->addWidget(cxDateEdit2);
    row->addWidget(caption(QStringLiteral("Au"), cxDateEdit3));
    row->addWidget(cxDateEdit3);
    row->addWidget(periodSearch);
    row->addWidget(printButton(QStringLiteral("cxButton1"), PrintMenu::Period));
    row->addStretch();
    return bar;
}

// Columns name the fields of the kJoin rows; the amounts are shown with the "0.00" format.
void TF_Fiches_Suivi::buildGrid() {
    cxGrid2 = new kit::Grid;
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setDataset(listeOperation_);
    const QString amount = QStringLiteral("0.00");
    cxGrid2->setColumns({
        {QStringLiteral("ID_REPARATION"), QStringLiteral("n°"), 50},
        {QStringLiteral("DATE_ACHEVEMENT"), QStringLiteral("Date Maintenance"), 110},
        {QStringLiteral("LIB_PIECES"), QStringLiteral("Pieces"), 220},
        {QStringLiteral("OBSERVATION_PIECES"), QStringLiteral("Observation"), 140},
        {QStringLiteral("UNITE_PIECES"), QStringLiteral("Unite"), 50},
        {QStringLiteral("INT_EXT"), QStringLiteral("Opération"), 110},
        {QStringLiteral("QTE_PIECES"), QStringLiteral("Qte"), 60, true, false, amount},
        {QStringLiteral("PRIX_U_PIECES"), QStringLiteral("Prix. U"), 90, true, false, amount},
        {QStringLiteral("MONTANT_TTC_PIECES"), QStringLiteral("Montant"), 130, true, false, amount},
        {QStringLiteral("DATE_BON_COMMANDE"), QStringLiteral("Date Commande"), 100, false},
        {QStringLiteral("NOM_ENTRETIEN"), QStringLiteral("Entretien externe"), 150},
        {QStringLiteral("NOM_ENTRETIEN_INTERNE"), QStringLiteral("Entretien interne"), 150},
        {QStringLiteral("NUM_REPARATION"), QStringLiteral("n° Réparation"), 90},
        {QStringLiteral("LEB_SUBDIVISION"), QStringLiteral("Annexes"), 140},
        {QStringLiteral("NOM_VEHICULE"), QStringLiteral("Véhicule"), 160},
        {QStringLiteral("IMATRTICULE_VEHICULE"), QStringLiteral("Matricule"), 120},
        {QStringLiteral("NOM_CHAUFFEUR"), QStringLiteral("Chauffeur"), 140},
        {QStringLiteral("TVA_PIECES"), QStringLiteral("TVA"), 50, false},
        {QStringLiteral("MONTANT_REPARATION"), QStringLiteral("Montant"), 100, false, false, amount},
        {QStringLiteral("MONTANT_HT_PIECES"), QStringLiteral("Montant HT"), 100, false, false, amount},
        {QStringLiteral("NUM_BON_COMMANDE"), QStringLiteral("Commande n°"), 110},
    });
    // Column by column: each cell of the filter row narrows its own column.
    cxGrid2->setFilterMode(kit::Grid::FilterMode::PerColumn);
    cxGrid2->setFilterRowVisible(true);
    cxGrid2->setFilterPrompt(QStringLiteral("Recherche ici..."));
    // The amounts listed include VAT, while the sheets print the amounts before it: the footer
    // says which it adds up.
    cxGrid2->setSummaries({{QStringLiteral("ID_REPARATION"), kit::GridSummary::Count, {}},
                           {QStringLiteral("MONTANT_TTC_PIECES"), kit::GridSummary::Sum,
                            QStringLiteral("0.00"), QStringLiteral("TTC ")}});
}

// started_ confines this to the first show, so a window shown again keeps its dates and its rows.
// The P1 and P2 parameters are null, which the between test does not match, so the grid gets its
// columns and no row.
void TF_Fiches_Suivi::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    cxDateEdit2->setDate(QDate::currentDate());
    cxDateEdit3->setDate(QDate::currentDate());
    kit::ErrorDisplay::run(
        [this] {
            // The columns without any row until the first listing.
            run(kJoin + kRange + kOrder,
                {{QStringLiteral("P1"), QVariant()}, {QStringLiteral("P2"), QVariant()}});
            // The lookup lists are opened after that first listing; until then they are empty, and
            // chooseFirstWhenEmpty leaves the choosers alone.
            listeVehicule_->open();
            listeSubdivision_->open();
        },
        this);
}

// Vehicle is tested first, then subdivision; with neither checked the scope is All.
TF_Fiches_Suivi::Scope TF_Fiches_Suivi::scope() const {
    if (scopeVehicle_->isChecked())
        return Scope::Vehicle;
    if (scopeSubdivision_->isChecked())
        return Scope::Subdivision;
    return Scope::All;
}

// Checking a radio that was not checked fires buttonToggled and so showScopeControls. Checking the
// one already checked changes nothing.
void TF_Fiches_Suivi::setScope(Scope scope) {
    (scope == Scope::Vehicle       ? scopeVehicle_
     : scope == Scope::Subdivision ? scopeSubdivision_
                                   : scopeAll_)
        ->setChecked(true);
}

// cxButton13 lists all time and is visible only in the All scope, the one scope in which
// listAllTime does anything.
void TF_Fiches_Suivi::showScopeControls() {
    const Scope current = scope();
    E3->setVisible(current == Scope::Subdivision);
    E4->setVisible(current == Scope::Vehicle);
    cxButton13->setVisible(current == Scope::All);
    if (current == Scope::Subdivision)
        chooseFirstWhenEmpty(E3);
    else if (current == Scope::Vehicle)
        chooseFirstWhenEmpty(E4);
}

// A scope without a choice lists the first entry of its list: the chooser says so.
void TF_Fiches_Suivi::chooseFirstWhenEmpty(kit::LookupCombo* chooser) {
    // Does nothing when the chooser already holds a value, has no list, or its list has no row.
    // Otherwise it takes the key of row 0, reading ID_SUBDIVISION for E3 and ID_VEHICULE for the
    // other chooser.
    da::Dataset* list = chooser->dataset();
    if (!chooser->isEmpty() || !list || list->isEmpty())
        return;
    chooser->setKeyValue(
        list->value(0, chooser == E3 ? QStringLiteral("ID_SUBDIVISION") : QStringLiteral("ID_VEHICULE")));
}

// Maps a month name to its first and last day. For example, "février" in 2024 gives index 1, hence
// 2024-02-01 to 2024-02-29. A name not in monthNames, such as text typed in the editable box,
// gives nullopt.
std::optional<std::pair<QDate, QDate>> TF_Fiches_Suivi::monthRange(const QString& month, int year) {
    const int index = int(monthNames().indexOf(month));
    if (index < 0)
        return std::nullopt;
    const QDate first(year, index + 1, 1);
    return std::make_pair(first, QDate(year, index + 1, first.daysInMonth()));
}

void TF_Fiches_Suivi::chooseMonth(const QString& month) {
    // The current year is used, not the year box: "mars" picked in 2025 sets 2025-03-01 to
    // 2025-03-31. An unknown name leaves the boxes as they were.
    const auto range = monthRange(month, QDate::currentDate().year());
    if (!range)
        return;
    cxDateEdit2->setDate(range->first);
    cxDateEdit3->setDate(range->second);
}

// Both bounds become today, and the listing follows the current scope.
void TF_Fiches_Suivi::listToday() {
    cxDateEdit2->setDate(QDate::currentDate());
    cxDateEdit3->setDate(QDate::currentDate());
    listRange(false);
}

// In a subdivision or vehicle scope this returns without listing. listedRange_ becomes a pair of
// null values, so the period sheet prints no dates for an all-time listing.
void TF_Fiches_Suivi::listAllTime() {
    if (scope() != Scope::All)
        return;
    kit::ErrorDisplay::run(
        [this] {
            run(kJoin + QLatin1Char(' ') + kOrder, {});
            listedRange_ = {};
        },
        this);
}

// Lists whatever the date boxes hold, which chooseMonth sets when a month is picked.
void TF_Fiches_Suivi::searchMonth() {
    listRange(false);
}

// The year always comes from the current date: January 1 to December 31.
void TF_Fiches_Suivi::searchYear() {
    const int year = QDate::currentDate().year();
    cxDateEdit2->setDate(QDate(year, 1, 1));
    cxDateEdit3->setDate(QDate(year, 12, 31));
    listRange(false);
}

// A period search ignores the scope and lists the whole fleet.
void TF_Fiches_Suivi::searchPeriod() {
    listRange(true);
}

// Lists the date boxes' range in a scope. For example, the Vehicle scope with E4 on key 7 and
// dates 2025-01-01 to 2025-01-31 runs kJoin, kRange, kVehicle and kOrder with P1, P2 and D1 = 7. A
// scope whose chooser stays empty, because its list has no row, clears the rows instead of
// querying.
void TF_Fiches_Suivi::listRange(bool wholeFleet) {
    kit::ErrorDisplay::run(
        [this, wholeFleet] {
            // A range with a missing bound covers no day.
            if (!cxDateEdit2->hasValidDate() || !cxDateEdit3->hasValidDate()) {
                listeOperation_->clearRows();
                // The raw box values are kept, so the period sheet prints what was typed even
                // though no row was listed.
                listedRange_ = {cxDateEdit2->value(), cxDateEdit3->value()};
                return;
            }
            QVariantHash params{{QStringLiteral("P1"), cxDateEdit2->date()},
                                {QStringLiteral("P2"), cxDateEdit3->date()}};
            // listedRange_ is written only after run() returns, so a listing that throws leaves
            // the previous range in place.
            const std::pair<QVariant, QVariant> range{cxDateEdit2->date(), cxDateEdit3->date()};
            const Scope current = wholeFleet ? Scope::All : scope();
            if (current == Scope::All) {
                run(kJoin + kRange + kOrder, params);
                listedRange_ = range;
                return;
            }
            kit::LookupCombo* chooser = current == Scope::Vehicle ? E4 : E3;
            chooseFirstWhenEmpty(chooser);
            if (chooser->isEmpty()) {
                listeOperation_->clearRows();
                listedRange_ = range;
                return;
            }
            params.insert(QStringLiteral("D1"), chooser->keyValue());
            run(kJoin + kRange + (current == Scope::Vehicle ? kVehicle : kSubdivision) + kOrder, params);
            listedRange_ = range;
        },
        this);
}

// clearParams runs before the new parameters are set, so a :D1 left from a scoped listing does not
// carry into an unscoped one.
void TF_Fiches_Suivi::run(const QString& sql, const QVariantHash& params) {
    // A listing of all time on a large folder takes a while: it shows its progress, and a
    // cancelled one leaves the rows listed before.
    kit::ProgressDisplay progress(this, QStringLiteral("Lecture des lignes..."));
    progress.watch(*listeOperation_);
    listeOperation_->setSql(sql);
    listeOperation_->clearParams();
    for (auto it = params.begin(); it != params.end(); ++it)
        listeOperation_->setParam(it.key(), it.value());
    listeOperation_->open();
}

// Sheet::All, and any value not named in the switch, falls through to liste_operation.fr3.
QString TF_Fiches_Suivi::templateFile(Sheet sheet) {
    switch (sheet) {
    case Sheet::BySubdivision:
        return QStringLiteral("liste_operation_subdivision.fr3");
    case Sheet::ByVehicle:
        return QStringLiteral("liste_operation_vehicule.fr3");
    case Sheet::All:
        break;
    }
    return QStringLiteral("liste_operation.fr3");
}

// Builds a begin/end script of visibility statements. For example, Month gives "begin", then the
// four lines Memo16.visible:=true; Memo100.visible:=true; Memo200.visible:=false;
// Memo400.visible:=false;, then "end.". Memo300 is shown only when the template has it, so a
// template without it gets no statement naming it.
QString TF_Fiches_Suivi::titleScript(PrintMenu menu, bool periodTitle) {
    QStringList statements;
    auto set = [&statements](const char* object, bool visible) {
        statements << QStringLiteral("%1.visible:=%2;")
                          .arg(QLatin1String(object),
                               visible ? QStringLiteral("true") : QStringLiteral("false"));
    };
    switch (menu) {
    case PrintMenu::Period:
        set("Memo16", false);
        set("Memo100", false);
        set("Memo15", false);
        set("Memo400", false);
        if (periodTitle)
            set("Memo300", true);
        break;
    case PrintMenu::Month:
        set("Memo16", true);
        set("Memo100", true);
        set("Memo200", false);
        set("Memo400", false);
        break;
    case PrintMenu::Year:
        set("Memo16", false);
        set("Memo100", false);
        set("Memo15", false);
        set("Memo200", true);
        break;
    }
    return QStringLiteral("begin\n  ") + statements.join(QStringLiteral("\n  ")) + QStringLiteral("\nend.");
}

// Each set is cleared and given one row, so row 0 is always its only row. The month sheet gets the
// boxes' raw dates and at most 15 characters of the month text. The year sheet gets at most 4
// characters of the year box.
void TF_Fiches_Suivi::fillPeriodSets(PrintMenu menu) {
    switch (menu) {
    case PrintMenu::Month:
        dataBon_->clearRows();
        dataBon_->appendRow();
        dataBon_->setValue(0, QStringLiteral("Da1"), cxDateEdit2->value());
        dataBon_->setValue(0, QStringLiteral("da2"), cxDateEdit3->value());
        dataBon_->setValue(0, QStringLiteral("mois_periode"), cxComboBox1->currentText().left(15));
        break;
    case PrintMenu::Year:
        anneeBon_->clearRows();
        anneeBon_->appendRow();
        anneeBon_->setValue(0, QStringLiteral("annee_bon1"), cxTextEdit1->text().left(4));
        break;
    case PrintMenu::Period:
        // The period the rows were listed for, as typed then (none for all time), whatever the
        // dates of the rows found and whatever the boxes hold since.
        periodeBon_->clearRows();
        periodeBon_->appendRow();
        periodeBon_->setValue(0, QStringLiteral("Du"), listedRange_.first);
        periodeBon_->setValue(0, QStringLiteral("Au"), listedRange_.second);
        break;
    }
}

// The template is looked up in etatDir without regard to case. When nothing is found, the exact
// file name joined to etatDir is loaded instead.
void TF_Fiches_Suivi::loadSheet(PrintMenu menu, Sheet sheet) {
    const SiteFolder site;
    const QString file = templateFile(sheet);
    QString path = SiteFolder::findCaseInsensitive(site.etatDir(), file);
    if (path.isEmpty())
        path = QDir(site.etatDir()).filePath(file);
    report_.load(path);
    // Read again at each print, so that a changed company identity is printed.
    entete_->close();
    fillPeriodSets(menu);
    // hasObject reads the definition just loaded, so the script suits that template.
    report_.setScript(titleScript(menu, hasObject(report_.definition(), kPeriodTitle)));
    // The same report_ is reused at each print, so its bindings are cleared before the five sets
    // are bound again, which keeps them from piling up.
    report_.bindings().clear();
    for (da::Dataset* dataset : {listeOperation_, dataBon_, anneeBon_, periodeBon_, entete_})
        report_.bind(dataset);
}

// Builds the sheet without a preview and returns whether prepare() succeeded; renderWindowSheets
// uses it before renderPage.
bool TF_Fiches_Suivi::prepareSheet(PrintMenu menu, Sheet sheet) {
    loadSheet(menu, sheet);
    return report_.prepare();
}

// Loads the sheet for the chosen menu and sheet, then previews it over this window.
void TF_Fiches_Suivi::print(PrintMenu menu, Sheet sheet) {
    kit::ErrorDisplay::run(
        [this, menu, sheet] {
            loadSheet(menu, sheet);
            report_.showPreview(this);
        },
        this);
}
