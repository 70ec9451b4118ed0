/*
 * Drives the optional meter box of an order's header, whose unit follows the vehicle the header
 * shows. showOrder loads the order's stored reading into the box and remembers its key, value and
 * anomaly mark. check validates the typed text before a save, against the vehicle's earlier
 * readings, and keeps the anomaly the user confirmed. reading hands that to the order's write, so
 * check must run first, since anomaly_ is set only there. clear forgets both the stored reading
 * and the confirmed anomaly.
 */
#include "orders/OrderMeter.h"

#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/LookupCombo.h"
#include "orders/OrderHeader.h"
#include "planning/MeterBox.h"
#include "planning/PlanningSettings.h"
#include "planning/ReadingCheck.h"
#include "planning/Readings.h"
#include "planning/Session.h"

#include <QDate>

namespace orders {

OrderMeter::OrderMeter(da::Connection& connection, OrderHeader& header, QWidget* parent)
    : QObject(parent), connection_(connection), header_(header), box_(new planning::MeterBox(parent)) {
    box_->setObjectName(QStringLiteral("EditCompteur"));
    box_->setFixedWidth(130);
    box_->setToolTip(tr("Compteur du véhicule le jour de la maintenance (facultatif)"));
    // Each change of the vehicle combo sets the unit again; the call below sets it for the vehicle
    // shown at construction.
    connect(header.E4, &QComboBox::currentIndexChanged, this, &OrderMeter::followVehicle);
    followVehicle();
}

void OrderMeter::followVehicle() {
    const QString kind = header_.parameters().value(QStringLiteral("TYPE_VEHICULE")).toString();
    box_->setUnit(planning::unitOfKind(kind));
}

void OrderMeter::clear() {
    box_->clear();
    storedId_ = QVariant();
    storedValue_.reset();
    storedAnomaly_.clear();
    anomaly_.clear();
}

void OrderMeter::showOrder(const QVariant& order) {
    clear();
    std::optional<planning::Reading> stored;
    // When the read fails, the error is shown and stored stays empty, so the box is left blank as
    // for a new order.
    kit::ErrorDisplay::run([&] { stored = planning::Readings(connection_).ofOrder(order); }, box_->window());
    // Called after clear so the unit matches the vehicle the header holds now.
    followVehicle();
    if (!stored)
        return;
    storedId_ = stored->id;
    storedValue_ = stored->value;
    storedAnomaly_ = stored->anomaly;
    box_->setValue(stored->value);
}

bool OrderMeter::check(QWidget* window) {
    anomaly_.clear();
    // Each refusal puts the focus on the box and warns under the window's title, so every failing
    // branch is a single return of false.
    const auto refuse = [&](const QString& message) {
        box_->setFocus(Qt::OtherFocusReason);
        kit::dialogs().message(window, kit::DialogService::Icon::Warning, window->windowTitle(), message);
        return false;
    };
    const planning::MeterText typed = box_->meter();
    // The meter is optional: a blank box passes with no anomaly.
    if (typed.status == planning::MeterText::Status::Blank)
        return true;
    if (typed.status == planning::MeterText::Status::Refused)
        return refuse(typed.problem);
    const QVariantHash header = header_.parameters();
    const QVariant vehicle = header.value(QStringLiteral("ID_VEHICULE"));
    if (vehicle.isNull())
        return refuse(tr("Choisissez le véhicule dont le compteur est saisi."));
    // A reading rewritten unchanged keeps its stored mark and asks nothing: stored 120500, typed
    // 120500, no query and no dialog.
    if (storedValue_ && *storedValue_ == typed.value) {
        anomaly_ = storedAnomaly_;
        return true;
    }
    // The reading is dated as the order will date it.
    QDate date = header.value(QStringLiteral("DATE_ACHEVEMENT")).toDate();
    if (!date.isValid())
        date = header.value(QStringLiteral("DATE_BON_COMMANDE")).toDate();
    if (!date.isValid())
        date = QDate::currentDate();
    const planning::MeterUnit unit =
        planning::unitOfKind(header.value(QStringLiteral("TYPE_VEHICULE")).toString());
    // The verdict compares the typed value, passed with the stored reading's key, against the
    // vehicle's points in this unit and the plausible use per day from the settings.
    planning::ReadingVerdict verdict;
    const bool read = kit::ErrorDisplay::run(
        [&] {
            const planning::Readings readings(connection_);
            verdict =
                planning::checkReading(readings.points(vehicle, unit), {storedId_, date, typed.value, false},
                                       unit, planning::PlanningSettings(connection_).plausiblePerDay(unit));
        },
        window);
    // A failed read has already been shown by ErrorDisplay; the save stops.
    if (!read)
        return false;
    const std::optional<QString> anomaly = planning::confirmReading(verdict, window, box_);
    // An empty optional means the user did not confirm the verdict; otherwise its text is the mark
    // the write records.
    if (!anomaly)
        return false;
    anomaly_ = *anomaly;
    return true;
}

OrderReading OrderMeter::reading() const {
    return {box_->value(), anomaly_, planning::sessionUser().name};
}

} // namespace orders
