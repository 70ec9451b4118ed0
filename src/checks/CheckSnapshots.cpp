/*
 * Registers the checks window for snapshot mode. Before it builds the window, it alters the
 * snapshot's copy of the sample folder with a fixed series of updates. Each update plants one
 * mistake on a single order, line or vehicle picked by min, max or first. It then runs the checks
 * inline so the rendered list already holds findings.
 */
#include "checks/CheckSnapshots.h"

#include "checks/U_Controles.h"
#include "core/Base_agence.h"
#include "core/Snapshot.h"
#include "kit/DateBox.h"

namespace {

// The sample folder holds no mistake: a few are typed into the snapshot's own copy of it, the
// last window rendered from it, so that the list shows what it finds.
void typeMistakes(da::Connection& connection) {
    // Each statement picks its row by a subquery, so it needs no known key. Examples are an amount
    // far from its lines, an invoice date five days before the order, a zero quantity and an order
    // number copied from the first order.
    const char* const mistakes[] = {
        "update REPARATION set MONTANT_REPARATION = 123456.78 where ID_REPARATION = (select "
        "min(r.ID_REPARATION) "
        "from REPARATION r where exists (select 1 from REPARATION_PIECES p where p.ID_REPARATION = "
        "r.ID_REPARATION))",
        "update REPARATION set DATE_FACTURE = dateadd(-5 day to DATE_BON_COMMANDE) "
        "where ID_REPARATION = (select max(ID_REPARATION) from REPARATION)",
        "update REPARATION set LETTRE_FACTURE = 'Quarante-neuf mille deux cent cinquante dinars', "
        "MONTANT_REPARATION = 49205 where ID_REPARATION = (select min(ID_REPARATION) + 1 from REPARATION)",
        "update REPARATION_PIECES set QTE_PIECES = 0 where ID_RP = (select min(ID_RP) from "
        "REPARATION_PIECES)",
        "update VEHICULE set NOM_VEHICULE = NOM_VEHICULE || ' (RENOMME)' "
        "where ID_VEHICULE = (select first 1 ID_VEHICULE from REPARATION where ID_VEHICULE > 0)",
        "update REPARATION set NUM_BON_COMMANDE = (select first 1 NUM_BON_COMMANDE from REPARATION "
        "order by ID_REPARATION) where ID_REPARATION = (select max(ID_REPARATION) - 1 from REPARATION)",
    };
    // The statements run in this order; the later ones pick rows by max and min + 1, so they reach
    // different orders from the earlier ones.
    for (const char* mistake : mistakes)
        connection.execute(QString::fromLatin1(mistake));
}

} // namespace

void registerCheckSnapshots(SnapshotRegistry& registry) {
    registry.add(QStringLiteral("TF_Controles"), [](TDataModule1& data) -> QWidget* {
        typeMistakes(data.connection());
        auto* window = new TF_Controles(data.connection());
        // An invalid start date leaves the period open at its start, so every planted mistake
        // falls inside the scope whatever its date.
        window->dateFrom->setDate({});
        // Running inline makes run() finish before the window is returned to be rendered.
        window->setRunInline(true);
        window->run();
        return window;
    });
}
