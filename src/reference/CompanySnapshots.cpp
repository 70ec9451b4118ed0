#include "core/Base_agence.h"
#include "core/Snapshot.h"
#include "reference/Entreprise.h"
#include "reference/ReferenceSnapshots.h"
#include "reference/U_banque.h"

// Registers, under their class names, factories that build the company window and the bank window
// on the data module's connection.
void registerCompanySnapshots(SnapshotRegistry& registry) {
    registry.add(QStringLiteral("TF_entreprise"),
                 [](TDataModule1& data) { return new TF_entreprise(data.connection()); });
    registry.add(QStringLiteral("TF_banque"),
                 [](TDataModule1& data) { return new TF_banque(data.connection()); });
}
