#include "reference/Entreprise.h"
#include "reference/U_banque.h"
#include "shell/GestionUtils.h"
#include "shell/Snapshot.h"

void registerCompanySnapshots(SnapshotRegistry& registry) {
    registry.add(QStringLiteral("TF_entreprise"), [] { return new TF_entreprise; });
    registry.add(QStringLiteral("TF_banque"), [] { return new TF_banque; });
    registry.add(QStringLiteral("TGUtils"), [] { return new TGUtils; });
}
