#include "reference/ReferenceSnapshots.h"

#include "core/Snapshot.h"
#include "reference/U_Operation_entretion.h"
#include "reference/U_chauffeur.h"
#include "reference/U_entretien.h"
#include "reference/U_entretien_enterne.h"
#include "reference/U_famille.h"
#include "reference/U_subdivision.h"
#include "reference/U_vehicule.h"

void registerReferenceSnapshots(SnapshotRegistry& registry) {
    registry.add(QStringLiteral("TF_vehicule"), [] { return new TF_vehicule; });
    registry.add(QStringLiteral("TF_chauffeur"), [] { return new TF_chauffeur; });
    registry.add(QStringLiteral("TF_subdivision"), [] { return new TF_subdivision; });
    registry.add(QStringLiteral("TF_entretien"), [] { return new TF_entretien; });
    registry.add(QStringLiteral("TF_entretien_interne"), [] { return new TF_entretien_interne; });
    registry.add(QStringLiteral("TF_Operation_entretion"), [] { return new TF_Operation_entretion; });
    registry.add(QStringLiteral("TF_famille"), [] { return new TF_famille; });
}
