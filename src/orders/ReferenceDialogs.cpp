#include "orders/ReferenceDialogs.h"

#include "reference/U_Operation_entretion.h"
#include "reference/U_chauffeur.h"
#include "reference/U_entretien.h"
#include "reference/U_entretien_enterne.h"
#include "reference/U_subdivision.h"
#include "reference/U_vehicule.h"

namespace orders {

namespace {
template <typename Screen> void runModal(QWidget* parent) {
    Screen screen(parent);
    screen.exec();
}
} // namespace

// The reference screens work on the program's connection, the same one the caller holds.
void openReferenceDialog(ReferenceTable table, [[maybe_unused]] da::Connection& connection, QWidget* parent) {
    switch (table) {
    case ReferenceTable::Subdivisions:
        return runModal<TF_subdivision>(parent);
    case ReferenceTable::Vehicles:
        return runModal<TF_vehicule>(parent);
    case ReferenceTable::Drivers:
        return runModal<TF_chauffeur>(parent);
    case ReferenceTable::Workshops:
        return runModal<TF_entretien_interne>(parent);
    case ReferenceTable::Providers:
        return runModal<TF_entretien>(parent);
    case ReferenceTable::Parts:
        return runModal<TF_Operation_entretion>(parent);
    }
}

} // namespace orders
