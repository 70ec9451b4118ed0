#include "reference/ReferenceSnapshots.h"

#include "core/Base_agence.h"
#include "core/Snapshot.h"
#include "reference/U_Operation_entretion.h"
#include "reference/U_chauffeur.h"
#include "reference/U_entretien.h"
#include "reference/U_entretien_enterne.h"
#include "reference/U_famille.h"
#include "reference/U_subdivision.h"
#include "reference/U_vehicule.h"

void registerReferenceSnapshots(SnapshotRegistry& registry) {
    registry.add(QStringLiteral("TF_vehicule"),
                 [](TDataModule1& data) { return new TF_vehicule(data.connection()); });
    registry.add(QStringLiteral("TF_chauffeur"),
                 [](TDataModule1& data) { return new TF_chauffeur(data.connection()); });
    registry.add(QStringLiteral("TF_subdivision"),
                 [](TDataModule1& data) { return new TF_subdivision(data.connection()); });
    registry.add(QStringLiteral("TF_entretien"),
                 [](TDataModule1& data) { return new TF_entretien(data.connection()); });
    registry.add(QStringLiteral("TF_entretien_interne"),
                 [](TDataModule1& data) { return new TF_entretien_interne(data.connection()); });
    registry.add(QStringLiteral("TF_Operation_entretion"),
                 [](TDataModule1& data) { return new TF_Operation_entretion(data.connection()); });
    registry.add(QStringLiteral("TF_famille"),
                 [](TDataModule1& data) { return new TF_famille(data.connection()); });
}
