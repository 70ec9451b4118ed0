#include "orders/U_Modifier_Operation_entretion.h"

#include "dataaccess/Dataset.h"

#include <QPointer>

TF_Modifier_Operation_entretion::TF_Modifier_Operation_entretion(da::Connection& connection,
                                                                 orders::PartLineTarget target,
                                                                 QWidget* parent)
    : PartLineWindow(connection, QStringLiteral("TF_Modifier_Operation_entretion"), std::move(target),
                     {.keepObservation = true, .searchAgain = true}, parent) {}

namespace {
orders::PartLineTarget listTarget(da::Dataset* orders, da::Dataset* lines) {
    QPointer<da::Dataset> orderRows(orders);
    QPointer<da::Dataset> lineRows(lines);
    return {.orderId =
                [orderRows] {
                    return orderRows && orderRows->currentRow() >= 0
                               ? orderRows->field(QStringLiteral("ID_REPARATION"))
                               : QVariant();
                },
            // The list keeps its lines in their order ("Interne" first): the added one is placed
            // by reading them again.
            .lineAdded =
                [lineRows](const QVariant&) {
                    if (lineRows)
                        lineRows->refresh();
                }};
}
} // namespace

TF_Modifier_Operation_entretion::TF_Modifier_Operation_entretion(da::Connection& connection,
                                                                 da::Dataset* orders, da::Dataset* lines,
                                                                 QWidget* parent)
    : TF_Modifier_Operation_entretion(connection, listTarget(orders, lines), parent) {}
