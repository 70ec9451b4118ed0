// Times an office's first import through the screens' "Importer…": a parts catalogue and a
// vehicle list saved by a spreadsheet program, read, checked against the working folder
// (lookups by name, coded values, column lengths, duplicates in the file and in the folder) and
// written through the screens' insert procedures in one transaction. Targets: dry run (read and
// checks) at most 2 s, import at most 5 s, with the desktop's accessibility on as well as off (the
// dialog is shown, so a screen reader's bridge sees every change of its grid).
#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/StoredProc.h"
#include "kit/DialogService.h"
#include "kit/ImportDialog.h"
#include "kit/ImportPreviewModel.h"
#include "reference/RecordImport.h"
#include "reference/U_Operation_entretion.h"
#include "reference/U_vehicule.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <xlsxwriter.h>

namespace {

// A workbook as an office program would hold the list: one header row, then the rows.
void writeWorkbook(const QString& path, const QStringList& header, int rows,
                   const std::function<QStringList(int)>& row) {
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Liste");
    for (int c = 0; c < header.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), header[c].toUtf8().constData(), nullptr);
    for (int r = 0; r < rows; ++r) {
        const QStringList cells = row(r);
        for (int c = 0; c < cells.size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), cells[c].toUtf8().constData(),
                                   nullptr);
    }
    workbook_close(workbook);
}

// The screen's own import, as "Importer…" runs it: the dialog reads the file and matches its
// headers, the dry run checks every row through the screen's description (lookups by name,
// coded values, column lengths, stored duplicates read once), the import writes through the
// screen's insert procedure in one transaction.
void run(const QString& name, reference::RecordMaintenanceScreen& screen, da::Connection& db,
         const QString& file, int expectedRows, const QStringList& messages) {
    kit::ImportDialog dialog(db, std::make_unique<reference::RecordImport>(db, screen.description()), name);
    dialog.show();
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    if (!dialog.loadFile(file)) {
        std::printf("%s: %s\n", qPrintable(name), qPrintable(messages.value(messages.size() - 1)));
        return;
    }
    const qint64 readMs = clock.elapsed();
    dialog.verify();
    const qint64 dryRunMs = clock.elapsed();
    const int accepted = dialog.preview()->acceptedCount();
    clock.restart();
    dialog.runImport();
    const qint64 importMs = clock.elapsed();
    const QString summary = messages.value(messages.size() - 1).section(u'\n', 0, 0);
    std::printf("%-28s read %5lld ms  dry run (read included) %5lld ms (target <= 2000)  import %5lld ms "
                "(target <= 5000)  %d/%d rows accepted: %s%s\n",
                qPrintable(name), readMs, dryRunMs, importMs, accepted, dialog.preview()->rowCount(),
                qPrintable(summary), dialog.importedCount() == expectedRows ? "" : "  FAULT");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_import SCHEMA.sql [parts vehicles]\n");
        return 2;
    }
    const int parts = args.size() > 2 ? args[2].toInt() : 5000;
    const int vehicles = args.size() > 3 ? args[3].toInt() : 1000;
    QFile schema(args[1]);
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_import: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    QTemporaryDir dir;
    const QString database = dir.filePath("IMPORT.TRV");
    da::DatabaseCreator::create(database, {QString::fromUtf8(schema.readAll())});
    {
        da::Connection db;
        db.open(database);
        for (int i = 1; i <= 30; ++i)
            da::StoredProc(db, "FAMILLIES_PIECES_INS")
                .set("FAMILLIE_PIECES", QStringLiteral("FAMILLE %1").arg(i))
                .execute();
        for (int i = 1; i <= 12; ++i)
            da::StoredProc(db, "SUBDIVISION_INS")
                .set("LEB_SUBDIVISION", QStringLiteral("ANNEXE %1").arg(i))
                .execute();
    }

    const QString partsFile = dir.filePath("pieces.xlsx");
    writeWorkbook(partsFile, {"Référence", "Désignation", "Famille", "Unité", "Observation"}, parts,
                  [](int r) {
                      return QStringList{QStringLiteral("REF-%1").arg(r, 6, 10, QChar('0')),
                                         QStringLiteral("Pièce de rechange n° %1").arg(r),
                                         QStringLiteral("Famille %1").arg(r % 30 + 1), r % 2 ? "U" : "L",
                                         r % 7 ? QString() : QStringLiteral("Commandée chez le fournisseur")};
                  });
    const QString vehiclesFile = dir.filePath("vehicules.xlsx");
    writeWorkbook(vehiclesFile, {"Immatricule", "Type", "Véhicule", "Annexe(s)", "Marque", "Etat"}, vehicles,
                  [](int r) {
                      return QStringList{
                          QStringLiteral("%1-116-%2").arg(r, 5, 10, QChar('0')).arg(r % 48 + 1),
                          r % 4 ? "Le Camion" : "le véhicule",
                          QStringLiteral("Camion %1").arg(r),
                          QStringLiteral("annexe %1").arg(r % 12 + 1),
                          r % 3 ? "Renault" : "Mercedes",
                          r % 10 ? "Active" : "Bloque"};
                  });

    // A screen reader's bridge comes up once the accessibility bus has answered.
    QElapsedTimer waited;
    waited.start();
    while (!QAccessible::isActive() && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::printf("accessibility %s\n",
                QAccessible::isActive() ? "on (an assistive technology listens)" : "off");

    // Nobody answers: the bench reads the messages the import shows.
    QStringList messages;
    kit::DialogService::install(std::make_unique<kit::UnattendedDialogs>(
        [&messages](const QString&, const QString& text) { messages << text; }));
    try {
        da::Connection db;
        db.open(database);
        TF_Operation_entretion partsScreen(db);
        run(QStringLiteral("%1 parts (XLSX)").arg(parts), partsScreen, db, partsFile, parts, messages);
        TF_vehicule vehiclesScreen(db);
        run(QStringLiteral("%1 vehicles (XLSX)").arg(vehicles), vehiclesScreen, db, vehiclesFile, vehicles,
            messages);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_import: %s\n", e.what());
        return 1;
    }
    return 0;
}
