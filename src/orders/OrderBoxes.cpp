#include "orders/OrderBoxes.h"

#include "dataaccess/Connection.h"
#include "kit/ChoiceBox.h"
#include "kit/ErrorDisplay.h"

namespace orders {

kit::ChoiceBox* columnChoiceBox(const QString& name, const QStringList& choices, const QString& table,
                                const QString& column, const da::Connection& connection, QWidget* parent) {
    auto* box = new kit::ChoiceBox(choices, parent);
    box->setObjectName(name);
    int length = 0;
    kit::ErrorDisplay::run([&] { length = connection.textColumnLength(table, column); }, parent);
    box->setMaxLength(length);
    return box;
}

} // namespace orders
