#pragma once

class QWidget;

namespace da {
class Connection;
}

namespace orders {

// The reference screens that the order screens open from their "+" and "Bibliotheque" buttons.
enum class ReferenceTable { Subdivisions, Vehicles, Drivers, Workshops, Providers, Parts };

// Shows the table's screen modally over the parent; returns when the user has closed it.
void openReferenceDialog(ReferenceTable table, da::Connection& connection, QWidget* parent);

} // namespace orders
