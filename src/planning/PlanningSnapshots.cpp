/*
 * Adds one factory to the snapshot registry for each planning window, keyed by the window's class
 * name. Each lambda builds the window on the data module's connection and returns it. Where a
 * window needs a subject, the lambda picks one from the sample folder's data so the window shows
 * content. The due list is sized and refreshed before it is returned, and the part chooser is
 * returned with its grid already filtered.
 */
#include "planning/PlanningSnapshots.h"

#include "core/Base_agence.h"
#include "core/Snapshot.h"
#include "dataaccess/Dataset.h"
#include "kit/Grid.h"
#include "planning/PartChooser.h"
#include "planning/U_Entretien_Fait.h"
#include "planning/U_Entretiens_A_Prevoir.h"
#include "planning/U_Plans_Entretien.h"
#include "planning/U_Releves_Compteur.h"

#include <QApplication>
#include <QLineEdit>

namespace {

// The sample folder's vehicle with the most readings.
QVariant busiestVehicle(da::Connection& connection) {
    // The tie on the count is broken by the lowest ID_VEHICULE, so the same vehicle is picked on
    // every run.
    return connection.scalar(
        QStringLiteral("select first 1 ID_VEHICULE from RELEVE_COMPTEUR group by ID_VEHICULE "
                       "order by count(*) desc, ID_VEHICULE"));
}

} // namespace

void registerPlanningSnapshots(SnapshotRegistry& registry) {
    registry.add(QStringLiteral("TF_Entretiens_A_Prevoir"), [](TDataModule1& data) -> QWidget* {
        auto* window = new TF_Entretiens_A_Prevoir(data.connection());
        // The due list is given a fixed size and filled before it is returned, so the snapshot
        // shows loaded rows at that size.
        window->resize(1400, 720);
        window->refresh();
        return window;
    });
    registry.add(QStringLiteral("TF_Plans_Entretien"),
                 [](TDataModule1& data) -> QWidget* { return new TF_Plans_Entretien(data.connection()); });
    registry.add(QStringLiteral("TF_Releves_Compteur"), [](TDataModule1& data) -> QWidget* {
        return new TF_Releves_Compteur(data.connection(), busiestVehicle(data.connection()));
    });
    registry.add(QStringLiteral("TF_Entretien_Fait"), [](TDataModule1& data) -> QWidget* {
        // The plan with the lowest ID_PLAN is used, so the choice is the same on every run.
        const QVariant plan =
            data.connection().scalar(QStringLiteral("select min(ID_PLAN) from PLAN_ENTRETIEN"));
        return new TF_Entretien_Fait(data.connection(), busiestVehicle(data.connection()), plan);
    });
    registry.add(QStringLiteral("TF_Choix_Piece_Plan"), [](TDataModule1& data) -> QWidget* {
        auto* chooser = new TF_Choix_Piece_Plan(data.connection());
        // The grid is narrowed to rows matching "huile" before the window is returned.
        chooser->grid()->setFilterText(QStringLiteral("huile"));
        return chooser;
    });
}
