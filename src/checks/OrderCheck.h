#pragma once

#include "checks/CheckSettings.h"
#include "checks/Finding.h"

#include <QDate>
#include <QList>
#include <QVariantHash>

class QWidget;

namespace da {
class Connection;
}

namespace checks {

// The rules that concern one order, run on the header as a window holds it before the write
// (the parameters of REPARATION_INS / REPARATION_UPD; ID_REPARATION null for a new order) and
// on its lines as stored. A handful of statements, each on an index or one order's rows.
// The meter of the order is judged by the order's own meter box when it is saved.
class OrderCheck {
public:
    OrderCheck(const da::Connection& connection, CheckSettings settings)
        : connection_(connection), settings_(settings) {}

    QList<Finding> check(const QVariantHash& header, const QDate& today = QDate::currentDate()) const;

private:
    QList<Finding> amount(const QVariantHash& header) const;
    QList<Finding> duplicates(const QVariantHash& header) const;
    QList<Finding> lines(const QVariantHash& header, const QDate& today) const;
    QList<Finding> subdivisions(const QVariantHash& header) const;

    const da::Connection& connection_;
    CheckSettings settings_;
};

// Before an order is written: runs its checks and, when they find something not accepted
// before, lists it in one message with "Enregistrer quand même" and "Corriger". True when the
// save goes on. Nothing the program accepted before is refused: "Enregistrer quand même" is the
// default, so the Enter of a user used to saving still saves; and a check that cannot run (the
// database refuses it) does not stop the save.
bool confirmOrderSave(QWidget* window, const da::Connection& connection, const QVariantHash& header);

} // namespace checks
