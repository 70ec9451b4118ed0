#include "checks/CheckSnapshots.h"

#include "checks/U_Controles.h"
#include "core/Base_agence.h"
#include "core/Snapshot.h"
#include "kit/DateBox.h"

void registerCheckSnapshots(SnapshotRegistry& registry) {
    registry.add(QStringLiteral("TF_Controles"), [](TDataModule1& data) -> QWidget* {
        auto* window = new TF_Controles(data.connection());
        window->dateFrom->setDate({});
        window->setRunInline(true);
        window->run();
        return window;
    });
}
