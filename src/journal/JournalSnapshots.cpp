#include "journal/JournalSnapshots.h"

#include "core/Base_agence.h"
#include "core/Snapshot.h"
#include "journal/U_Journal_Modifications.h"

void registerJournalSnapshots(SnapshotRegistry& registry) {
    registry.add(QStringLiteral("TF_Journal_Modifications"), [](TDataModule1& data) -> QWidget* {
        auto* window = new TF_Journal_Modifications(data.connection());
        // The sample folder's journal holds what made it, whenever that was.
        window->setFilter({});
        window->refresh();
        return window;
    });
}
