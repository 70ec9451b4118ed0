#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace da {
class Connection;
}
namespace kit {
class ChoiceBox;
}

namespace orders {

// A drop-down of fixed choices that also takes typed text, held to the width of the column it
// is saved to, so that no save is refused for length.
kit::ChoiceBox* columnChoiceBox(const QString& name, const QStringList& choices, const QString& table,
                                const QString& column, const da::Connection& connection, QWidget* parent);

} // namespace orders
