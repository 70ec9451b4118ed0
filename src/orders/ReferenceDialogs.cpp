/*
 * Holds one process-wide opener for reference screens; openReferenceDialog calls it and does
 * nothing while no opener has been set.
 */
#include "orders/ReferenceDialogs.h"

namespace orders {

namespace {
ReferenceDialogOpener& opener() {
    static ReferenceDialogOpener current;
    return current;
}
} // namespace

void setReferenceDialogOpener(ReferenceDialogOpener newOpener) {
    opener() = std::move(newOpener);
}

void openReferenceDialog(ReferenceTable table, da::Connection& connection, QWidget* parent) {
    if (opener())
        opener()(table, connection, parent);
}

} // namespace orders
