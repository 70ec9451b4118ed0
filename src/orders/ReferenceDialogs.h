#pragma once

#include <functional>

class QWidget;

namespace da {
class Connection;
}

namespace orders {

// The reference screens that the order screens open from their "+" and "Bibliotheque" buttons.
enum class ReferenceTable { Subdivisions, Vehicles, Drivers, Workshops, Providers, Parts };

// The reference screens live beside the order screens, not below them: the program hands in
// how to show one at start.
using ReferenceDialogOpener = std::function<void(ReferenceTable, da::Connection&, QWidget* parent)>;
void setReferenceDialogOpener(ReferenceDialogOpener opener);

// Shows the table's screen modally over the parent; returns when the user has closed it.
void openReferenceDialog(ReferenceTable table, da::Connection& connection, QWidget* parent);

} // namespace orders
