#include "core/Snapshot.h"
#include "reference/Entreprise.h"
#include "reference/ReferenceSnapshots.h"
#include "reference/U_banque.h"

void registerCompanySnapshots(SnapshotRegistry& registry) {
    registry.add(QStringLiteral("TF_entreprise"), [] { return new TF_entreprise; });
    registry.add(QStringLiteral("TF_banque"), [] { return new TF_banque; });
}
