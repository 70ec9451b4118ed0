/*
 * Dialog that records a maintenance of one plan as done on one vehicle, outside any order, with an
 * optional meter value. The constructor reads the vehicle's name, registration and kind and the
 * plan's label, picks the meter unit from the kind and builds the date, meter and note boxes.
 * Valider and the end of the Enter chain both go through save, which hands the entry controller
 * check, write and accept. check validates the date and meter and, when a meter is typed, weighs
 * it against the vehicle's earlier readings, keeping the anomaly the user confirms; write stores
 * the completion and, with a meter, a matching reading.
 */
#include "planning/U_Entretien_Fait.h"

#include "dataaccess/Connection.h"
#include "dataaccess/Transaction.h"
#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/EnterChain.h"
#include "kit/EntryController.h"
#include "kit/ErrorDisplay.h"
#include "kit/FieldBinder.h"
#include "kit/TextBox.h"
#include "planning/Completions.h"
#include "planning/MeterBox.h"
#include "planning/PlanningLook.h"
#include "planning/PlanningSettings.h"
#include "planning/ReadingCheck.h"
#include "planning/Readings.h"
#include "planning/Session.h"

using namespace planning;

TF_Entretien_Fait::TF_Entretien_Fait(da::Connection& connection, const QVariant& vehicle,
                                     const QVariant& plan, QWidget* parent)
    : QDialog(parent), connection_(connection), vehicle_(vehicle), plan_(plan) {
    setObjectName(QStringLiteral("TF_Entretien_Fait"));
    setWindowTitle(tr("Marquer un entretien fait"));
    setFont(QFont(QStringLiteral("Carlito"), 11));
    QString vehicleText;
    // Should the lookup not complete, unit_ keeps Kilometres and the plan label and vehicle text
    // stay empty, so the dialog still opens.
    kit::ErrorDisplay::run(
        [&] {
            const QVariantHash row = connection_.execute(
                QStringLiteral(
                    "select v.NOM_VEHICULE, v.IMATRTICULE_VEHICULE, v.TYPE_VEHICULE, p.LIBELLE_PLAN "
                    "from VEHICULE v, PLAN_ENTRETIEN p where v.ID_VEHICULE = :ID_VEHICULE and "
                    "p.ID_PLAN = :ID_PLAN"),
                {{QStringLiteral("ID_VEHICULE"), vehicle_}, {QStringLiteral("ID_PLAN"), plan_}});
            // The unit follows the vehicle's kind; the meter box, the plausibility check and the
            // stored reading all use it.
            unit_ = unitOfKind(row.value(QStringLiteral("TYPE_VEHICULE")).toString());
            planLabel_ = row.value(QStringLiteral("LIBELLE_PLAN")).toString();
            vehicleText = tr("%1 — %2").arg(row.value(QStringLiteral("NOM_VEHICULE")).toString(),
                                            row.value(QStringLiteral("IMATRTICULE_VEHICULE")).toString());
        },
        this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QHBoxLayout* row = nullptr;
    QFrame* bar = planningLook::commandBar(QStringLiteral("buttonBar"), tr("ENTRETIEN FAIT"), this, &row);
    QPushButton* saveButton = planningLook::barButton(QStringLiteral("cxButtonValider"), tr("Valider"), bar);
    QPushButton* cancelButton =
        planningLook::barButton(QStringLiteral("cxButtonAnnuler"), tr("Annuler"), bar);
    row->addWidget(saveButton);
    row->addWidget(cancelButton);
    connect(saveButton, &QPushButton::clicked, this, &TF_Entretien_Fait::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(bar);

    QFrame* panel = planningLook::colouredFrame(QStringLiteral("entryPanel"), planningLook::panel, this);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(14, 10, 14, 12);
    auto* what = new QLabel(tr("« %1 » sur %2").arg(planLabel_, vehicleText), panel);
    what->setObjectName(QStringLiteral("LabelEntretien"));
    what->setFont(QFont(QStringLiteral("Carlito"), 12, QFont::Bold));
    panelLayout->addWidget(what);
    dateBox_ = new kit::DateBox;
    dateBox_->setObjectName(QStringLiteral("DateFait"));
    dateBox_->setFixedWidth(120);
    dateBox_->setDate(QDate::currentDate());
    meterBox_ = new MeterBox;
    meterBox_->setObjectName(QStringLiteral("EditCompteur"));
    meterBox_->setFixedWidth(150);
    meterBox_->setUnit(unit_);
    noteBox_ = new kit::TextBox;
    noteBox_->setObjectName(QStringLiteral("EditObservation"));
    kit::limitToColumn(noteBox_, connection_, QStringLiteral("ENTRETIEN_EFFECTUE"),
                       QStringLiteral("OBSERVATION_EFFECTUE"));
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(14);
    boxes->addWidget(planningLook::captioned(tr("Fait le"), dateBox_, panel));
    boxes->addWidget(planningLook::captioned(tr("Compteur (facultatif)"), meterBox_, panel));
    boxes->addWidget(planningLook::captioned(tr("Observation"), noteBox_, panel), 1);
    panelLayout->addLayout(boxes);
    layout->addWidget(panel, 1);
    // Enter steps through the three boxes in this order; the final action saves as Valider does.
    auto* chain = new kit::EnterChain({dateBox_, meterBox_, noteBox_}, this);
    chain->setFinalAction([this] { save(); });

    entry_ = new kit::EntryController(this, {.check = [this] { return check(); },
                                             .write = [this] { return write(); },
                                             .afterSave = [this] { accept(); }});
    entry_->newRecord();
    resize(720, 170);
    dateBox_->setFocus(Qt::OtherFocusReason);
}

bool TF_Entretien_Fait::save() {
    return entry_->save();
}

// Clearing anomaly_ first keeps an anomaly confirmed in an earlier, refused attempt out of this
// save.
bool TF_Entretien_Fait::check() {
    anomaly_.clear();
    // Each refusal puts focus on the faulty box, explains in a warning and returns false so
    // nothing is written.
    const auto refuse = [this](QWidget* box, const QString& message) {
        box->setFocus(Qt::OtherFocusReason);
        kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(), message);
        return false;
    };
    if (!dateBox_->hasValidDate())
        return refuse(dateBox_, tr("Entrez la date à laquelle l'entretien a été fait."));
    // Today is allowed; only a later day is refused.
    if (dateBox_->date() > QDate::currentDate())
        return refuse(dateBox_, tr("Un entretien fait ne peut pas être daté de l'avenir."));
    const MeterText typed = meterBox_->meter();
    if (typed.status == MeterText::Status::Refused)
        return refuse(meterBox_, typed.problem);
    // A blank meter is valid here and skips the plausibility check and its confirmation.
    if (typed.status == MeterText::Status::Blank)
        return true;
    ReadingVerdict verdict;
    if (!kit::ErrorDisplay::run(
            [&] {
                // The typed value becomes a candidate point with no id, dated as the completion,
                // and is judged against the vehicle's readings in that unit with the folder's
                // plausible daily use.
                verdict = checkReading(Readings(connection_).points(vehicle_, unit_),
                                       {QVariant(), dateBox_->date(), typed.value, false}, unit_,
                                       PlanningSettings(connection_).plausiblePerDay(unit_));
            },
            this))
        return false;
    // No value means the user declined the warning, so the save stops; otherwise the returned
    // anomaly code is kept for the reading.
    const std::optional<QString> anomaly = confirmReading(verdict, this, meterBox_);
    if (!anomaly)
        return false;
    anomaly_ = *anomaly;
    return true;
}

// Reads the meter again as an optional; a present value also becomes a reading of the vehicle on
// the same day.
bool TF_Entretien_Fait::write() {
    const std::optional<double> meter = meterBox_->value();
    const QString user = sessionUser().name;
    // The completion and the reading of that day land together, or neither does.
    da::Transaction transaction(connection_);
    // The completion is written first, with the same date, meter and user as the reading below.
    Completions(connection_).markDone(vehicle_, plan_, dateBox_->date(), meter, noteBox_->text(), user);
    if (meter) {
        Reading reading;
        reading.vehicle = vehicle_;
        reading.date = dateBox_->date();
        reading.value = *meter;
        reading.unit = unit_;
        reading.anomaly = anomaly_;
        reading.user = user;
        // The note names the plan; left keeps at most 200 characters, however long the label.
        reading.note = tr("Entretien « %1 » fait").arg(planLabel_).left(200);
        Readings(connection_).add(reading);
    }
    // Reached only when both writes returned without throwing.
    transaction.commit();
    return true;
}
