/*
 * Shows and edits the meter readings of one vehicle. A dataset of RELEVE_COMPTEUR rows, filtered
 * by the vehicle, feeds the grid, the chart and the bound entry boxes. An EntryController runs the
 * entry. newReading and modifyReading open it. save calls check, which validates the boxes and has
 * the user confirm a checkReading verdict, and then write, which adds or changes the row through
 * Readings. reload then refreshes the dataset, finds the saved row again and redraws the chart.
 * The unit, kilometres or hours, comes from the vehicle's kind and must be known before the grid
 * columns, the meter box and the chart use it.
 */
#include "planning/U_Releves_Compteur.h"

#include "core/DeletionPassword.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/EnterChain.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/TextBox.h"
#include "planning/MeterBox.h"
#include "planning/PlanningLook.h"
#include "planning/PlanningSettings.h"
#include "planning/ReadingCheck.h"
#include "planning/Readings.h"
#include "planning/Session.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDateTimeAxis>
#include <QKeyEvent>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSplitter>
#include <QValueAxis>
#include <algorithm>

using namespace planning;

TF_Releves_Compteur::TF_Releves_Compteur(da::Connection& connection, const QVariant& vehicle, QWidget* parent)
    : QDialog(parent), connection_(connection), vehicle_(vehicle),
      readings_(new da::Dataset(&connection, QStringLiteral("RELEVE_COMPTEUR"), Readings::listSql(), this)) {
    setObjectName(QStringLiteral("TF_Releves_Compteur"));
    setWindowTitle(tr("Relevés du compteur"));
    setFont(QFont(QStringLiteral("Carlito"), 11));
    // The vehicle parameter is set before open runs, so the list only ever holds this vehicle's
    // readings.
    readings_->setParam(QStringLiteral("ID_VEHICULE"), vehicle);
    readings_->setKeyFields({QStringLiteral("ID_RELEVE")});
    // The boxes must exist before the controller's callbacks or showSelected touch them. Button
    // clicks reach entry_ only later, once it has been created below.
    buildLayout();

    // prepareNew clears editedId_ so that write adds a row, while prepareModify stores the row's
    // id so that check and write treat the entry as a change. afterSave goes back to the saved row
    // through savedId_, and afterCancel refills the boxes from the current row.
    entry_ = new kit::EntryController(
        this, {.canModify = [this] { return readings_->currentRow() >= 0; },
               .prepareNew =
                   [this] {
                       editedId_ = QVariant();
                       fields_.clearForNew();
                       dateBox_->setDate(QDate::currentDate());
                   },
               .prepareModify = [this] { editedId_ = readings_->field(QStringLiteral("ID_RELEVE")); },
               .check = [this] { return check(); },
               .write = [this] { return write(); },
               .afterSave = [this] { reload(savedId_); },
               .afterCancel = [this] { showSelected(); },
               .showState = [this](auto state, auto previous) { showState(state, previous); }});

    kit::ErrorDisplay::run(
        [this] {
            const QVariantHash row = connection_.execute(
                QStringLiteral("select NOM_VEHICULE, IMATRTICULE_VEHICULE, TYPE_VEHICULE from VEHICULE "
                               "where ID_VEHICULE = :ID_VEHICULE"),
                {{QStringLiteral("ID_VEHICULE"), vehicle_}});
            // unit_ starts as Kilometres and only becomes hours here, from the vehicle's kind. The
            // label, the meter box and the column format below all read it, so this line must come
            // first.
            unit_ = unitOfKind(row.value(QStringLiteral("TYPE_VEHICULE")).toString());
            vehicleLabel_->setText(tr("%1 — %2 — %3, compteur en %4")
                                       .arg(row.value(QStringLiteral("NOM_VEHICULE")).toString(),
                                            row.value(QStringLiteral("IMATRTICULE_VEHICULE")).toString(),
                                            row.value(QStringLiteral("TYPE_VEHICULE")).toString(),
                                            unit_ == MeterUnit::Hours ? tr("heures") : tr("kilomètres")));
            meterBox_->setUnit(unit_);
            // Columns are set only after the unit is known, so the meter column shows one decimal
            // for hours and whole numbers for kilometres.
            grid_->setColumns({
                {.field = QStringLiteral("DATE_RELEVE"), .caption = tr("Date"), .width = 90},
                {.field = QStringLiteral("VALEUR_RELEVE"),
                 .caption = tr("Compteur"),
                 .width = 100,
                 .format = unit_ == MeterUnit::Hours ? QStringLiteral("#,##0.0") : QStringLiteral("#,##0")},
                {.field = QStringLiteral("UNITE_RELEVE"), .caption = tr("Unité"), .width = 50},
                {.field = QStringLiteral("REMPLACEMENT"), .caption = tr("Remplacé"), .width = 70},
                {.field = QStringLiteral("ANOMALIE"), .caption = tr("A vérifier"), .width = 80},
                {.field = QStringLiteral("NUM_REPARATION"), .caption = tr("N° Bon"), .width = 80},
                {.field = QStringLiteral("UTILISATEUR"), .caption = tr("Saisi par"), .width = 80},
                {.field = QStringLiteral("OBSERVATION_RELEVE"), .caption = tr("Observation"), .width = 160},
            });
            readings_->open();
        },
        this);
    // The chart and the boxes are filled after open. With no rows, the chart shows "Aucun relevé"
    // instead of axes.
    drawChart();
    showSelected();
    // Applies the controller's starting state, so the boxes are read-only and the bar shows
    // browsing buttons before the user acts.
    entry_->showState();
    resize(1100, 640);
}

TF_Releves_Compteur::~TF_Releves_Compteur() = default;

// Builds, from top to bottom, the entry bar, the entry panel, the grid and chart side by side, and
// the bottom bar with the delete button. It also binds each box to its column in fields_.
void TF_Releves_Compteur::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bar_ = planningLook::entryBar(tr("RELEVÉS DU COMPTEUR"), this);
    connect(bar_.add, &QPushButton::clicked, this, &TF_Releves_Compteur::newReading);
    connect(bar_.modify, &QPushButton::clicked, this, &TF_Releves_Compteur::modifyReading);
    connect(bar_.save, &QPushButton::clicked, this, &TF_Releves_Compteur::save);
    connect(bar_.cancel, &QPushButton::clicked, this, &TF_Releves_Compteur::cancel);
    layout->addWidget(bar_.frame);

    entryPanel_ = planningLook::colouredFrame(QStringLiteral("entryPanel"), planningLook::panel, this);
    auto* panelLayout = new QVBoxLayout(entryPanel_);
    panelLayout->setContentsMargins(14, 8, 14, 10);
    vehicleLabel_ = new QLabel(entryPanel_);
    vehicleLabel_->setObjectName(QStringLiteral("LabelVehicule"));
    vehicleLabel_->setFont(QFont(QStringLiteral("Carlito"), 12, QFont::Bold));
    panelLayout->addWidget(vehicleLabel_);

    dateBox_ = new kit::DateBox;
    dateBox_->setObjectName(QStringLiteral("DateReleve"));
    dateBox_->setFixedWidth(120);
    meterBox_ = new MeterBox;
    meterBox_->setObjectName(QStringLiteral("EditCompteur"));
    meterBox_->setFixedWidth(150);
    replacementBox_ = new QCheckBox(tr("Compteur remplacé"));
    replacementBox_->setObjectName(QStringLiteral("CheckRemplacement"));
    replacementBox_->setToolTip(
        tr("Le compteur a été changé : ce relevé est la première valeur du nouveau "
           "compteur, et le compte des kilomètres ou des heures continue à partir de lui."));
    noteBox_ = new kit::TextBox;
    noteBox_->setObjectName(QStringLiteral("EditObservation"));
    kit::limitToColumn(noteBox_, connection_, QStringLiteral("RELEVE_COMPTEUR"),
                       QStringLiteral("OBSERVATION_RELEVE"));

    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(14);
    boxes->addWidget(planningLook::captioned(tr("Date"), dateBox_, entryPanel_));
    boxes->addWidget(planningLook::captioned(tr("Compteur"), meterBox_, entryPanel_));
    boxes->addWidget(replacementBox_, 0, Qt::AlignBottom);
    boxes->addWidget(planningLook::captioned(tr("Observation"), noteBox_, entryPanel_), 1);
    panelLayout->addLayout(boxes);
    layout->addWidget(entryPanel_);

    // The meter box takes a custom binding because its value is an optional double. A null column
    // shows an empty box, and an empty box reads back as a null QVariant of type double rather
    // than as 0.
    fields_.bindDate(QStringLiteral("DATE_RELEVE"), dateBox_);
    fields_.bindCustom(
        QStringLiteral("VALEUR_RELEVE"), meterBox_,
        [this](const QVariant& value) {
            meterBox_->setValue(value.isNull() ? std::nullopt : std::optional<double>(value.toDouble()));
        },
        [this] {
            const std::optional<double> value = meterBox_->value();
            return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
        },
        [this](bool readOnly) { meterBox_->setReadOnly(readOnly); });
    fields_.bindFlag(QStringLiteral("REMPLACEMENT"), replacementBox_);
    fields_.bindText(QStringLiteral("OBSERVATION_RELEVE"), noteBox_);
    // Enter moves from date to meter to note. Enter on the note calls save, which does nothing
    // unless an entry is open.
    auto* chain = new kit::EnterChain({dateBox_, meterBox_, noteBox_}, this);
    chain->setFinalAction([this] { save(); });

    grid_ = new kit::Grid(this);
    grid_->setObjectName(QStringLiteral("cxGrid1"));
    grid_->setDataset(readings_);
    grid_->setAutoWidth(true);
    grid_->setFilterRowVisible(true);
    grid_->setFilterPrompt(tr("Recherche ici ..."));
    grid_->setSummaries({{QStringLiteral("DATE_RELEVE"), kit::GridSummary::Count, {}}});
    // A change of current row refills the boxes through showSelected, which ignores the change
    // while an entry is open.
    connect(readings_, &da::Dataset::currentRowChanged, this, &TF_Releves_Compteur::showSelected);

    chart_ = new QChart;
    chart_->legend()->hide();
    chart_->setMargins(QMargins(4, 4, 4, 4));
    chart_->setTitle(tr("Compteur selon la date"));
    chartView_ = new QChartView(chart_);
    chartView_->setObjectName(QStringLiteral("ChartReleves"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumWidth(360);
    chartView_->setAccessibleName(tr("Courbe du compteur selon la date"));

    // The grid gets three parts of the width for every two given to the chart.
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(grid_);
    split->addWidget(chartView_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* holder = new QWidget(this);
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(6, 6, 6, 6);
    margins->addWidget(split);
    layout->addWidget(holder, 1);

    QHBoxLayout* bottomRow = nullptr;
    QFrame* bottom = planningLook::commandBar(QStringLiteral("bottomBar"), QString(), this, &bottomRow);
    deleteButton_ =
        planningLook::barButton(QStringLiteral("cxButtonSupprimer"), tr("Supprimer le relevé"), bottom);
    connect(deleteButton_, &QPushButton::clicked, this, &TF_Releves_Compteur::deleteReading);
    bottomRow->addWidget(deleteButton_);
    bottomRow->addStretch(1);
    layout->addWidget(bottom);
}

// Saving is skipped so the boxes keep their state while write runs. fields_.setReadOnly must run
// before the order-reading override below, or it would undo that override.
void TF_Releves_Compteur::showState(kit::EntryController::State state, kit::EntryController::State previous) {
    using State = kit::EntryController::State;
    if (state == State::Saving)
        return;
    const bool entering = state == State::New || state == State::Modify;
    entryPanel_->setEnabled(true);
    fields_.setReadOnly(!entering);
    replacementBox_->setEnabled(entering);
    // An order's reading is dated by its order: only its value and remark change here.
    const bool ordersReading =
        state == State::Modify && !readings_->field(QStringLiteral("ID_REPARATION")).isNull();
    if (ordersReading) {
        dateBox_->setReadOnly(true);
        replacementBox_->setEnabled(false);
    }
    grid_->setLocked(entering);
    bar_.showEntering(entering);
    deleteButton_->setEnabled(!entering);
    // Focus moves only when an entry opens from browsing. A new reading starts on the date; an
    // order's reading starts on the meter, since its date is locked.
    if (entering && previous == State::Browsing)
        (ordersReading ? static_cast<QWidget*>(meterBox_) : dateBox_)->setFocus(Qt::OtherFocusReason);
}

// During an entry the boxes hold typed values, so row changes and refreshes must not load over
// them.
void TF_Releves_Compteur::showSelected() {
    if (entry_ && entry_->isEntering())
        return;
    fields_.load(*readings_);
}

void TF_Releves_Compteur::newReading() {
    entry_->newRecord();
}

void TF_Releves_Compteur::modifyReading() {
    entry_->modify();
}

bool TF_Releves_Compteur::save() {
    return entry_->save();
}

void TF_Releves_Compteur::cancel() {
    entry_->cancel();
}

// The checks run in order: date, then a blank meter, then a meter text MeterBox refused, then the
// plausibility verdict. The first failure focuses its box and shows its message. anomaly_ is
// cleared first so a refused check leaves no mark from an earlier save.
bool TF_Releves_Compteur::check() {
    anomaly_.clear();
    const auto refuse = [this](QWidget* box, const QString& message) {
        box->setFocus(Qt::OtherFocusReason);
        kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(), message);
        return false;
    };
    if (!dateBox_->hasValidDate())
        return refuse(dateBox_, tr("Entrez la date du relevé."));
    const MeterText typed = meterBox_->meter();
    if (typed.status == MeterText::Status::Blank)
        return refuse(meterBox_, tr("Entrez le compteur."));
    if (typed.status == MeterText::Status::Refused)
        return refuse(meterBox_, typed.problem);
    // A reading saved again as it was keeps its mark and asks nothing.
    if (!editedId_.isNull() && readings_->field(QStringLiteral("VALEUR_RELEVE")).toDouble() == typed.value &&
        readings_->field(QStringLiteral("DATE_RELEVE")).toDate() == dateBox_->date() &&
        (readings_->text(QStringLiteral("REMPLACEMENT")) == QLatin1String("True")) ==
            replacementBox_->isChecked()) {
        anomaly_ = readings_->text(QStringLiteral("ANOMALIE"));
        return true;
    }
    // The verdict weighs every stored point of the vehicle in this unit against the entered
    // reading, which carries editedId_, and against the plausible use per day from the settings. A
    // database error here returns false, so nothing is written.
    ReadingVerdict verdict;
    if (!kit::ErrorDisplay::run(
            [&] {
                verdict =
                    checkReading(Readings(connection_).points(vehicle_, unit_),
                                 {editedId_, dateBox_->date(), typed.value, replacementBox_->isChecked()},
                                 unit_, PlanningSettings(connection_).plausiblePerDay(unit_));
            },
            this))
        return false;
    // No value means the user declined, which keeps the entry open. Otherwise the returned text
    // becomes anomaly_, which write stores as ANOMALIE.
    const std::optional<QString> anomaly = confirmReading(verdict, this, meterBox_);
    if (!anomaly)
        return false;
    anomaly_ = *anomaly;
    return true;
}

// Builds the Reading from the boxes, the vehicle, the session user and the anomaly that check
// settled. With no editedId_ it adds a row and keeps the returned id in savedId_; otherwise it
// changes the row and keeps its id, so afterSave can find the row again.
bool TF_Releves_Compteur::write() {
    Reading reading;
    reading.id = editedId_;
    reading.vehicle = vehicle_;
    reading.date = dateBox_->date();
    reading.value = meterBox_->value().value_or(0);
    reading.unit = unit_;
    reading.replacement = replacementBox_->isChecked();
    reading.anomaly = anomaly_;
    reading.user = sessionUser().name;
    reading.note = noteBox_->text();
    const Readings readings(connection_);
    if (editedId_.isNull()) {
        savedId_ = readings.add(reading);
    } else {
        readings.change(reading);
        savedId_ = editedId_;
    }
    return true;
}

// A null current leaves the position where refresh puts it. The chart and boxes are redrawn after
// the run in every case.
void TF_Releves_Compteur::reload(const QVariant& current) {
    kit::ErrorDisplay::run(
        [&] {
            readings_->refresh();
            if (!current.isNull())
                readings_->locate(QStringLiteral("ID_RELEVE"), current);
        },
        this);
    drawChart();
    showSelected();
}

// Refused during an entry or when no row is selected. The id is captured before the password and
// confirmation dialogs, and the default answer is No.
void TF_Releves_Compteur::deleteReading() {
    if (entry_->isEntering() || readings_->currentRow() < 0)
        return;
    const QVariant id = readings_->field(QStringLiteral("ID_RELEVE"));
    if (!askDeletionPassword(this, tr("SUPPRIMER UN RELEVE")))
        return;
    QString question = tr("Voulez vous supprimer le relevé du %1 ?")
                           .arg(readings_->field(QStringLiteral("DATE_RELEVE"))
                                    .toDate()
                                    .toString(QStringLiteral("dd/MM/yyyy")));
    // A reading tied to an order gets a warning, placed in front of the question, that the order
    // will be left without a meter reading.
    if (!readings_->field(QStringLiteral("ID_REPARATION")).isNull())
        question = tr("Ce relevé a été saisi avec le bon N° %1, qui restera sans compteur.\n\n")
                       .arg(readings_->text(QStringLiteral("NUM_REPARATION"))) +
                   question;
    if (kit::dialogs().message(this, kit::DialogService::Icon::Question, tr("Confirmation"), question,
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    if (kit::ErrorDisplay::run([&] { Readings(connection_).remove(id); }, this))
        reload({});
}

// Rebuilds the chart from scratch on each call by removing every series and axis first, then
// adding one line per meter and a scatter series of marked readings.
void TF_Releves_Compteur::drawChart() {
    chart_->removeAllSeries();
    for (QAbstractAxis* axis : chart_->axes())
        chart_->removeAxis(axis);
    // Oldest first; a replaced meter starts a new line.
    struct Shown {
        QDate date;
        double value;
        bool replaced;
        bool marked;
    };
    QVector<Shown> points;
    for (int row = 0; row < readings_->count(); ++row)
        points.append(
            {readings_->value(row, QStringLiteral("DATE_RELEVE")).toDate(),
             readings_->value(row, QStringLiteral("VALEUR_RELEVE")).toDouble(),
             readings_->value(row, QStringLiteral("REMPLACEMENT")).toString() == QLatin1String("True"),
             !readings_->value(row, QStringLiteral("ANOMALIE")).isNull()});
    // The lines are built in the reverse of the dataset's row order, and the first and last points
    // taken from that order set the date range.
    std::reverse(points.begin(), points.end());
    if (points.isEmpty()) {
        chart_->setTitle(tr("Aucun relevé"));
        return;
    }
    chart_->setTitle(tr("Compteur selon la date"));
    auto* dates = new QDateTimeAxis;
    dates->setFormat(QStringLiteral("MM/yyyy"));
    dates->setTickCount(5);
    auto* values = new QValueAxis;
    values->setLabelFormat(QStringLiteral("%.0f"));
    values->setTitleText(unitCode(unit_));
    chart_->addAxis(dates, Qt::AlignBottom);
    chart_->addAxis(values, Qt::AlignLeft);
    auto* marked = new QScatterSeries;
    marked->setName(tr("À vérifier"));
    marked->setColor(QColor(200, 40, 40));
    marked->setMarkerSize(9);
    QLineSeries* line = nullptr;
    double low = points.first().value;
    double high = low;
    for (const Shown& point : std::as_const(points)) {
        // A new line starts at the first point and at each replaced reading, so the drop to a new
        // meter is never joined. Example: 50000, 52000, replaced 100, 1500 gives two lines,
        // 50000–52000 and 100–1500.
        if (!line || point.replaced) {
            line = new QLineSeries;
            line->setPointsVisible(true);
            chart_->addSeries(line);
            line->attachAxis(dates);
            line->attachAxis(values);
        }
        // Each point sits at noon of its date, converted to milliseconds since the epoch for the
        // QDateTimeAxis.
        const qreal x = QDateTime(point.date, QTime(12, 0)).toMSecsSinceEpoch();
        line->append(x, point.value);
        // A reading whose ANOMALIE is not null is also plotted as a red dot at the same place as
        // its line point.
        if (point.marked)
            marked->append(x, point.value);
        low = std::min(low, point.value);
        high = std::max(high, point.value);
    }
    chart_->addSeries(marked);
    marked->attachAxis(dates);
    marked->attachAxis(values);
    const QDate first = points.first().date;
    const QDate last = points.last().date;
    // Three days of padding on each side keep the first and last points off the axis edges.
    dates->setRange(QDateTime(first.addDays(-3), QTime(0, 0)), QDateTime(last.addDays(3), QTime(0, 0)));
    // The margin is 8% of the value spread, with a minimum of 1, and the lower bound never goes
    // below 0. Example: low 100, high 1500 gives a margin of 112 and a range of 0 to 1612. A
    // single point at 5000 gives a range of 4999 to 5001.
    const double margin = std::max(1.0, (high - low) * 0.08);
    values->setRange(std::max(0.0, low - margin), high + margin);
}

void TF_Releves_Compteur::keyPressEvent(QKeyEvent* event) {
    // Escape would close the window over what is being typed: only "Fermer" and the close box do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Every other key keeps the dialog's normal handling.
    QDialog::keyPressEvent(event);
}
