/*
 * Screen of the maintenances due on each vehicle for each plan, computed on each refresh as of the
 * day the screen was built. refresh fills rows_ from DueList and the summary counts, then
 * applyFilters narrows rows_ by annex, kind and status into the grid's dataset, keeping the
 * selected vehicle and plan. followSelection enables the action buttons from the selection, the
 * user's right to modify orders and the order screens the program registered; each action that may
 * change data refreshes afterwards. Printing copies the rows the grid shows into a second dataset,
 * with a heading of the date and filters, for a report template.
 */
#include "planning/U_Entretiens_A_Prevoir.h"

#include "core/CompanyIdentity.h"
#include "core/SiteFolder.h"
#include "core/UserOptionStore.h"
#include "dataaccess/ColumnStore.h"
#include "dataaccess/Dataset.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/GridModel.h"
#include "planning/PlanningLook.h"
#include "planning/PlanningSettings.h"
#include "planning/Plans.h"
#include "planning/Session.h"
#include "planning/StatusCell.h"
#include "planning/U_Entretien_Fait.h"
#include "planning/U_Plans_Entretien.h"
#include "planning/U_Releves_Compteur.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTableView>

using namespace planning;

namespace planning {

namespace {
// One registry for the whole process; a callback left empty disables the button that needs it.
OrderScreens& screens() {
    static OrderScreens current;
    return current;
}
} // namespace

// Replaces every callback at once.
void setOrderScreens(OrderScreens screens) {
    planning::screens() = std::move(screens);
}

const OrderScreens& orderScreens() {
    return screens();
}

} // namespace planning

namespace {

const QColor titleColour{17, 78, 158};
// The same yellow as the title text's stylesheet colour.
const QColor filterColour{255, 228, 81};

// The status filter's entries, in the order of the drop-down.
enum StatusFilter { AllStatuses, OnlyOverdue, OnlySoon, OnlyUpToDate, OverdueOrSoon };

// filter is the status drop-down's index, read as a StatusFilter; AllStatuses and any other index
// let every row through, and OverdueOrSoon keeps every status but UpToDate.
bool statusMatches(int filter, DueStatus status) {
    switch (filter) {
    case OnlyOverdue:
        return status == DueStatus::Overdue;
    case OnlySoon:
        return status == DueStatus::Soon;
    case OnlyUpToDate:
        return status == DueStatus::UpToDate;
    case OverdueOrSoon:
        return status != DueStatus::UpToDate;
    default:
        return true;
    }
}

QPushButton* titleButton(const QString& name, const QString& caption, QWidget* parent) {
    QPushButton* button = planningLook::barButton(name, caption, parent);
    button->setMinimumWidth(100);
    return button;
}

} // namespace

// today_ is fixed here, so a screen left open keeps counting from the day it was built. list_
// feeds the grid, printed_ has the same fields for the report, and heading_ holds the report's
// date and filter line.
TF_Entretiens_A_Prevoir::TF_Entretiens_A_Prevoir(da::Connection& connection, QWidget* parent)
    : QWidget(parent), connection_(connection), today_(QDate::currentDate()),
      list_(new da::Dataset(QStringLiteral("ENTRETIENS"), dueFields(), this)),
      printed_(new da::Dataset(QStringLiteral("ENTRETIENS1"), dueFields(), this)),
      heading_(new da::Dataset(QStringLiteral("LISTE1"),
                               {QStringLiteral("DATE_LISTE"), QStringLiteral("FILTRE")}, this)),
      company_(companyIdentity(connection, QStringLiteral("entete1"), this)),
      subdivisions_(new da::Dataset(&connection, QStringLiteral("SUBDIVISION"),
                                    QStringLiteral("select ID_SUBDIVISION, LEB_SUBDIVISION from SUBDIVISION "
                                                   "order by LEB_SUBDIVISION"),
                                    this)) {
    setObjectName(QStringLiteral("TF_Entretiens_A_Prevoir"));
    setWindowTitle(tr("Entretiens à prévoir"));
    setFont(QFont(QStringLiteral("Carlito"), 11));
    // Vehicle and plan together identify a due row.
    list_->setKeyFields({QStringLiteral("ID_VEHICULE"), QStringLiteral("ID_PLAN")});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());
    layout->addWidget(buildFilterBar());

    grid_ = new kit::Grid(this);
    grid_->setObjectName(QStringLiteral("cxGrid1"));
    grid_->setDataset(list_);
    // ETAT must stay the first column: the StatusCell below is set on column 0.
    grid_->setColumns({
        {.field = QStringLiteral("ETAT"), .caption = tr("Etat"), .width = 80},
        {.field = QStringLiteral("LEB_SUBDIVISION"), .caption = tr("Annexe"), .width = 120},
        {.field = QStringLiteral("NOM_VEHICULE"), .caption = tr("Véhicule"), .width = 150},
        {.field = QStringLiteral("IMATRTICULE_VEHICULE"),
         .caption = tr("Immatricule / N° Serie"),
         .width = 105},
        {.field = QStringLiteral("TYPE_VEHICULE"), .caption = tr("Type"), .width = 90, .visible = false},
        {.field = QStringLiteral("LIBELLE_PLAN"), .caption = tr("Entretien"), .width = 140},
        {.field = QStringLiteral("DATE_DERNIER"), .caption = tr("Fait le"), .width = 96},
        {.field = QStringLiteral("COMPTEUR_DERNIER"), .caption = tr("à"), .width = 72, .format = "#,##0"},
        {.field = QStringLiteral("BON_DERNIER"), .caption = tr("N° Bon"), .width = 84},
        {.field = QStringLiteral("DATE_PROCHAIN"), .caption = tr("Prochain le"), .width = 96},
        {.field = QStringLiteral("COMPTEUR_PROCHAIN"), .caption = tr("ou à"), .width = 72, .format = "#,##0"},
        {.field = QStringLiteral("RESTE_JOURS"),
         .caption = tr("Reste (jours)"),
         .width = 92,
         .format = "#,##0"},
        {.field = QStringLiteral("RESTE_COMPTEUR"),
         .caption = tr("Reste (km / h)"),
         .width = 96,
         .format = "#,##0"},
        {.field = QStringLiteral("UNITE"), .caption = tr("Unité"), .width = 45},
        {.field = QStringLiteral("DATE_PREVUE"), .caption = tr("Prévu le"), .width = 96},
        {.field = QStringLiteral("COMPTEUR_ACTUEL"),
         .caption = tr("Compteur"),
         .width = 80,
         .visible = false,
         .format = "#,##0"},
        {.field = QStringLiteral("LIBELLE_PIECES"),
         .caption = tr("Pièce ou opération"),
         .width = 150,
         .visible = false},
        {.field = QStringLiteral("REMARQUE"), .caption = tr("Remarque"), .width = 140},
    });
    // The status column, first, in the colour of its status.
    grid_->view()->setItemDelegateForColumn(0, new StatusCell(grid_));
    grid_->setAutoWidth(true);
    grid_->setFilterMode(kit::Grid::FilterMode::PerColumn);
    grid_->setFilterRowVisible(true);
    grid_->setFilterPrompt(tr("Recherche ici..."));
    grid_->setSummaries({{QStringLiteral("ETAT"), kit::GridSummary::Count, {}}});
    grid_->setExportCaption(tr("Entretiens à prévoir"));
    // Every move of the current row resets the action buttons; activating a row opens its last
    // order, under the same conditions as the button.
    connect(list_, &da::Dataset::currentRowChanged, this, &TF_Entretiens_A_Prevoir::followSelection);
    connect(grid_, &kit::Grid::rowActivated, this, &TF_Entretiens_A_Prevoir::openLastOrder);
    auto* holder = new QWidget(this);
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(6, 6, 6, 6);
    margins->addWidget(grid_);
    layout->addWidget(holder, 1);
    layout->addWidget(buildActionBar());
    // Buttons are set before any data is loaded; the first load waits for showEvent.
    followSelection();
}

TF_Entretiens_A_Prevoir::~TF_Entretiens_A_Prevoir() = default;

QWidget* TF_Entretiens_A_Prevoir::buildTitleBar() {
    auto* bar = planningLook::colouredFrame(QStringLiteral("TitleBar"), titleColour, this);
    bar->setFixedHeight(52);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 12, 6);
    // A null slot marks Retour, which closes the screen instead.
    const struct {
        const char* name;
        QString caption;
        void (TF_Entretiens_A_Prevoir::*slot)();
    } buttons[] = {
        {"cxButtonRetour", tr("Retour"), nullptr},
        {"cxButtonActualiser", tr("Actualiser"), &TF_Entretiens_A_Prevoir::refresh},
        {"cxButtonImprimer", tr("Imprimer"), &TF_Entretiens_A_Prevoir::print},
        {"cxButtonExporter", tr("Exporter vers Excel"), &TF_Entretiens_A_Prevoir::exportList},
        {"cxButtonPlans", tr("Plans d'entretien"), &TF_Entretiens_A_Prevoir::openPlans},
    };
    for (const auto& entry : buttons) {
        QPushButton* button = titleButton(QLatin1String(entry.name), entry.caption, bar);
        if (entry.slot)
            connect(button, &QPushButton::clicked, this, entry.slot);
        else
            connect(button, &QPushButton::clicked, this, &QWidget::close);
        row->addWidget(button);
    }
    row->addStretch();
    auto* title = new QLabel(tr("ENTRETIENS A PREVOIR"), bar);
    title->setObjectName(QStringLiteral("Title"));
    title->setStyleSheet(QStringLiteral("color: #FFE451; font-size: 22px; font-weight: bold;"));
    row->addWidget(title);
    return bar;
}

QWidget* TF_Entretiens_A_Prevoir::buildFilterBar() {
    auto* bar = planningLook::colouredFrame(QStringLiteral("FilterBar"), filterColour, this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    const auto labelled = [&](const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, bar);
        label->setBuddy(box);
        row->addWidget(label);
        row->addWidget(box);
    };
    // Each drop-down keeps what it filters on as its items' data; its first item filters nothing.
    auto* subdivision = new QComboBox(bar);
    subdivisionBox_ = subdivision;
    subdivision->setObjectName(QStringLiteral("ComboAnnexe"));
    subdivision->setMinimumWidth(220);
    // The first item has no data, so currentData is invalid and applyFilters skips the annex test.
    subdivision->addItem(tr("Toutes les annexes"));
    // Should the subdivisions fail to load, only the first item remains.
    kit::ErrorDisplay::run(
        [&] {
            subdivisions_->open();
            for (int i = 0; i < subdivisions_->count(); ++i)
                subdivision->addItem(subdivisions_->value(i, QStringLiteral("LEB_SUBDIVISION")).toString(),
                                     subdivisions_->value(i, QStringLiteral("ID_SUBDIVISION")));
        },
        this);
    labelled(tr("Annexe"), subdivision);
    kindBox_ = new QComboBox(bar);
    kindBox_->setObjectName(QStringLiteral("ComboType"));
    kindBox_->addItem(tr("Tous les types"));
    // Each kind's data is its own text, compared trimmed and without regard to case in
    // applyFilters.
    for (const QString& kind : vehicleKinds())
        kindBox_->addItem(kind, kind);
    labelled(tr("Type"), kindBox_);
    statusBox_ = new QComboBox(bar);
    statusBox_->setObjectName(QStringLiteral("ComboEtat"));
    // The order of these items must match StatusFilter, since applyFilters reads the index, not
    // the data.
    statusBox_->addItems({tr("Tous les états"), statusText(DueStatus::Overdue), statusText(DueStatus::Soon),
                          statusText(DueStatus::UpToDate), tr("en retard ou bientôt")});
    labelled(tr("Etat"), statusBox_);
    // Changing a filter only re-filters rows_; the database is read again only by refresh.
    for (QComboBox* box : {subdivision, kindBox_, statusBox_})
        connect(box, &QComboBox::currentIndexChanged, this, &TF_Entretiens_A_Prevoir::applyFilters);
    row->addSpacing(16);
    summary_ = new QLabel(bar);
    summary_->setObjectName(QStringLiteral("LabelResume"));
    summary_->setFont(QFont(QStringLiteral("Carlito"), 11, QFont::Bold));
    row->addWidget(summary_);
    row->addStretch(1);
    noticeBox_ = new QCheckBox(tr("Avis au démarrage"), bar);
    noticeBox_->setObjectName(QStringLiteral("CheckAvis"));
    noticeBox_->setToolTip(tr("Dire à l'ouverture du programme combien d'entretiens sont en retard ou à "
                              "prévoir sous 30 jours"));
    // The box is set before toggled is connected, so loading the user's setting does not write it
    // back.
    kit::ErrorDisplay::run(
        [this] { noticeBox_->setChecked(PlanningSettings(connection_).noticeShown(sessionUser().key)); },
        this);
    // Each toggle stores the setting under the session user's key at once.
    connect(noticeBox_, &QCheckBox::toggled, this, [this](bool shown) {
        kit::ErrorDisplay::run(
            [&] { PlanningSettings(connection_).setNoticeShown(sessionUser().key, shown); }, this);
    });
    row->addWidget(noticeBox_);
    return bar;
}

QWidget* TF_Entretiens_A_Prevoir::buildActionBar() {
    QHBoxLayout* row = nullptr;
    QFrame* bar = planningLook::commandBar(QStringLiteral("ActionBar"), QString(), this, &row);
    lastOrderButton_ = planningLook::barButton(QStringLiteral("cxButtonDernierBon"), tr("Dernier bon"), bar);
    lastOrderButton_->setToolTip(tr("Ouvrir le dernier bon de réparation du véhicule"));
    newOrderButton_ = planningLook::barButton(QStringLiteral("cxButtonNouveauBon"), tr("Nouveau bon"), bar);
    newOrderButton_->setToolTip(
        tr("Un nouveau bon pour ce véhicule, avec la pièce ou l'opération de l'entretien"));
    markDoneButton_ = planningLook::barButton(QStringLiteral("cxButtonMarquerFait"), tr("Marquer fait"), bar);
    markDoneButton_->setToolTip(
        tr("L'entretien a été fait sans bon de ce dossier : sa date et son compteur"));
    readingsButton_ =
        planningLook::barButton(QStringLiteral("cxButtonReleves"), tr("Relevés du compteur"), bar);
    connect(lastOrderButton_, &QPushButton::clicked, this, &TF_Entretiens_A_Prevoir::openLastOrder);
    connect(newOrderButton_, &QPushButton::clicked, this, &TF_Entretiens_A_Prevoir::newOrder);
    connect(markDoneButton_, &QPushButton::clicked, this, &TF_Entretiens_A_Prevoir::markDone);
    connect(readingsButton_, &QPushButton::clicked, this, &TF_Entretiens_A_Prevoir::openReadings);
    for (QPushButton* button : {lastOrderButton_, newOrderButton_, markDoneButton_, readingsButton_})
        row->addWidget(button);
    row->addStretch(1);
    return bar;
}

// Loads once, on the first show; refresh also sets started_, so an earlier refresh prevents a
// second load here.
void TF_Entretiens_A_Prevoir::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    refresh();
}

// On a failed computation the previous rows and summary stay. The counts cover all of rows_,
// before the filters: with 3 overdue, 2 soon and 10 up to date the bar reads 3, 2 and 10 even
// while only overdue rows are shown.
void TF_Entretiens_A_Prevoir::refresh() {
    started_ = true;
    if (!kit::ErrorDisplay::run([this] { rows_ = DueList(connection_).compute(today_); }, this))
        return;
    int overdue = 0;
    int soon = 0;
    int upToDate = 0;
    for (const DueRow& row : std::as_const(rows_)) {
        overdue += row.status == DueStatus::Overdue ? 1 : 0;
        soon += row.status == DueStatus::Soon ? 1 : 0;
        upToDate += row.status == DueStatus::UpToDate ? 1 : 0;
    }
    summary_->setText(tr("%1 en retard · %2 bientôt · %3 à jour").arg(overdue).arg(soon).arg(upToDate));
    applyFilters();
}

// Rebuilds the grid's dataset from rows_ each time, so the filters combine: a row must pass annex,
// kind and status.
void TF_Entretiens_A_Prevoir::applyFilters() {
    const QVariant subdivisionKey = subdivisionBox_->currentData();
    const QString kind = kindBox_->currentData().toString();
    const int status = statusBox_->currentIndex();
    QVector<DueRow> shown;
    shown.reserve(rows_.size());
    for (const DueRow& row : std::as_const(rows_)) {
        // Annex keys compare as integers; a row with a null subdivision reads as 0 and is shown
        // only when the chosen key is 0.
        if (subdivisionKey.isValid() && row.subdivision.toInt() != subdivisionKey.toInt())
            continue;
        // An empty kind comes from the first item and lets every row through.
        if (!kind.isEmpty() && row.kind.trimmed().compare(kind, Qt::CaseInsensitive) != 0)
            continue;
        if (!statusMatches(status, row.status))
            continue;
        shown.append(row);
    }
    // The selection's key is read before fillDueDataset replaces the rows, then searched for among
    // the new ones.
    const QVariantHash current =
        list_->currentRow() < 0
            ? QVariantHash()
            : QVariantHash{{QStringLiteral("ID_VEHICULE"), list_->field(QStringLiteral("ID_VEHICULE"))},
                           {QStringLiteral("ID_PLAN"), list_->field(QStringLiteral("ID_PLAN"))}};
    fillDueDataset(*list_, shown);
    if (!current.isEmpty())
        list_->locate(current);
    followSelection();
}

// Prefers the grid's selected row mapped back to the dataset, since sorting and column filters
// reorder the view; without one, falls back to the dataset's current row.
int TF_Entretiens_A_Prevoir::selectedRow() const {
    const int row = grid_->selectedSourceRow();
    return row >= 0 ? row : list_->currentRow();
}

// The modify right is read anew on each call for the session user; should reading it fail,
// mayModify stays false and the last-order button stays off.
void TF_Entretiens_A_Prevoir::followSelection() {
    const bool any = selectedRow() >= 0;
    bool mayModify = false;
    kit::ErrorDisplay::run(
        [&] {
            const SessionUser user = sessionUser();
            mayModify = UserOptionStore(connection_)
                            .isGranted(QString::number(user.key), UserOptionStore::allowModify);
        },
        this);
    // hasOrder only tells that the row names a vehicle; whether the vehicle has an order is found
    // when the button is used.
    const bool hasOrder = any && !list_->value(selectedRow(), QStringLiteral("ID_VEHICULE")).isNull();
    lastOrderButton_->setEnabled(hasOrder && mayModify && orderScreens().modifyOrder != nullptr);
    lastOrderButton_->setToolTip(mayModify ? tr("Ouvrir le dernier bon de réparation du véhicule")
                                           : tr("Ouvrir un bon demande l'autorisation de modifier les bons"));
    newOrderButton_->setEnabled(any && orderScreens().newOrder != nullptr);
    markDoneButton_->setEnabled(any);
    readingsButton_->setEnabled(any);
}

// Repeats the button's conditions because rowActivated calls this too, even while the button is
// disabled.
void TF_Entretiens_A_Prevoir::openLastOrder() {
    const int row = selectedRow();
    if (row < 0 || !orderScreens().modifyOrder || !lastOrderButton_->isEnabled())
        return;
    const QVariant vehicle = list_->value(row, QStringLiteral("ID_VEHICULE"));
    QVariant order;
    if (!kit::ErrorDisplay::run(
            [&] {
                // The newest order is the one with the latest completion date, or order date when
                // not completed; dateless orders come last and ties go to the highest
                // ID_REPARATION. Example: of one completed on day 10 and one ordered on day 12 but
                // not completed, the second is opened.
                order = connection_.scalar(
                    QStringLiteral(
                        "select first 1 ID_REPARATION from REPARATION where ID_VEHICULE = :ID_VEHICULE "
                        "order by coalesce(DATE_ACHEVEMENT, DATE_BON_COMMANDE) desc nulls last, "
                        "ID_REPARATION desc"),
                    {{QStringLiteral("ID_VEHICULE"), vehicle}});
            },
            this))
        return;
    // A null result means the vehicle has no order at all.
    if (order.isNull()) {
        kit::dialogs().message(this, kit::DialogService::Icon::Information, windowTitle(),
                               tr("Ce véhicule n'a encore aucun bon de réparation."));
        return;
    }
    // The list is refreshed after the call returns, since the order screen may write the order's
    // readings and completions.
    orderScreens().modifyOrder(connection_, order, this);
    refresh();
}

void TF_Entretiens_A_Prevoir::newOrder() {
    const int row = selectedRow();
    if (row < 0 || !orderScreens().newOrder)
        return;
    // The row's ID_PIECES goes with the vehicle so the new order can start from the maintenance's
    // part or operation.
    orderScreens().newOrder(connection_, list_->value(row, QStringLiteral("ID_VEHICULE")),
                            list_->value(row, QStringLiteral("ID_PIECES")), this);
    refresh();
}

void TF_Entretiens_A_Prevoir::markDone() {
    const int row = selectedRow();
    if (row < 0)
        return;
    TF_Entretien_Fait done(connection_, list_->value(row, QStringLiteral("ID_VEHICULE")),
                           list_->value(row, QStringLiteral("ID_PLAN")), this);
    // Only an accepted dialog wrote anything, so only then is the list refreshed.
    if (done.exec() == QDialog::Accepted)
        refresh();
}

void TF_Entretiens_A_Prevoir::openReadings() {
    const int row = selectedRow();
    if (row < 0)
        return;
    {
        TF_Releves_Compteur readings(connection_, list_->value(row, QStringLiteral("ID_VEHICULE")), this);
        readings.exec();
    }
    refresh();
}

void TF_Entretiens_A_Prevoir::openPlans() {
    {
        TF_Plans_Entretien plans(connection_, this);
        plans.exec();
    }
    refresh();
}

// Called on each print, so the printed rows reflect the grid at that moment.
void TF_Entretiens_A_Prevoir::fillPrinted() {
    // What the grid shows, as it shows it: the filter row and the column filters count.
    da::ColumnStore store;
    // Column types are taken from list_'s columns, one per field, so printed_ has the same shape
    // as the list.
    QVector<QMetaType> types;
    for (int field = 0; field < list_->fieldNames().size(); ++field)
        types << list_->column(field).nullType();
    store = da::ColumnStore(types);
    // sourceRows gives the dataset rows the grid shows, in view order, so sorting and filtering
    // carry into the print.
    for (const int source : grid_->model()->sourceRows())
        store.appendRow(list_->rowAt(source));
    printed_->assign(list_->fieldNames(), std::move(store));

    // Only drop-downs moved off their first item name a filter; two set filters print as their
    // texts joined by a dash, such as an annex and "en retard".
    QStringList filters;
    for (const QComboBox* box : {subdivisionBox_, kindBox_, statusBox_})
        if (box->currentIndex() > 0)
            filters << box->currentText();
    heading_->clearRows();
    heading_->appendRow(
        {today_, filters.isEmpty() ? tr("Tous les entretiens") : filters.join(QStringLiteral(" — "))});
}

// The template is looked up in the report folder without regard to case; if none matches, the
// plain path is tried.
void TF_Entretiens_A_Prevoir::loadTemplate() {
    const SiteFolder site;
    const QString file = QStringLiteral("entretiens_a_prevoir.fr3");
    QString path = SiteFolder::findCaseInsensitive(site.etatDir(), file);
    if (path.isEmpty())
        path = QDir(site.etatDir()).filePath(file);
    report_.load(path);
    // Bindings are cleared before rebinding, so repeated prints do not bind the datasets twice.
    report_.bindings().clear();
    // printed_ and heading_ are filled before binding, so the report sees the current grid.
    fillPrinted();
    report_.bind(printed_);
    report_.bind(heading_);
    report_.bind(company_);
}

// Builds the report without showing it and returns prepare's result.
bool TF_Entretiens_A_Prevoir::prepareList() {
    loadTemplate();
    return report_.prepare();
}

// Any error while loading or previewing is shown on this screen.
void TF_Entretiens_A_Prevoir::print() {
    kit::ErrorDisplay::run(
        [this] {
            loadTemplate();
            report_.showPreview(this);
        },
        this);
}

// Exports through the grid itself, which holds the export caption set in the constructor.
void TF_Entretiens_A_Prevoir::exportList() {
    grid_->exportToExcel();
}
