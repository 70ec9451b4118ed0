// The import engine on its own: headers matched to the screen's captions, the mapping the
// user changes, the dry run's verdicts (required cells, the caller's checks, duplicates in
// the file), its preview model, the CSV of rejected rows, and the import itself landing whole
// or not at all in a real working folder.
#include "TestSite.h"
#include "dataaccess/DbError.h"
#include "dataaccess/StoredProc.h"
#include "dataaccess/Transaction.h"
#include "kit/Import.h"
#include "kit/ImportPreviewModel.h"
#include "sheets/CsvReader.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QtTest>

using namespace kit;
using sheets::Row;

namespace {

QList<ImportField> vehicleFields() {
    return {
        {"IMATRTICULE_VEHICULE", "Immatricule", {}, true},
        {"MAT_SERIE", "N° Serie"},
        {"NOM_VEHICULE", "Véhicule", {"Désignation"}},
        {"LEB_SUBDIVISION", "Annexe(s)"},
        {"MARQUE_VEHICULE", "Marque"},
        {"BLOQUE_VEHICULE", "Etat"},
    };
}

sheets::Table table(const QVector<Row>& rows) {
    sheets::Table t;
    t.rows = rows;
    return t;
}

QVector<int> sources(const ColumnMapping& mapping) {
    QVector<int> result;
    for (int f = 0; f < mapping.fieldCount(); ++f)
        result << mapping.sourceOf(f);
    return result;
}

// Lines and verdicts in one text per row, so a failure shows the whole dry run.
QStringList verdicts(const QVector<ImportRow>& rows) {
    QStringList result;
    for (const ImportRow& row : rows)
        result << QStringLiteral("%1 %2 %3")
                      .arg(row.line)
                      .arg(row.accepted() ? "ok" : "rejet", row.message)
                      .trimmed();
    return result;
}

} // namespace

class TestImport : public QObject {
    Q_OBJECT

private slots:
    void headersMatchTheCaptions_data() {
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QVector<int>>("expected"); // file column of each field, -1 for none

        QTest::newRow("as the screen writes them")
            << QStringList{"Immatricule", "N° Serie", "Véhicule", "Annexe(s)", "Marque", "Etat"}
            << QVector<int>{0, 1, 2, 3, 4, 5};
        QTest::newRow("case, accents and spaces")
            << QStringList{"ÉTAT", " marque ", "annexe (s)", "VEHICULE", "n°série", "IMMATRICULE"}
            << QVector<int>{5, 4, 3, 2, 1, 0};
        QTest::newRow("alias, unknown and missing headers")
            << QStringList{"Observation", "Designation", "Immatricule"} << QVector<int>{2, -1, 1, -1, -1, -1};
        QTest::newRow("a repeated header fills one field")
            << QStringList{"Marque", "Marque", "Immatricule"} << QVector<int>{2, -1, -1, -1, 0, -1};
        QTest::newRow("empty headers match nothing")
            << QStringList{"", "", ""} << QVector<int>{-1, -1, -1, -1, -1, -1};
    }

    void headersMatchTheCaptions() {
        QFETCH(QStringList, headers);
        QFETCH(QVector<int>, expected);
        Row header;
        for (const QString& h : headers)
            header << (h.isEmpty() ? QVariant() : QVariant(h));
        QCOMPARE(sources(ColumnMapping(vehicleFields(), header)), expected);
    }

    void theUserChangesTheMapping() {
        ColumnMapping mapping(vehicleFields(), Row{"Immat.", "Marque", "Numéro de série"});
        QCOMPARE(sources(mapping), (QVector<int>{-1, -1, -1, -1, 1, -1}));
        QCOMPARE(mapping.missingRequired(vehicleFields()), QStringList{"Immatricule"});
        mapping.assign(0, 0);
        mapping.assign(1, 2);
        QCOMPARE(sources(mapping), (QVector<int>{0, 2, -1, -1, 1, -1}));
        QVERIFY(mapping.missingRequired(vehicleFields()).isEmpty());
        QCOMPARE(mapping.fieldOf(2), 1);
        // A column given to another field leaves the field that had it.
        mapping.assign(2, 1);
        QCOMPARE(sources(mapping), (QVector<int>{0, 2, 1, -1, -1, -1}));
        mapping.assign(0, -1);
        QCOMPARE(mapping.sourceOf(0), -1);
        QCOMPARE(mapping.missingRequired(vehicleFields()), QStringList{"Immatricule"});
        mapping.assign(42, 0); // no such field: nothing changes
        QCOMPARE(sources(mapping), (QVector<int>{-1, 2, 1, -1, -1, -1}));
    }

    void dryRunGivesEachRowItsVerdict() {
        const QVector<Row> rows{
            {"Immatricule", "Annexe(s)", "Véhicule", "Mise en service"},
            {"100-A-16", "Oran", "Camion", QDate(2019, 3, 15)},
            {QVariant(), "Oran", "Sans immatricule"},
            {"200-B-16", "Tlemcen", "Annexe inconnue"},
            {},
            {" 100-a-16 ", "Oran", "Doublon, autre casse"},
            {12345.0, "ORAN", "Immatricule en nombre"},
            {"300-C-16", "Tlemcen", "Rejeté avant d'être vu"},
            {"300-C-16", "Oran", "Pas un doublon du rejet"},
        };
        QList<ImportField> fields = vehicleFields();
        fields << ImportField{"DATE_SERVICE", "Mise en service"};
        const ColumnMapping mapping(fields, rows.first());
        const QHash<QString, int> subdivisions{{"ORAN", 1}};
        QStringList checked;
        const ImportCheck check = [&](ImportRow& row) -> QString {
            checked << row.text("IMATRTICULE_VEHICULE");
            const QString name = row.text("LEB_SUBDIVISION").toUpper();
            if (!subdivisions.contains(name))
                return QStringLiteral("Annexe inconnue : %1").arg(row.text("LEB_SUBDIVISION"));
            row.values.insert("ID_SUBDIVISION", subdivisions.value(name));
            return {};
        };
        const QVector<ImportRow> result =
            checkRows(table(rows), fields, mapping, check, "IMATRTICULE_VEHICULE");
        QCOMPARE(verdicts(result), (QStringList{
                                       "2 ok",
                                       "3 rejet La colonne « Immatricule » est obligatoire.",
                                       "4 rejet Annexe inconnue : Tlemcen",
                                       "6 rejet Déjà présent à la ligne 2 du fichier.",
                                       "7 ok",
                                       "8 rejet Annexe inconnue : Tlemcen",
                                       "9 ok",
                                   }));
        // The caller's check never sees a row that misses a required cell.
        QVERIFY(!checked.contains(QString()));
        QCOMPARE(result[0].values.value("ID_SUBDIVISION"), QVariant(1));
        QCOMPARE(result[0].text("DATE_SERVICE"), QString("15/03/2019"));
        QCOMPARE(result[4].text("IMATRTICULE_VEHICULE"), QString("12345"));
        QCOMPARE(result[0].text("MARQUE_VEHICULE"), QString()); // not in the file

        ImportPreviewModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setFields(fields);
        model.setRows(result);
        QCOMPARE(model.rowCount(), 7);
        QCOMPARE(model.columnCount(), 3 + int(fields.size()));
        QCOMPARE(model.acceptedCount(), 3);
        QCOMPARE(model.rejectedCount(), 4);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Résultat"));
        QCOMPARE(model.headerData(ImportPreviewModel::FirstFieldColumn, Qt::Horizontal).toString(),
                 QString("Immatricule"));
        QCOMPARE(model.index(2, ImportPreviewModel::LineColumn).data().toInt(), 4);
        QCOMPARE(model.index(2, ImportPreviewModel::VerdictColumn).data().toString(), QString("Rejeté"));
        QCOMPARE(model.index(2, ImportPreviewModel::MessageColumn).data().toString(),
                 QString("Annexe inconnue : Tlemcen"));
        QCOMPARE(model.index(2, ImportPreviewModel::MessageColumn).data(Qt::ToolTipRole).toString(),
                 QString("Annexe inconnue : Tlemcen"));
        QCOMPARE(model.index(0, ImportPreviewModel::VerdictColumn).data().toString(), QString("Accepté"));
        QVERIFY(model.index(2, 0).data(Qt::ForegroundRole).isValid());
        QVERIFY(!model.index(0, 0).data(Qt::ForegroundRole).isValid());
        model.setRows({});
        QCOMPARE(model.rowCount(), 0);
    }

    void rejectedRowsReadBackAsCsv() {
        const QList<ImportField> fields{{"REF", "Référence", {}, true}, {"LIB", "Libellé"}};
        QVector<ImportRow> rows(3);
        rows[0].line = 2;
        rows[0].cells = {{"REF", "P-1"}, {"LIB", "Filtre"}};
        rows[1].line = 5;
        rows[1].cells = {{"REF", "P-2"}, {"LIB", "Joint; \"spécial\"\nlong"}};
        rows[1].values = {{"REF", 77}}; // what the check made of it is not what the user typed
        rows[1].reject("Famille inconnue : FREINS");
        rows[2].line = 9;
        rows[2].cells = {{"REF", 3.0}};
        rows[2].reject("Unité inconnue; voir la liste");
        const QByteArray csv = rejectedRowsCsv(rows, fields);
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        const sheets::Table back = sheets::readCsv(csv);
        QCOMPARE(back.rows,
                 (QVector<Row>{{"Ligne", "Référence", "Libellé", "Motif du rejet"},
                               {"5", "P-2", "Joint; \"spécial\"\nlong", "Famille inconnue : FREINS"},
                               {"9", "3", QVariant(), "Unité inconnue; voir la liste"}}));
    }

    void importLandsWholeOrNotAtAll_data() {
        QTest::addColumn<int>("cancelAt");    // 0: never
        QTest::addColumn<QString>("badLine"); // a registration the database refuses
        QTest::addColumn<int>("imported");
        QTest::addColumn<QString>("error");
        QTest::newRow("all accepted rows") << 0 << QString() << 3 << QString();
        QTest::newRow("cancelled") << 2 << QString() << 0 << QString();
        QTest::newRow("cancelled on the last row") << 3 << QString() << 0 << QString();
        QTest::newRow("a row refused") << 0 << QString(31, u'X') << 0 << QString("Ligne 6 : ");
    }

    void importLandsWholeOrNotAtAll() {
        QFETCH(int, cancelAt);
        QFETCH(QString, badLine);
        QFETCH(int, imported);
        QFETCH(QString, error);
        TestSite site;
        site.addWorkingFolder("ATELIER.TRV", false);
        auto db = site.connect();
        const QVector<Row> rows{
            {"Immatricule", "Véhicule"}, {"100-A-16", "Camion"},
            {QVariant(), "Rejeté"},      {"200-B-16", "Bus"},
            {"100-A-16", "Doublon"},     {badLine.isEmpty() ? "300-C-16" : badLine, "Car"},
        };
        const QList<ImportField> fields = vehicleFields();
        const QVector<ImportRow> checked =
            checkRows(table(rows), fields, ColumnMapping(fields, rows.first()), {}, "IMATRTICULE_VEHICULE");
        QCOMPARE(verdicts(checked).size(), 5);

        QStringList written;
        QVector<int> totals;
        const ImportOutcome outcome = runImport(
            *db, checked,
            [&](const ImportRow& row) {
                da::StoredProc(*db, "VEHICULE_INS")
                    .set("IMATRTICULE_VEHICULE", row.text("IMATRTICULE_VEHICULE"))
                    .set("NOM_VEHICULE", row.text("NOM_VEHICULE"))
                    .set("ID_SUBDIVISION", 1)
                    .execute();
                written << row.text("NOM_VEHICULE");
            },
            [&](int done, int total) {
                totals << total;
                return done != cancelAt;
            });
        QCOMPARE(outcome.imported, imported);
        QCOMPARE(outcome.cancelled, cancelAt > 0);
        QVERIFY2(error.isEmpty() ? outcome.error.isEmpty() : outcome.error.startsWith(error),
                 qPrintable(outcome.error));
        QCOMPARE(outcome.ok(), imported > 0);
        QVERIFY(!written.contains("Rejeté") && !written.contains("Doublon"));
        QVERIFY(totals.isEmpty() || totals.first() == 3);

        auto other = site.connect();
        QCOMPARE(other->scalar("select count(*) from VEHICULE").toInt(), imported);
        if (imported)
            QCOMPARE(other->select("select NOM_VEHICULE from VEHICULE order by ID_VEHICULE").rows,
                     (QVector<da::Row>{{"Camion"}, {"Bus"}, {"Car"}}));
    }

    void importWhileAnotherTransactionRunsIsRefused() {
        TestSite site;
        site.addWorkingFolder("ATELIER.TRV", false);
        auto db = site.connect();
        da::Transaction pending(*db);
        ImportRow row;
        row.line = 2;
        const ImportOutcome outcome = runImport(*db, {row}, [](const ImportRow&) {});
        QVERIFY(!outcome.ok());
        QVERIFY(!outcome.error.isEmpty());
        QCOMPARE(outcome.imported, 0);
    }
};

QTEST_MAIN(TestImport)
#include "tst_import.moc"
