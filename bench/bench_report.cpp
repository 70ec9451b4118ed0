// Times the statistics sheet over generated rows: preparing the pages and writing the PDF.
// Usage: bench_report [rows] [etat folder]

#include "dataaccess/Dataset.h"
#include "report/Report.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QStringList kFields = {"ID_REPARATION",
                             "ID_SUBDIVISION",
                             "ID_VEHICULE",
                             "ID_CHAUFFEUR",
                             "NUM_BON_COMMANDE",
                             "DATE_BON_COMMANDE",
                             "DATE_ACHEVEMENT",
                             "TYPE_REPARATION",
                             "ID_ENTRETIEN",
                             "NOM_ENTRETIEN",
                             "MONTANT_REPARATION",
                             "OBSERVATION_REPARATION",
                             "NUM_REPARATION",
                             "LEB_SUBDIVISION",
                             "IMATRTICULE_VEHICULE",
                             "NOM_VEHICULE",
                             "NOM_CHAUFFEUR",
                             "INTERNE",
                             "EXTERNE",
                             "MODE_PAIMENT",
                             "DATE_PAIMENT",
                             "NUM_CHEQUE",
                             "NUM_FACTURE",
                             "LETTRE_FACTURE",
                             "DATE_FACTURE",
                             "TYPE_VEHICULE",
                             "INT_EXT",
                             "NOM_ENTRETIEN_INTERNE",
                             "ID_ENTRETIEN_INTERNE",
                             "MAT_SERIE",
                             "ID_RP",
                             "ID_REPARATION_1",
                             "ID_PIECES",
                             "LIB_PIECES",
                             "PRIX_U_PIECES",
                             "QTE_PIECES",
                             "TVA_PIECES",
                             "MONTANT_HT_PIECES",
                             "MONTANT_TTC_PIECES",
                             "OBSERVATION_PIECES",
                             "UNITE_PIECES",
                             "TYPE_REP"};

void fill(da::Dataset& rows, int count) {
    const QStringList vehicles = {"Renault Kangoo",
                                  "Toyota Hilux double cabine",
                                  "Camion benne 19 T",
                                  "Camion citerne à eau",
                                  "Chargeuse-pelleteuse 428F",
                                  "Pelle hydraulique PC210",
                                  "Groupe électrogène 60 kVA",
                                  "Peugeot 301"};
    const QStringList subdivisions = {"Annexe Centrale", "Annexe Est — Sétif",
                                      "Annexe Ouest — Bordj Bou Arréridj", "ملحقة الجنوب"};
    const QStringList parts = {
        "Filtre à huile",
        "Huile moteur 15W40",
        "Plaquettes de frein AV",
        "Révision générale (main d'oeuvre) avec contrôle complet des organes de sécurité",
        "Pneu 315/80 R22.5",
        "Batterie 12V 100Ah"};
    const QDate start(2024, 1, 1);
    for (int i = 0; i < count; ++i) {
        const int row = rows.appendRow();
        const double price = 150.0 + (i * 37) % 9000;
        const double quantity = 1 + i % 5;
        da::Row values(kFields.size());
        auto set = [&](const char* field, const QVariant& value) { values[kFields.indexOf(field)] = value; };
        set("ID_REPARATION", i / 3 + 1);
        set("NUM_BON_COMMANDE", QString("BC-%1").arg(i / 3 + 1));
        set("DATE_BON_COMMANDE", start.addDays(i / 30));
        set("DATE_ACHEVEMENT", start.addDays(i / 30 + 2));
        set("LEB_SUBDIVISION", subdivisions[i % subdivisions.size()]);
        set("NOM_VEHICULE", vehicles[(i / 3) % vehicles.size()]);
        set("IMATRTICULE_VEHICULE", QString("%1-114-19").arg(1000 + (i / 3) % vehicles.size()));
        set("LIB_PIECES", parts[i % parts.size()]);
        set("PRIX_U_PIECES", price);
        set("QTE_PIECES", quantity);
        set("MONTANT_HT_PIECES", price * quantity);
        set("MONTANT_TTC_PIECES", price * quantity * 1.19);
        set("TYPE_REP", i % 2 ? "Externe" : "Interne");
        for (int f = 0; f < kFields.size(); ++f)
            rows.setValue(row, kFields[f], values[f]);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString(argv[1]).toInt() : 10000;
    const QString etat =
        argc > 2 ? QString(argv[2]) : QDir(QFileInfo(__FILE__).absolutePath()).filePath("../etat");

    da::Dataset rows("Liste_operation", kFields);
    da::Dataset period("data_bon", {"Da1", "da2", "mois_periode"});
    period.appendRow();
    period.setValue(0, "mois_periode", "janvier");
    da::Dataset year("annee_bon2", {"annee_bon1"});
    year.appendRow();
    year.setValue(0, "annee_bon1", "2024");
    da::Dataset company("entete1", {"RAISON_SOCIALE"});
    company.appendRow();
    company.setValue(0, "RAISON_SOCIALE", "ENTREPRISE DES TRAVAUX ROUTIERS DE SÉTIF");
    QElapsedTimer timer;
    timer.start();
    fill(rows, count);
    const qint64 generated = timer.restart();

    std::printf("rows: %d (generated in %lld ms)\n", count, generated);
    for (const char* name : {"liste_operation.fr3", "liste_operation_vehicule.fr3"}) {
        report::Report report;
        report.load(QDir(etat).filePath(name));
        report.setScript(
            "Memo15.visible:=false; Memo16.visible:=false; Memo100.visible:=false; Memo400.visible:=false;");
        report.bind(&rows);
        report.bind(&period);
        report.bind(&year);
        report.bind(&company);
        timer.restart();
        const bool ok = report.prepare();
        const qint64 prepared = timer.restart();
        QTemporaryDir dir;
        const QString pdf = dir.filePath("etat.pdf");
        report.exportPdf(pdf);
        const qint64 exported = timer.restart();
        const QString xlsx = dir.filePath("etat.xlsx");
        report.exportXlsx(xlsx);
        const qint64 spreadsheet = timer.restart();
        std::printf("%-30s pages %4d  prepare %6lld ms  pdf %6lld ms (%.1f MB)  xlsx %6lld ms%s\n", name,
                    report.pageCount(), prepared, exported, QFileInfo(pdf).size() / 1048576.0, spreadsheet,
                    ok ? "" : qPrintable("  errors: " + report.errors().join(" / ")));
    }
    return 0;
}
