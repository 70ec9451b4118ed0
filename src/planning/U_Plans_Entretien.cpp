/*
 * A dialog for maintaining maintenance plans: a grid over the plan list, with an entry panel above
 * it that shows the selected plan and a bottom bar for deleting plans and for the plausible meter
 * use per day. Editing runs through kit::EntryController: the bar buttons forward to it, and it
 * calls back the lambdas given in the constructor (prepareNew, prepareModify, check, write,
 * afterSave, afterCancel, showState). Three members carry state between those calls: editedId_ is
 * null for a new plan and holds the plan's id while modifying, which decides between add and
 * change in write; savedId_ lets afterSave find the saved row again after the refresh; part_ holds
 * the chosen part's key, while partBox_ only shows its label. showSelected refills the panel from
 * the current grid row, except while a plan is being entered.
 */
#include "planning/U_Plans_Entretien.h"

#include "core/DeletionPassword.h"
#include "dataaccess/Dataset.h"
#include "kit/ChoiceBox.h"
#include "kit/DialogService.h"
#include "kit/EnterChain.h"
#include "kit/ErrorDisplay.h"
#include "kit/FieldBinder.h"
#include "kit/FocusLook.h"
#include "kit/Grid.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "planning/PartChooser.h"
#include "planning/PlanningLook.h"
#include "planning/PlanningSettings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStackedWidget>
#include <algorithm>

using namespace planning;

namespace {

// The validator limits typing to whole numbers from minimum up to 99,999,999, so interval boxes
// are built with 1 and margin boxes with 0.
QLineEdit* wholeNumberBox(const QString& name, int minimum, const QString& accessibleName, QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setValidator(new QIntValidator(minimum, 99'999'999, box));
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFixedWidth(90);
    box->setAccessibleName(accessibleName);
    kit::applyFocusLook(box, kit::FocusLook::Entry);
    return box;
}

// An empty or non-numeric box gives a null int QVariant rather than zero, so "no interval" stays
// apart from a value: "" gives null, " 42 " gives 42.
QVariant wholeNumber(const QLineEdit* box) {
    bool ok = false;
    const int value = box->text().trimmed().toInt(&ok);
    return ok ? QVariant(value) : QVariant(QMetaType::fromType<int>());
}

// The reverse of wholeNumber: a null value shows as an empty box.
void showNumber(QLineEdit* box, const QVariant& value) {
    box->setText(value.isNull() ? QString() : QString::number(value.toInt()));
}

// A number box followed by its unit, in one row.
QWidget* withUnit(QLineEdit* box, const QString& unit, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The box was created with the entry panel as parent; it moves into the cell so that the row
    // layout holds it.
    box->setParent(cell);
    row->addWidget(box);
    // The unit is the caption of a box without one of its own above it.
    auto* caption = new QLabel(unit, cell);
    caption->setBuddy(box);
    row->addWidget(caption);
    row->addStretch(1);
    return cell;
}

} // namespace

// The lookup datasets and the plan list exist before buildLayout, because the combos and the grid
// are bound to them there; they are opened only after the controller exists.
TF_Plans_Entretien::TF_Plans_Entretien(da::Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection),
      plans_(new da::Dataset(&connection, QStringLiteral("PLAN_ENTRETIEN"), Plans::listSql(), this)),
      subdivisions_(new da::Dataset(&connection, QStringLiteral("SUBDIVISION"),
                                    QStringLiteral("select ID_SUBDIVISION, LEB_SUBDIVISION from SUBDIVISION "
                                                   "order by LEB_SUBDIVISION"),
                                    this)),
      vehicles_(new da::Dataset(&connection, QStringLiteral("VEHICULE"),
                                QStringLiteral("select ID_VEHICULE, NOM_VEHICULE, IMATRTICULE_VEHICULE, "
                                               "TYPE_VEHICULE from VEHICULE order by NOM_VEHICULE"),
                                this)) {
    setObjectName(QStringLiteral("TF_Plans_Entretien"));
    setWindowTitle(tr("Plans d'entretien"));
    setFont(QFont(QStringLiteral("Carlito"), 11));
    // ID_PLAN is the row key, the same column the dialog reads for the edited id and uses to
    // relocate a saved plan.
    plans_->setKeyFields({QStringLiteral("ID_PLAN")});
    buildLayout();
    // The controller is created after buildLayout because its callbacks use the boxes;
    // showSelected tests entry_ for null, so it can run before this assignment.
    entry_ = new kit::EntryController(
        this, {.canModify = [this] { return plans_->currentRow() >= 0; },
               .prepareNew =
                   [this] {
                       // A null id makes write insert instead of change.
                       editedId_ = QVariant();
                       // A new plan starts for what the selected one is for: plans are
                       // mostly entered several for the same kind, subdivision or vehicle.
                       Plan fresh;
                       // The new plan takes its kind, scope, subdivision and vehicle from the
                       // boxes, which still show the selected plan; for example, after selecting a
                       // one-vehicle plan, New starts on scope Vehicle with that vehicle.
                       // vehicleKinds().first() is used only when the kind box is empty.
                       fresh.kind = kindBox_->text().isEmpty() ? vehicleKinds().first() : kindBox_->text();
                       fresh.scope = PlanScope(scopeBox_->currentIndex());
                       fresh.subdivision = subdivisionBox_->keyValue();
                       fresh.vehicle = vehicleBox_->keyValue();
                       // Margins are not carried over: they restart from the defaults.
                       fresh.marginDays = defaultMarginDays;
                       fresh.marginKilometres = defaultMarginKilometres;
                       fresh.marginHours = defaultMarginHours;
                       // The part label is empty and part_ takes Plan's default, so a new plan
                       // starts without a part.
                       showPlan(fresh, {});
                   },
               .prepareModify = [this] { editedId_ = plans_->field(QStringLiteral("ID_PLAN")); },
               .check = [this] { return check(); },
               .write = [this] { return write(); },
               .afterSave =
                   [this] {
                       // Refresh and relocation run under ErrorDisplay, so a database error is
                       // shown in a message instead of leaving the callback; showSelected runs
                       // whether or not they succeed.
                       kit::ErrorDisplay::run(
                           [this] {
                               plans_->refresh();
                               plans_->locate(QStringLiteral("ID_PLAN"), savedId_);
                           },
                           this);
                       showSelected();
                   },
               .afterCancel = [this] { showSelected(); },
               .showState = [this](auto state, auto previous) { showState(state, previous); }});
    // The subdivision and vehicle lists open before the plan list, so the lookup combos have their
    // rows by the time a plan is shown.
    kit::ErrorDisplay::run(
        [this] {
            subdivisions_->open();
            vehicles_->open();
            plans_->open();
            // The per-day limits in the bottom bar are read from the stored planning settings, one
            // for each meter unit.
            const PlanningSettings settings(connection_);
            kilometresPerDayBox_->setText(QString::number(settings.plausiblePerDay(MeterUnit::Kilometres)));
            hoursPerDayBox_->setText(QString::number(settings.plausiblePerDay(MeterUnit::Hours)));
        },
        this);
    // Fills the panel from the current row, then applies the controller's starting state to the
    // boxes and the bar.
    showSelected();
    entry_->showState();
    resize(1120, 680);
}

TF_Plans_Entretien::~TF_Plans_Entretien() = default;

// Builds, from top to bottom, the entry bar, the entry panel, the plan grid and the bottom bar.
void TF_Plans_Entretien::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The four bar buttons only forward to the entry controller.
    bar_ = planningLook::entryBar(tr("PLANS D'ENTRETIEN"), this);
    connect(bar_.add, &QPushButton::clicked, this, &TF_Plans_Entretien::newPlan);
    connect(bar_.modify, &QPushButton::clicked, this, &TF_Plans_Entretien::modifyPlan);
    connect(bar_.save, &QPushButton::clicked, this, &TF_Plans_Entretien::save);
    connect(bar_.cancel, &QPushButton::clicked, this, &TF_Plans_Entretien::cancel);
    layout->addWidget(bar_.frame);

    entryPanel_ = planningLook::colouredFrame(QStringLiteral("entryPanel"), planningLook::panel, this);
    auto* grid = new QGridLayout(entryPanel_);
    grid->setContentsMargins(14, 10, 14, 12);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);

    labelBox_ = new kit::TextBox;
    labelBox_->setObjectName(QStringLiteral("EditLibelle"));
    kit::limitToColumn(labelBox_, connection_, QStringLiteral("PLAN_ENTRETIEN"),
                       QStringLiteral("LIBELLE_PLAN"));
    scopeBox_ = new QComboBox;
    scopeBox_->setObjectName(QStringLiteral("ComboPortee"));
    // The item order must match PlanScope, because the index is cast straight to PlanScope and is
    // also used as the page of targets_.
    scopeBox_->addItems(
        {tr("Tous les véhicules d'un type"), tr("Tous les véhicules d'une annexe"), tr("Un seul véhicule")});
    kit::applyFocusLook(scopeBox_, kit::FocusLook::Lookup);
    targets_ = new QStackedWidget;
    targets_->setObjectName(QStringLiteral("StackCible"));
    kindBox_ = new kit::ChoiceBox(vehicleKinds());
    kindBox_->setObjectName(QStringLiteral("ComboType"));
    kindBox_->setAccessibleName(tr("Type de véhicule"));
    kindBox_->setMaxLength(20);
    subdivisionBox_ = new kit::LookupCombo;
    subdivisionBox_->setObjectName(QStringLiteral("LookupAnnexe"));
    subdivisionBox_->setAccessibleName(tr("Annexe"));
    subdivisionBox_->setDataset(subdivisions_, QStringLiteral("LEB_SUBDIVISION"),
                                QStringLiteral("ID_SUBDIVISION"));
    vehicleBox_ = new kit::LookupCombo;
    vehicleBox_->setObjectName(QStringLiteral("LookupVehicule"));
    vehicleBox_->setAccessibleName(tr("Véhicule"));
    vehicleBox_->setDataset(vehicles_, QStringLiteral("NOM_VEHICULE"), QStringLiteral("ID_VEHICULE"));
    // The vehicle drop-down lists name, registration and type, so vehicles with the same name can
    // be told apart.
    vehicleBox_->setColumns({{QStringLiteral("NOM_VEHICULE"), tr("Véhicule / Machine"), 220},
                             {QStringLiteral("IMATRTICULE_VEHICULE"), tr("Immatricule / N° Serie"), 160},
                             {QStringLiteral("TYPE_VEHICULE"), tr("Type"), 100}});
    // Pages are added in the scope combo's order: kind, subdivision, vehicle.
    targets_->addWidget(kindBox_);
    targets_->addWidget(subdivisionBox_);
    targets_->addWidget(vehicleBox_);
    // A change of scope shows the matching target page.
    connect(scopeBox_, &QComboBox::currentIndexChanged, this, &TF_Plans_Entretien::followScope);

    // Intervals must be at least 1; the margins that follow may be 0.
    kilometresBox_ = wholeNumberBox(QStringLiteral("EditKm"), 1, tr("Intervalle en kilomètres"), entryPanel_);
    hoursBox_ = wholeNumberBox(QStringLiteral("EditHeures"), 1, tr("Intervalle en heures"), entryPanel_);
    daysBox_ = wholeNumberBox(QStringLiteral("EditJours"), 1, tr("Intervalle en jours"), entryPanel_);
    marginKilometresBox_ =
        wholeNumberBox(QStringLiteral("EditMargeKm"), 0, tr("Bientôt : kilomètres avant"), entryPanel_);
    marginHoursBox_ =
        wholeNumberBox(QStringLiteral("EditMargeHeures"), 0, tr("Bientôt : heures avant"), entryPanel_);
    marginDaysBox_ =
        wholeNumberBox(QStringLiteral("EditMargeJours"), 0, tr("Bientôt : jours avant"), entryPanel_);

    // The part box is read-only: the part is set only through the "…" chooser and emptied with
    // "×", because part_ holds the key and the box only its label.
    partBox_ = new QLineEdit;
    partBox_->setObjectName(QStringLiteral("EditPiece"));
    partBox_->setReadOnly(true);
    partBox_->setPlaceholderText(tr("aucune : fait seulement à la main"));
    partButton_ = planningLook::barButton(QStringLiteral("cxButtonPiece"), QStringLiteral("…"), entryPanel_);
    partButton_->setToolTip(tr("Choisir la pièce ou l'opération"));
    partButton_->setAccessibleName(tr("Choisir la pièce ou l'opération"));
    partButton_->setFixedWidth(34);
    clearPartButton_ =
        planningLook::barButton(QStringLiteral("cxButtonSansPiece"), QStringLiteral("×"), entryPanel_);
    clearPartButton_->setToolTip(tr("Aucune pièce"));
    clearPartButton_->setAccessibleName(tr("Aucune pièce"));
    clearPartButton_->setFixedWidth(34);
    connect(partButton_, &QPushButton::clicked, this, &TF_Plans_Entretien::choosePart);
    // Key and label are cleared together, so the panel never shows a part other than the one write
    // would store.
    connect(clearPartButton_, &QPushButton::clicked, this, [this] {
        part_ = QVariant();
        partBox_->clear();
    });
    noteBox_ = new kit::TextBox;
    noteBox_->setObjectName(QStringLiteral("EditObservation"));
    kit::limitToColumn(noteBox_, connection_, QStringLiteral("PLAN_ENTRETIEN"),
                       QStringLiteral("OBSERVATION_PLAN"));

    auto* label = new QLabel(tr("Entretien"), entryPanel_);
    label->setBuddy(labelBox_);
    auto* scopeLabel = new QLabel(tr("S'applique à"), entryPanel_);
    scopeLabel->setBuddy(scopeBox_);
    grid->addWidget(label, 0, 0);
    grid->addWidget(labelBox_, 1, 0);
    grid->addWidget(scopeLabel, 0, 1);
    grid->addWidget(scopeBox_, 1, 1);
    // The target caption's buddy is whichever page is shown; followScope moves it when the page
    // changes.
    targetLabel_ = new QLabel(tr("Type, annexe ou véhicule"), entryPanel_);
    targetLabel_->setBuddy(targets_->currentWidget());
    grid->addWidget(targetLabel_, 0, 2);
    grid->addWidget(targets_, 1, 2);

    auto* every = new QLabel(tr("Tous les (le premier atteint)"), entryPanel_);
    every->setBuddy(kilometresBox_);
    auto* intervals = new QHBoxLayout;
    // withUnit moves each box into its own cell with the unit caption beside it.
    intervals->addWidget(withUnit(kilometresBox_, tr("km"), entryPanel_));
    intervals->addWidget(withUnit(hoursBox_, tr("heures"), entryPanel_));
    intervals->addWidget(withUnit(daysBox_, tr("jours"), entryPanel_));
    grid->addWidget(every, 2, 0, 1, 2);
    grid->addLayout(intervals, 3, 0, 1, 2);
    auto* soon = new QLabel(tr("« Bientôt » à moins de"), entryPanel_);
    soon->setBuddy(marginKilometresBox_);
    auto* margins = new QHBoxLayout;
    margins->addWidget(withUnit(marginKilometresBox_, tr("km"), entryPanel_));
    margins->addWidget(withUnit(marginHoursBox_, tr("heures"), entryPanel_));
    margins->addWidget(withUnit(marginDaysBox_, tr("jours"), entryPanel_));
    grid->addWidget(soon, 2, 2);
    grid->addLayout(margins, 3, 2);

    auto* partLabel = new QLabel(tr("Pièce ou opération qui le marque fait sur un bon"), entryPanel_);
    partLabel->setBuddy(partBox_);
    auto* partRow = new QHBoxLayout;
    partRow->setSpacing(4);
    partRow->addWidget(partBox_, 1);
    partRow->addWidget(partButton_);
    partRow->addWidget(clearPartButton_);
    grid->addWidget(partLabel, 4, 0, 1, 2);
    grid->addLayout(partRow, 5, 0, 1, 2);
    auto* noteLabel = new QLabel(tr("Observation"), entryPanel_);
    noteLabel->setBuddy(noteBox_);
    grid->addWidget(noteLabel, 4, 2);
    grid->addWidget(noteBox_, 5, 2);
    // The three panel columns share the width equally.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    layout->addWidget(entryPanel_);

    // Enter moves through these boxes in this order, and Enter in the last one saves; the combos
    // and the part buttons are left out of the chain.
    auto* chain = new kit::EnterChain({labelBox_, kilometresBox_, hoursBox_, daysBox_, marginKilometresBox_,
                                       marginHoursBox_, marginDaysBox_, noteBox_},
                                      this);
    chain->setFinalAction([this] { save(); });

    grid_ = new kit::Grid(this);
    grid_->setObjectName(QStringLiteral("cxGrid1"));
    grid_->setDataset(plans_);
    // The observation column exists but is hidden at first.
    grid_->setColumns({
        {.field = QStringLiteral("LIBELLE_PLAN"), .caption = tr("Entretien"), .width = 200},
        {.field = QStringLiteral("PORTEE"), .caption = tr("Portée"), .width = 80},
        {.field = QStringLiteral("APPLIQUE_A"), .caption = tr("S'applique à"), .width = 220},
        {.field = QStringLiteral("INTERVALLE_KM"), .caption = tr("Km"), .width = 80, .format = "#,##0"},
        {.field = QStringLiteral("INTERVALLE_HEURES"),
         .caption = tr("Heures"),
         .width = 70,
         .format = "#,##0"},
        {.field = QStringLiteral("INTERVALLE_JOURS"), .caption = tr("Jours"), .width = 60, .format = "#,##0"},
        {.field = QStringLiteral("LIBELLE_PIECES"), .caption = tr("Pièce ou opération"), .width = 220},
        {.field = QStringLiteral("OBSERVATION_PLAN"),
         .caption = tr("Observation"),
         .width = 160,
         .visible = false},
    });
    grid_->setAutoWidth(true);
    grid_->setFilterRowVisible(true);
    grid_->setFilterPrompt(tr("Recherche ici ..."));
    // The footer counts the plans shown under the label column.
    grid_->setSummaries({{QStringLiteral("LIBELLE_PLAN"), kit::GridSummary::Count, {}}});
    // Every move in the grid refills the panel; showSelected ignores it while a plan is being
    // entered.
    connect(plans_, &da::Dataset::currentRowChanged, this, &TF_Plans_Entretien::showSelected);
    auto* holder = new QWidget(this);
    auto* gridMargins = new QVBoxLayout(holder);
    gridMargins->setContentsMargins(6, 6, 6, 6);
    gridMargins->addWidget(grid_);
    layout->addWidget(holder, 1);

    QHBoxLayout* bottomRow = nullptr;
    // commandBar hands back its row layout through bottomRow, which the widgets below are added
    // to.
    QFrame* bottom = planningLook::commandBar(QStringLiteral("bottomBar"), QString(), this, &bottomRow);
    deleteButton_ =
        planningLook::barButton(QStringLiteral("cxButtonSupprimer"), tr("Supprimer le plan"), bottom);
    connect(deleteButton_, &QPushButton::clicked, this, &TF_Plans_Entretien::deletePlan);
    bottomRow->addWidget(deleteButton_);
    bottomRow->addStretch(1);
    auto* perDay = new QLabel(tr("Relevé à confirmer au-delà de"), bottom);
    kilometresPerDayBox_ =
        wholeNumberBox(QStringLiteral("EditUsageKm"), 1, tr("Kilomètres par jour plausibles"), bottom);
    hoursPerDayBox_ =
        wholeNumberBox(QStringLiteral("EditUsageHeures"), 1, tr("Heures par jour plausibles"), bottom);
    // The hours-per-day box gets its own range, 1 to 24, in place of the general one; saveSettings
    // checks the same bounds again.
    hoursPerDayBox_->setValidator(new QIntValidator(1, 24, hoursPerDayBox_));
    perDay->setBuddy(kilometresPerDayBox_);
    bottomRow->addWidget(perDay);
    bottomRow->addWidget(kilometresPerDayBox_);
    bottomRow->addWidget(new QLabel(tr("km ou"), bottom));
    bottomRow->addWidget(hoursPerDayBox_);
    auto* hoursCaption = new QLabel(tr("heures par jour"), bottom);
    hoursCaption->setBuddy(hoursPerDayBox_);
    bottomRow->addWidget(hoursCaption);
    QPushButton* settings =
        planningLook::barButton(QStringLiteral("cxButtonReglages"), tr("Enregistrer"), bottom);
    connect(settings, &QPushButton::clicked, this, &TF_Plans_Entretien::saveSettings);
    bottomRow->addWidget(settings);
    layout->addWidget(bottom);
}

// The stack page follows the scope index one for one.
void TF_Plans_Entretien::followScope() {
    targets_->setCurrentIndex(scopeBox_->currentIndex());
    // targetLabel_ is created after the scope signal is connected, hence the null test.
    if (targetLabel_)
        targetLabel_->setBuddy(targets_->currentWidget());
}

// Reads the panel into a Plan; the id comes from editedId_, so it is null for a new plan.
Plan TF_Plans_Entretien::enteredPlan() const {
    Plan plan;
    plan.id = editedId_;
    plan.label = labelBox_->text();
    // currentIndex is -1 when the combo has nothing selected; max turns that into the first scope.
    plan.scope = PlanScope(std::max(0, scopeBox_->currentIndex()));
    plan.kind = kindBox_->text();
    plan.subdivision = subdivisionBox_->keyValue();
    plan.vehicle = vehicleBox_->keyValue();
    // Empty number boxes become null values here, which check reads as "not given".
    plan.kilometres = wholeNumber(kilometresBox_);
    plan.hours = wholeNumber(hoursBox_);
    plan.days = wholeNumber(daysBox_);
    plan.marginKilometres = wholeNumber(marginKilometresBox_);
    plan.marginHours = wholeNumber(marginHoursBox_);
    plan.marginDays = wholeNumber(marginDaysBox_);
    plan.part = part_;
    plan.note = noteBox_->text();
    return plan;
}

// Fills every box from a plan; partLabel is shown as given, since Plan carries only the part's
// key.
void TF_Plans_Entretien::showPlan(const Plan& plan, const QString& partLabel) {
    labelBox_->setText(plan.label);
    scopeBox_->setCurrentIndex(int(plan.scope));
    // Called directly because setCurrentIndex emits nothing when the index is unchanged, and the
    // page and caption must still match.
    followScope();
    // The kind text is kept when the plan is not for a kind, so prepareNew can still start from
    // it; the other two targets are cleared when unused.
    kindBox_->setText(plan.scope == PlanScope::Kind ? plan.kind : kindBox_->text());
    if (plan.scope == PlanScope::Subdivision)
        subdivisionBox_->setKeyValue(plan.subdivision);
    else
        subdivisionBox_->clear();
    if (plan.scope == PlanScope::Vehicle)
        vehicleBox_->setKeyValue(plan.vehicle);
    else
        vehicleBox_->clear();
    showNumber(kilometresBox_, plan.kilometres);
    showNumber(hoursBox_, plan.hours);
    showNumber(daysBox_, plan.days);
    showNumber(marginKilometresBox_, plan.marginKilometres);
    showNumber(marginHoursBox_, plan.marginHours);
    showNumber(marginDaysBox_, plan.marginDays);
    part_ = plan.part;
    partBox_->setText(partLabel);
    noteBox_->setText(plan.note);
}

void TF_Plans_Entretien::showSelected() {
    // While entering, row changes must not overwrite what is being typed.
    if (entry_ && entry_->isEntering())
        return;
    // With no current row (an empty or filtered-out list), the panel shows an empty plan.
    if (plans_->currentRow() < 0) {
        showPlan(Plan{}, {});
        return;
    }
    // Every column of the row goes into a hash for Plan::fromRow, and the part's label is taken
    // from the LIBELLE_PIECES column.
    QVariantHash row;
    for (const QString& field : plans_->fieldNames())
        row.insert(field, plans_->field(field));
    showPlan(Plan::fromRow(row), plans_->text(QStringLiteral("LIBELLE_PIECES")));
}

void TF_Plans_Entretien::showState(kit::EntryController::State state, kit::EntryController::State previous) {
    using State = kit::EntryController::State;
    // During Saving the boxes keep the enabling they had.
    if (state == State::Saving)
        return;
    // The entry boxes are enabled only in New or Modify; the grid is locked and deletion turned
    // off at those times, so the current row cannot change under the edit.
    const bool entering = state == State::New || state == State::Modify;
    for (QWidget* box : std::initializer_list<QWidget*>{
             labelBox_, scopeBox_, targets_, kilometresBox_, hoursBox_, daysBox_, marginKilometresBox_,
             marginHoursBox_, marginDaysBox_, partButton_, clearPartButton_, noteBox_})
        box->setEnabled(entering);
    grid_->setLocked(entering);
    bar_.showEntering(entering);
    deleteButton_->setEnabled(!entering);
    // Focus goes to the label only on entering from Browsing; other moves into New or Modify leave
    // it where it is.
    if (entering && previous == State::Browsing)
        labelBox_->setFocus(Qt::OtherFocusReason);
}

// The four bar actions forward to the controller, which calls the callbacks given in the
// constructor.
void TF_Plans_Entretien::newPlan() {
    entry_->newRecord();
}

void TF_Plans_Entretien::modifyPlan() {
    entry_->modify();
}

bool TF_Plans_Entretien::save() {
    return entry_->save();
}

void TF_Plans_Entretien::cancel() {
    entry_->cancel();
}

// Plan::problem returns an empty text when the plan is valid, otherwise the message shown to the
// user.
bool TF_Plans_Entretien::check() {
    const Plan plan = enteredPlan();
    const QString problem = plan.problem();
    if (problem.isEmpty())
        return true;
    // Focus goes to the box most likely at fault: the label if it is blank, else the kilometres
    // box if all three intervals are empty, else the target page for the scope. Example: label
    // "Vidange", 10000 km, no vehicle chosen: focus lands on the vehicle lookup.
    QWidget* box = labelBox_;
    if (!plan.label.trimmed().isEmpty())
        box = plan.kilometres.isNull() && plan.hours.isNull() && plan.days.isNull()
                  ? kilometresBox_
                  : targets_->currentWidget();
    box->setFocus(Qt::OtherFocusReason);
    kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(), problem);
    return false;
}

// A null editedId_ means a new plan: add returns its id, kept in savedId_ so afterSave can find
// it; otherwise the plan is changed and keeps its id. Returns true whenever add or change returns.
bool TF_Plans_Entretien::write() {
    const Plan plan = enteredPlan();
    const Plans plans(connection_);
    if (editedId_.isNull()) {
        savedId_ = plans.add(plan);
    } else {
        plans.change(plan);
        savedId_ = editedId_;
    }
    return true;
}

void TF_Plans_Entretien::deletePlan() {
    // Does nothing while a plan is being entered or when no row is selected.
    if (entry_->isEntering() || plans_->currentRow() < 0)
        return;
    // The id is read before the password dialog, so deletion acts on the row that was selected
    // when asked.
    const QVariant id = plans_->field(QStringLiteral("ID_PLAN"));
    if (!askDeletionPassword(this, tr("SUPPRIMER UN PLAN D'ENTRETIEN")))
        return;
    int byHand = 0;
    // Counts the maintenance records marked done by hand for the plan; if the query fails, the
    // error is shown and nothing is deleted.
    if (!kit::ErrorDisplay::run(
            [&] {
                byHand = connection_
                             .scalar(QStringLiteral(
                                         "select count(*) from ENTRETIEN_EFFECTUE where ID_PLAN = :ID_PLAN"),
                                     {{QStringLiteral("ID_PLAN"), id}})
                             .toInt();
            },
            this))
        return;
    QString question =
        tr("Voulez vous supprimer le plan « %1 » (%2 : %3) ?")
            .arg(plans_->text(QStringLiteral("LIBELLE_PLAN")), plans_->text(QStringLiteral("PORTEE")),
                 plans_->text(QStringLiteral("APPLIQUE_A")));
    // The count is put in front of the question. Example: 3 gives "Ce plan a 3 entretiens marqués
    // faits à la main, …", a blank line, then the question.
    if (byHand > 0)
        question =
            (byHand == 1
                 ? tr("Ce plan a 1 entretien marqué fait à la main, qui sera supprimé avec lui.")
                 : tr("Ce plan a %1 entretiens marqués faits à la main, qui seront supprimés avec lui.")
                       .arg(byHand)) +
            QStringLiteral("\n\n") + question;
    // No is the default button, so a stray Enter does not delete.
    if (kit::dialogs().message(this, kit::DialogService::Icon::Question, tr("Confirmation"), question,
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // Removal and refresh share one error display; the panel is refilled afterwards from whatever
    // row is now current.
    kit::ErrorDisplay::run(
        [&] {
            Plans(connection_).remove(id);
            plans_->refresh();
        },
        this);
    showSelected();
}

void TF_Plans_Entretien::choosePart() {
    TF_Choix_Piece_Plan chooser(connection_, this);
    // Cancelling, or a chooser that returns no part, leaves the current part as it was; only "×"
    // removes it.
    if (chooser.exec() != QDialog::Accepted || chooser.chosenPart().isNull())
        return;
    part_ = chooser.chosenPart();
    partBox_->setText(chooser.chosenLabel());
}

void TF_Plans_Entretien::saveSettings() {
    // Both limits are checked before anything is stored: kilometres above zero, hours from 1 to
    // 24.
    const QVariant kilometres = wholeNumber(kilometresPerDayBox_);
    const QVariant hours = wholeNumber(hoursPerDayBox_);
    if (kilometres.isNull() || hours.isNull() || kilometres.toInt() <= 0 || hours.toInt() <= 0 ||
        hours.toInt() > 24) {
        (kilometres.isNull() || kilometres.toInt() <= 0 ? kilometresPerDayBox_ : hoursPerDayBox_)
            ->setFocus(Qt::OtherFocusReason);
        kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(),
                               tr("Donnez un nombre de kilomètres par jour plus grand que zéro et un nombre "
                                  "d'heures par jour de 1 à 24."));
        return;
    }
    // Both values are written under one error display, and the confirmation appears only if that
    // run reports success.
    if (kit::ErrorDisplay::run(
            [&] {
                const PlanningSettings settings(connection_);
                settings.setPlausiblePerDay(MeterUnit::Kilometres, kilometres.toInt());
                settings.setPlausiblePerDay(MeterUnit::Hours, hours.toInt());
            },
            this))
        kit::dialogs().message(this, kit::DialogService::Icon::Information, windowTitle(),
                               tr("Les réglages sont enregistrés."));
}

void TF_Plans_Entretien::keyPressEvent(QKeyEvent* event) {
    // Escape would close the window over what is being typed: only "Fermer" and the close box do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Keys other than Escape get the dialog's usual handling.
    QDialog::keyPressEvent(event);
}
