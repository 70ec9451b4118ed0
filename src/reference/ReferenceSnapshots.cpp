#include "reference/ReferenceSnapshots.h"

#include "core/Base_agence.h"
#include "core/Snapshot.h"
#include "kit/ImportDialog.h"
#include "reference/RecordImport.h"
#include "reference/U_Operation_entretion.h"
#include "reference/U_chauffeur.h"
#include "reference/U_entretien.h"
#include "reference/U_entretien_enterne.h"
#include "reference/U_famille.h"
#include "reference/U_subdivision.h"
#include "reference/U_vehicule.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The vehicles screen's import after a dry run of a list as an office keeps it: accepted rows,
// a vehicle already stored, an unknown subdivision, a state that is not one of the choices.
QWidget* vehicleImport(TDataModule1& data) {
    const reference::ScreenDescription description = TF_vehicule(data.connection()).description();
    auto* dialog = new kit::ImportDialog(
        data.connection(), std::make_unique<reference::RecordImport>(data.connection(), description),
        QStringLiteral("Importer – %1").arg(description.windowCaption));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("parc.csv")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write("Immatricule;Véhicule;Annexe(s);Marque;État;Observation\r\n"
                   "00125-116-16;Camion benne 26 T;Annexe Centrale;Renault Trucks;Active;\r\n"
                   "00126-116-16;Toyota Land Cruiser;annexe est — sétif;Toyota;bloqué;Boîte à changer\r\n"
                   "01234-114-19;Renault Kangoo;Annexe Centrale;Renault;Active;\r\n"
                   "00127-116-16;Bus 30 places;Annexe Nord;Isuzu;Active;\r\n"
                   "00128-116-16;Grue mobile;Annexe Centrale;Liebherr;En panne;\r\n"
                   "00129-116-16;Citerne 10 000 L;Annexe Centrale;Mercedes-Benz;Active;\r\n");
        file.close();
        if (dialog->loadFile(file.fileName()))
            dialog->verify();
    }
    return dialog;
}

} // namespace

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
    registry.add(QStringLiteral("ImportDialog"), vehicleImport);
}
