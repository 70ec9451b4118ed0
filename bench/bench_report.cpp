// Times the statistics sheet over generated rows: preparing the pages, writing the PDF and the
// spreadsheet, with the peak memory of the process after each step and the goals beside.
// Usage: bench_report [rows] [etat folder] [template...]
// BENCH_PREPARE_ONLY=1: the prepare alone, without the exports (for profiling it).
// BENCH_KEEP=DIR: the PDF of each template is kept there (to compare two builds' output).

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
#include <ctime>
#include <sys/resource.h>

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

struct Goal {
    int rows;
    double prepareSeconds; // 0: none
    double pdfSeconds;
    double peakMegabytes;
};

// The goals of the statistics sheets: a month of a busy folder, and ten years of it.
constexpr Goal kGoals[] = {{10000, 0.5, 1.5, 0}, {200000, 6, 0, 600}};

const Goal* goalFor(int rows) {
    for (const auto& goal : kGoals)
        if (goal.rows == rows)
            return &goal;
    return nullptr;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Wall and processor time of one step: the machine may be shared, the processor time is what
// the step itself costs.
class Step {
public:
    Step() { restart(); }
    void restart() {
        wall_.start();
        cpu_ = cpuSeconds();
    }
    QString take() {
        seconds_ = cpuSeconds() - cpu_;
        const QString text =
            QString::asprintf("%6.2f s (cpu %6.2f s)", double(wall_.elapsed()) / 1000.0, seconds_);
        restart();
        return text;
    }
    double seconds() const { return seconds_; }

private:
    QElapsedTimer wall_;
    double cpu_ = 0;
    double seconds_ = 0;
};

QString verdict(double value, double goal, const char* unit) {
    if (goal <= 0)
        return {};
    return QString::asprintf("  [goal <= %g %s: %s]", goal, unit, value <= goal ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString(argv[1]).toInt() : 10000;
    const QString etat =
        argc > 2 ? QString(argv[2]) : QDir(QFileInfo(__FILE__).absolutePath()).filePath("../etat");
    QStringList templates;
    for (int i = 3; i < argc; ++i)
        templates << QString(argv[i]);
    if (templates.isEmpty())
        templates = {"liste_operation.fr3", "liste_operation_vehicule.fr3"};
    const Goal* goal = goalFor(count);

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
    Step step;
    fill(rows, count);
    std::printf("rows: %d (generated in %s), peak memory with the rows: %.0f MB\n", count,
                qPrintable(step.take()), peakMegabytes());

    for (const QString& name : templates) {
        report::Report report;
        report.load(QDir(etat).filePath(name));
        report.setScript(
            "Memo15.visible:=false; Memo16.visible:=false; Memo100.visible:=false; Memo400.visible:=false;");
        report.bind(&rows);
        report.bind(&period);
        report.bind(&year);
        report.bind(&company);
        int calls = 0, lastDone = 0, lastTotal = 0;
        const report::Progress progress = [&](int done, int total) {
            ++calls;
            lastDone = done;
            lastTotal = total;
            return true;
        };
        std::printf("%s\n", qPrintable(name));
        step.restart();
        const bool ok = report.prepare(progress);
        const QString prepareTime = step.take();
        const double preparePeak = peakMegabytes();
        std::printf("  prepare %s  pages %d  peak %.0f MB  progress %d calls, last %d/%d%s%s%s\n",
                    qPrintable(prepareTime), report.pageCount(), preparePeak, calls, lastDone, lastTotal,
                    qPrintable(goal ? verdict(step.seconds(), goal->prepareSeconds, "s cpu") : QString()),
                    qPrintable(goal ? verdict(preparePeak, goal->peakMegabytes, "MB") : QString()),
                    ok ? "" : qPrintable("  errors: " + report.errors().join(" / ")));
        if (qEnvironmentVariableIntValue("BENCH_PREPARE_ONLY") > 0)
            continue;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("etat.pdf");
        calls = 0;
        step.restart();
        report.exportPdf(pdf, progress);
        const QString pdfTime = step.take();
        std::printf("  pdf     %s  %.1f MB  peak %.0f MB  progress %d calls, last %d/%d%s\n",
                    qPrintable(pdfTime), double(QFileInfo(pdf).size()) / 1048576.0, peakMegabytes(), calls,
                    lastDone, lastTotal,
                    qPrintable(goal ? verdict(step.seconds(), goal->pdfSeconds, "s cpu") : QString()));
        if (const QString keep = qEnvironmentVariable("BENCH_KEEP"); !keep.isEmpty())
            QFile::copy(pdf, QDir(keep).filePath(QFileInfo(name).completeBaseName() + ".pdf"));
        const QString xlsx = dir.filePath("etat.xlsx");
        calls = 0;
        step.restart();
        report.exportXlsx(xlsx, progress);
        const QString xlsxTime = step.take();
        std::printf("  xlsx    %s  %.1f MB  peak %.0f MB  progress %d calls, last %d/%d\n",
                    qPrintable(xlsxTime), double(QFileInfo(xlsx).size()) / 1048576.0, peakMegabytes(), calls,
                    lastDone, lastTotal);
        std::fflush(stdout);
    }
    return 0;
}
