// Times an office's first import: a parts catalogue and a vehicle list saved by a spreadsheet
// program, read, checked against the working folder (lookups by name, column lengths,
// duplicates in the file and in the folder) and written through the insert procedures in one
// transaction. Targets: dry run (read and checks) at most 2 s, import at most 5 s.
#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/StoredProc.h"
#include "kit/Import.h"
#include "sheets/SheetReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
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

QHash<QString, int> keysByName(const da::Connection& db, const QString& sql) {
    QHash<QString, int> keys;
    for (const da::Row& row : db.select(sql).rows)
        keys.insert(row[1].toString().trimmed().toUpper(), row[0].toInt());
    return keys;
}

QSet<QString> existing(const da::Connection& db, const QString& sql) {
    QSet<QString> values;
    for (const da::Row& row : db.select(sql).rows)
        values.insert(row[0].toString().trimmed().toUpper());
    return values;
}

struct Case {
    QString name;
    QString file;
    QList<kit::ImportField> fields;
    QString keyField;
    QString table;
    std::function<kit::ImportCheck(const da::Connection&)> check;
    std::function<kit::ImportWriter(const da::Connection&)> writer;
};

// Lengths of the text columns a row writes, read once from the catalogue.
QString tooLong(const da::Connection& db, const QString& table, const kit::ImportRow& row,
                const QList<kit::ImportField>& fields) {
    for (const kit::ImportField& field : fields) {
        const int length = db.textColumnLength(table, field.key);
        if (length > 0 && row.text(field.key).size() > length)
            return QStringLiteral("« %1 » dépasse %2 caractères.").arg(field.caption).arg(length);
    }
    return {};
}

void run(const Case& c, const QString& databasePath, int expectedRows) {
    da::Connection db;
    db.open(databasePath);
    QElapsedTimer clock;
    clock.start();
    const sheets::ReadResult read = sheets::read(c.file);
    const qint64 readMs = clock.elapsed();
    if (!read.ok()) {
        std::printf("%s: %s\n", qPrintable(c.name), qPrintable(read.error));
        return;
    }
    const kit::ColumnMapping mapping(c.fields, read.table.rows.value(0));
    const QVector<kit::ImportRow> rows =
        kit::checkRows(read.table, c.fields, mapping, c.check(db), c.keyField);
    const qint64 dryRunMs = clock.elapsed();
    int accepted = 0;
    for (const kit::ImportRow& row : rows)
        accepted += row.accepted() ? 1 : 0;
    clock.restart();
    const kit::ImportOutcome outcome = kit::runImport(db, rows, c.writer(db));
    const qint64 importMs = clock.elapsed();
    std::printf("%-28s read %5lld ms  dry run %5lld ms (target <= 2000)  import %5lld ms (target <= 5000)  "
                "%d/%d rows accepted, %d imported%s\n",
                qPrintable(c.name), readMs, dryRunMs, importMs, accepted, int(rows.size()), outcome.imported,
                outcome.ok() && outcome.imported == expectedRows ? ""
                                                                 : qPrintable("  FAULT " + outcome.error));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
    writeWorkbook(vehiclesFile, {"Immatricule", "N° Serie", "Véhicule", "Annexe(s)", "Marque", "Etat"},
                  vehicles, [](int r) {
                      return QStringList{
                          QStringLiteral("%1-116-%2").arg(r, 5, 10, QChar('0')).arg(r % 48 + 1),
                          QStringLiteral("VF%1").arg(r * 7919, 12, 10, QChar('0')),
                          QStringLiteral("Camion %1").arg(r),
                          QStringLiteral("annexe %1").arg(r % 12 + 1),
                          r % 3 ? "Renault" : "Mercedes",
                          r % 10 ? "Active" : "Bloque"};
                  });

    const QList<kit::ImportField> partFields{{"REF_PIECES", "Référence", {}, true},
                                             {"LIBELLE_PIECES", "Désignation", {}, true},
                                             {"FAMILLIE_PIECES", "Famille", {}, true},
                                             {"UNITE_PIECES", "Unité"},
                                             {"OBSERVATION_PIECES", "Observation"}};
    const Case partsCase{
        QStringLiteral("%1 parts (XLSX)").arg(parts),
        partsFile,
        partFields,
        "REF_PIECES",
        "BIB_PIECES",
        [partFields](const da::Connection& db) -> kit::ImportCheck {
            const auto families =
                keysByName(db, "select ID_FAMILLIE_PIECES, FAMILLIE_PIECES from FAMILLIES_PIECES");
            const auto known = existing(db, "select REF_PIECES from BIB_PIECES");
            return [&db, families, known, partFields](kit::ImportRow& row) -> QString {
                if (known.contains(row.text("REF_PIECES").toUpper()))
                    return QStringLiteral("Référence déjà enregistrée.");
                const auto family = families.constFind(row.text("FAMILLIE_PIECES").toUpper());
                if (family == families.constEnd())
                    return QStringLiteral("Famille inconnue : %1").arg(row.text("FAMILLIE_PIECES"));
                row.values.insert("ID_FAMILLIE_PIECES", *family);
                return tooLong(db, "BIB_PIECES", row, partFields);
            };
        },
        [](const da::Connection& db) -> kit::ImportWriter {
            return [&db](const kit::ImportRow& row) {
                da::StoredProc(db, "BIB_PIECES_INS")
                    .set("REF_PIECES", row.text("REF_PIECES"))
                    .set("LIBELLE_PIECES", row.text("LIBELLE_PIECES"))
                    .set("ID_FAMILLIE_PIECES", row.values.value("ID_FAMILLIE_PIECES"))
                    .set("UNITE_PIECES", row.text("UNITE_PIECES"))
                    .set("OBSERVATION_PIECES", row.text("OBSERVATION_PIECES"))
                    .execute();
            };
        }};

    const QList<kit::ImportField> vehicleFields{{"IMATRTICULE_VEHICULE", "Immatricule", {}, true},
                                                {"MAT_SERIE", "N° Serie"},
                                                {"NOM_VEHICULE", "Véhicule"},
                                                {"LEB_SUBDIVISION", "Annexe(s)", {}, true},
                                                {"MARQUE_VEHICULE", "Marque"},
                                                {"BLOQUE_VEHICULE", "Etat"}};
    const Case vehiclesCase{
        QStringLiteral("%1 vehicles (XLSX)").arg(vehicles),
        vehiclesFile,
        vehicleFields,
        "IMATRTICULE_VEHICULE",
        "VEHICULE",
        [vehicleFields](const da::Connection& db) -> kit::ImportCheck {
            const auto subdivisions =
                keysByName(db, "select ID_SUBDIVISION, LEB_SUBDIVISION from SUBDIVISION");
            const auto known = existing(db, "select IMATRTICULE_VEHICULE from VEHICULE");
            return [&db, subdivisions, known, vehicleFields](kit::ImportRow& row) -> QString {
                if (known.contains(row.text("IMATRTICULE_VEHICULE").toUpper()))
                    return QStringLiteral("Immatricule déjà enregistré.");
                const auto subdivision = subdivisions.constFind(row.text("LEB_SUBDIVISION").toUpper());
                if (subdivision == subdivisions.constEnd())
                    return QStringLiteral("Annexe inconnue : %1").arg(row.text("LEB_SUBDIVISION"));
                row.values.insert("ID_SUBDIVISION", *subdivision);
                const QString state = row.text("BLOQUE_VEHICULE");
                if (!state.isEmpty() && state != "Active" && state != "Bloque")
                    return QStringLiteral("État inconnu : %1").arg(state);
                QList<kit::ImportField> texts = vehicleFields;
                texts.removeAt(3); // the subdivision is written as its key
                return tooLong(db, "VEHICULE", row, texts);
            };
        },
        [](const da::Connection& db) -> kit::ImportWriter {
            return [&db](const kit::ImportRow& row) {
                da::StoredProc(db, "VEHICULE_INS")
                    .set("IMATRTICULE_VEHICULE", row.text("IMATRTICULE_VEHICULE"))
                    .set("MAT_SERIE", row.text("MAT_SERIE"))
                    .set("NOM_VEHICULE", row.text("NOM_VEHICULE"))
                    .set("ID_SUBDIVISION", row.values.value("ID_SUBDIVISION"))
                    .set("MARQUE_VEHICULE", row.text("MARQUE_VEHICULE"))
                    .set("BLOQUE_VEHICULE", row.text("BLOQUE_VEHICULE"))
                    .execute();
            };
        }};

    try {
        run(partsCase, database, parts);
        run(vehiclesCase, database, vehicles);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_import: %s\n", e.what());
        return 1;
    }
    return 0;
}
