#include "orders/U_Modifier_Operation_entretion.h"

#include "dataaccess/Dataset.h"

#include <QPointer>

TF_Modifier_Operation_entretion::TF_Modifier_Operation_entretion(da::Connection& connection,
                                                                 orders::PartLineTarget target,
                                                                 QWidget* parent)
    : PartLineWindow(connection, QStringLiteral("TF_Modifier_Operation_entretion"), std::move(target),
                     {.keepObservation = true, .searchAgain = true}, parent) {}

namespace {
orders::PartLineTarget listTarget(const da::Dataset* orders) {
    QPointer<const da::Dataset> orderRows(orders);
    return {.orderId = [orderRows] {
        return orderRows && orderRows->currentRow() >= 0 ? orderRows->field(QStringLiteral("ID_REPARATION"))
                                                         : QVariant();
    }};
}
} // namespace

TF_Modifier_Operation_entretion::TF_Modifier_Operation_entretion(da::Connection& connection,
                                                                 const da::Dataset* orders, QWidget* parent)
    : TF_Modifier_Operation_entretion(connection, listTarget(orders), parent) {}
