// "Importer…" on the reference screens: the same list saved by every office program gives
// the same rows, headers are matched whatever their case and accents, each rejected row says
// why (unknown subdivision, over-long registration, coded value, duplicate in the file or in
// the folder), a missing subdivision or family is created when asked, and an import lands
// whole or not at all.
#include "ScreenFixture.h"
#include "SheetFiles.h"
#include "kit/GridExport.h"
#include "kit/ImportDialog.h"
#include "kit/ImportPreviewModel.h"
#include "reference/RecordImport.h"
#include "sheets/SheetReader.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTimer>

using kit::ImportDialog;
using kit::ImportRow;
using reference::RecordImport;
using sheets::Row;

namespace {

// Holds both a quote and a semicolon, which forces CSV quoting with a doubled quote.
const QString kObservation = QStringLiteral("Pneus \"neufs\"; révision");
// 31 characters, one more than the registration column admits.
const QString kTooLong = QString(31, u'X');

// The vehicles an office keeps in its spreadsheet, headers typed in their own way. Sample
// subdivision 2 is "Annexe Est — Sétif"; "01234-114-19" is a sample vehicle already stored.
QVector<Row> vehicleRows(bool typed) {
    // Spreadsheet files carry 1500 as a number and CSV carries it as text. Both must give "1500".
    const QVariant thousand = typed ? QVariant(1500.0) : QVariant(QStringLiteral("1500"));
    return {
        {"IMMATRICULE", "véhicule", "Annexe(s)", "MARQUE", "État", "Observation"},
        {"ab-123-16", "Camion benne", "Annexe Centrale", "Renault", "Active", kObservation},
        {"678-B-9", "Bus", "annexe est — sétif", "Isuzu", "bloqué", thousand},
        {"01234-114-19", "Kangoo", "Annexe Centrale", "Renault", "Active", QVariant()},
        {"678-b-9", "Bus bis", "Annexe Centrale", "Isuzu", QVariant(), QVariant()},
        {kTooLong, "Long", "Annexe Centrale", QVariant(), QVariant(), QVariant()},
        {"300-C-16", "Car", "Annexe Nord", QVariant(), QVariant(), QVariant()},
        {"400-D-16", "Grue", "Annexe Centrale", QVariant(), "En panne", QVariant()},
        {QVariant(), "Sans immatricule", "Annexe Centrale", QVariant(), QVariant(), QVariant()},
    };
}

// The verdicts the rows above get, whatever file they came in.
QStringList expectedVehicleVerdicts() {
    return {
        "2 Accepté AB-123-16 | Camion benne | 1 | Renault | Active | " + kObservation + " | ",
        "3 Accepté 678-B-9 | Bus | 2 | Isuzu | Bloque | 1500 | ",
        "4 Rejeté Déjà enregistré : Immatricule / N° Serie « 01234-114-19 ».",
        "5 Rejeté Déjà présent à la ligne 3 du fichier.",
        "6 Rejeté « Immatricule / N° Serie » a 31 caractères ; la colonne IMATRTICULE_VEHICULE en admet 30 "
        "au plus.",
        "7 Rejeté « Annexes » : « Annexe Nord » n'existe pas.",
        "8 Rejeté « Etat » : « En panne » n'est pas une valeur permise (Active, Bloque).",
        "9 Rejeté La colonne « Immatricule / N° Serie » est obligatoire.",
    };
}

// A value as the preview would write it; a null key as nothing.
QString shown(const QVariant& value) {
    return value.isNull() ? QString() : ImportRow::textOf(value);
}

QStringList verdicts(const QVector<ImportRow>& rows) {
    QStringList lines;
    for (const ImportRow& row : rows) {
        // For example "3 Accepté" or "6 Rejeté".
        QString line = QStringLiteral("%1 %2").arg(row.line).arg(row.accepted() ? "Accepté" : "Rejeté");
        if (row.accepted()) {
            QStringList values;
            // An accepted row shows six values, then its message, which is empty for a plain
            // acceptance; hence the trailing " | ".
            for (const char* column : {"IMATRTICULE_VEHICULE", "NOM_VEHICULE", "ID_SUBDIVISION",
                                       "MARQUE_VEHICULE", "BLOQUE_VEHICULE", "OBSERVATION_VEHICULE"})
                values << shown(row.values.value(column));
            line += ' ' + values.join(" | ") + " | " + row.message;
        } else {
            line += ' ' + row.message;
        }
        lines << line;
    }
    return lines;
}

// Text as a French office program saves it: fields between ';', quoted where needed.
QString csvText(const QVector<Row>& rows) {
    QString text;
    for (const Row& row : rows) {
        QStringList cells;
        for (const QVariant& cell : row) {
            QString value = cell.toString();
            // A cell with ';' or '"' is put between quotes, with inner quotes doubled.
            if (value.contains(';') || value.contains('"'))
                value = '"' + value.replace("\"", "\"\"") + '"';
            cells << value;
        }
        text += cells.join(';') + "\r\n";
    }
    return text;
}

// The em dash and the euro sign get their Windows-1252 bytes. Other characters are written as
// their low byte, which for the Latin-1 letters used here is the same byte.
QByteArray windows1252(const QString& text) {
    QByteArray bytes;
    for (QChar c : text)
        bytes += c == QChar(0x2014) ? '\x97' : c == QChar(0x20AC) ? '\x80' : char(c.unicode());
    return bytes;
}

// Warns and returns null instead of stopping the run; the callers' checks then fail.
template <typename T> T* child(QWidget* parent, const QString& name) {
    T* found = parent->findChild<T*>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

void click(QWidget* parent, const QString& name) {
    auto* button = child<QPushButton>(parent, name);
    // The button must exist and be enabled before it is clicked.
    QVERIFY2(button && button->isEnabled(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Chooses the sheet as the user does in the sheet box.
void chooseSheet(ImportDialog& dialog, const QString& sheet) {
    auto* box = child<QComboBox>(&dialog, "sheetBox");
    // The sheet box must be offered to the user.
    QVERIFY(box->isVisible());
    const int index = box->findText(sheet);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, so it is emitted by hand to reach the dialog as a
    // user's choice would.
    emit box->activated(index);
}

// Runs "Importer…" of the screen; act drives the import dialog while it is up, then it closes.
void runImportDialog(ScreenFixture& f, const std::function<void(ImportDialog&)>& act) {
    bool ran = false;
    // The dialog is modal, so the zero timer runs inside its loop. The item-model tester checks
    // the preview model while act drives it.
    QTimer::singleShot(0, f.screen.get(), [&] {
        auto* dialog = f.screen->findChild<ImportDialog*>();
        if (!dialog)
            return;
        QAbstractItemModelTester tester(dialog->preview());
        act(*dialog);
        ran = true;
        dialog->reject();
    });
    f.click("importButton");
    // Fails if no import dialog appeared under the screen.
    QVERIFY(ran);
}

// The rows a list shows, column by column as captioned, the record number left out (a new
// folder numbers its records anew); sorted, as two folders may list them in another order.
QStringList shownRows(const kit::Grid& grid) {
    const QAbstractItemModel* model = grid.view()->model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            // Hidden columns and the record number are left out of the comparison.
            if (grid.view()->isColumnHidden(c) || model->headerData(c, Qt::Horizontal).toString() == "N°")
                continue;
            cells << model->headerData(c, Qt::Horizontal).toString() + '=' +
                         model->index(r, c).data().toString();
        }
        rows << cells.join(" | ");
    }
    rows.sort();
    return rows;
}

} // namespace

class TestRecordImport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // The temporary folder lives as long as the test object, so the files written by a _data
    // function are still there for its test.
    QString file(const QString& name) const { return dir.filePath(name); }

private slots:
    void everyFileGivesTheSameRows_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sheet");

        // The xlsx file has no sheet to choose. For ods and xls the sheet named Parc is chosen by
        // hand.
        writeXlsx(file("parc.xlsx"), vehicleRows(true), "Parc");
        QTest::newRow("xlsx") << file("parc.xlsx") << QString();
        writeOds(file("parc.ods"), vehicleRows(true), "Parc");
        QTest::newRow("ods, second sheet") << file("parc.ods") << "Parc";
        writeFile(file("parc.xls"), biff8Workbook(vehicleRows(true)));
        QTest::newRow("xls, second sheet") << file("parc.xls") << "Parc";
        const QString text = csvText(vehicleRows(false));
        writeFile(file("parc.csv"), text.toUtf8());
        QTest::newRow("csv ; quotes") << file("parc.csv") << QString();
        // The same CSV text three ways: plain UTF-8, with a byte-order mark, and in Windows-1252.
        writeFile(file("bom.csv"), "\xEF\xBB\xBF" + text.toUtf8());
        QTest::newRow("csv utf-8 bom") << file("bom.csv") << QString();
        writeFile(file("windows.csv"), windows1252(text));
        QTest::newRow("csv windows-1252") << file("windows.csv") << QString();
    }

    void everyFileGivesTheSameRows() {
        QFETCH(QString, path);
        QFETCH(QString, sheet);
        ScreenFixture f;
        f.open("TF_vehicule");
        ImportDialog dialog(f.dm->connection(),
                            std::make_unique<RecordImport>(f.dm->connection(), f.screen->description()),
                            "Import");
        // The model tester watches the preview from the start.
        QAbstractItemModelTester tester(dialog.preview());
        dialog.show();
        // The path is queued before the button opens the file dialog.
        f.dialogs->answerPath(path);
        click(&dialog, "chooseFileButton");
        QCOMPARE(child<QLineEdit>(&dialog, "fileEdit")->text(), QDir::toNativeSeparators(path));
        // Import stays off until a dry run has been made.
        QVERIFY(!child<QPushButton>(&dialog, "importRowsButton")->isEnabled());
        if (!sheet.isEmpty())
            chooseSheet(dialog, sheet);
        // The headers found their fields; the vehicle's type and number kind are not in the file.
        QCOMPARE(child<QComboBox>(&dialog, "mapping_IMATRTICULE_VEHICULE")->currentText(), "IMMATRICULE");
        QCOMPARE(child<QComboBox>(&dialog, "mapping_NOM_VEHICULE")->currentText(), "véhicule");
        QCOMPARE(child<QComboBox>(&dialog, "mapping_LEB_SUBDIVISION")->currentText(), "Annexe(s)");
        QCOMPARE(child<QComboBox>(&dialog, "mapping_BLOQUE_VEHICULE")->currentText(), "État");
        QCOMPARE(child<QComboBox>(&dialog, "mapping_OBSERVATION_VEHICULE")->currentText(), "Observation");
        // No file header fits the vehicle's type, so its mapping shows none.
        QCOMPARE(child<QComboBox>(&dialog, "mapping_TYPE_VEHICULE")->currentText(), "(aucune)");

        const int before = f.count();
        click(&dialog, "checkButton");
        QCOMPARE(verdicts(dialog.preview()->rows()), expectedVehicleVerdicts());
        QCOMPARE(child<QLabel>(&dialog, "countsLabel")->text(), "2 lignes acceptées, 6 refusées.");
        QCOMPARE(f.count(), before); // the dry run writes nothing
        // The values nobody typed are those a new record gets on the screen.
        const ImportRow& first = dialog.preview()->rows().first();
        QCOMPARE(first.values.value("TYPE_VEHICULE").toString(), "Le Vehicule");
        QCOMPARE(first.values.value("MAT_SERIE").toString(), "Immatricule");
    }

    // An empty cell is written as a blank box of the screen is, an empty text, whatever file it
    // came in; so is a text column the file does not have.
    void emptyCellsAreEmptyTexts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sheet");
        // Vehicle name, brand and observation are empty, and the file has no type column.
        const QVector<Row> rows{{"Immatricule", "Véhicule", "Annexe", "Marque", "Observation"},
                                {"700-E-16", QVariant(), "Annexe Centrale", QVariant(), QVariant()}};
        writeXlsx(file("vides.xlsx"), rows, "Parc");
        QTest::newRow("xlsx") << file("vides.xlsx") << QString();
        writeOds(file("vides.ods"), rows, "Parc");
        QTest::newRow("ods") << file("vides.ods") << "Parc";
        writeFile(file("vides.xls"), biff8Workbook(rows));
        QTest::newRow("xls") << file("vides.xls") << "Parc";
        writeFile(file("vides.csv"), csvText(rows).toUtf8());
        QTest::newRow("csv") << file("vides.csv") << QString();
    }
    void emptyCellsAreEmptyTexts() {
        QFETCH(QString, path);
        QFETCH(QString, sheet);
        ScreenFixture f;
        f.open("TF_vehicule");
        ImportDialog dialog(f.dm->connection(),
                            std::make_unique<RecordImport>(f.dm->connection(), f.screen->description()),
                            "Import");
        dialog.show();
        // An empty sheet name leaves the file's only sheet or the CSV.
        QVERIFY(dialog.loadFile(path, sheet));
        click(&dialog, "checkButton");
        QCOMPARE(dialog.preview()->acceptedCount(), 1);
        click(&dialog, "importRowsButton");
        QCOMPARE(dialog.importedCount(), 1);
        // Every field that is not a lookup must be stored non-null.
        for (const reference::EntryField& field : f.screen->description().fields) {
            if (field.kind == reference::FieldKind::Lookup)
                continue;
            const QVariant stored = f.check->scalar(
                QString("select %1 from VEHICULE where IMATRTICULE_VEHICULE = '700-E-16'").arg(field.column));
            QVERIFY2(!stored.isNull(), qPrintable(field.column));
        }
        // In SQL, concatenating a null gives null, so "||" proves all three columns hold empty
        // texts.
        QCOMPARE(f.check
                     ->scalar("select MARQUE_VEHICULE || '|' || OBSERVATION_VEHICULE || '|' || NOM_VEHICULE "
                              "from VEHICULE where IMATRTICULE_VEHICULE = '700-E-16'")
                     .toString(),
                 "||");
    }

    void theUserChangesTheMapping() {
        ScreenFixture f;
        f.open("TF_chauffeur");
        // Headers that do not all match field captions.
        writeFile(file("chauffeurs.csv"), "Nom complet;Tél;Lieu\r\nAli MANSOURI;0550;Annexe Centrale\r\n");
        ImportDialog dialog(f.dm->connection(),
                            std::make_unique<RecordImport>(f.dm->connection(), f.screen->description()),
                            "Import");
        dialog.show();
        QVERIFY(dialog.loadFile(file("chauffeurs.csv")));
        auto* name = child<QComboBox>(&dialog, "mapping_NOM_CHAUFFEUR");
        auto* subdivision = child<QComboBox>(&dialog, "mapping_LEB_SUBDIVISION");
        // "Nom complet" is not recognised as the name, while "Tél" is recognised as the telephone.
        QCOMPARE(name->currentText(), "(aucune)");
        QCOMPARE(child<QComboBox>(&dialog, "mapping_TEL_CHAUFFEUR")->currentText(), "Tél");
        // Required columns without a file column: the dry run says which and does not run.
        click(&dialog, "checkButton");
        // The message lists the captions of the required fields still without a file column.
        QCOMPARE(f.dialogs->lastMessage(), "Choisissez la colonne du fichier pour : Chauffeur, Annexe.");
        QCOMPARE(dialog.preview()->rowCount(), 0);

        // Each choice is emitted as activated, as a user's choice would be.
        name->setCurrentIndex(name->findText("Nom complet"));
        emit name->activated(name->currentIndex());
        subdivision->setCurrentIndex(subdivision->findText("Lieu"));
        emit subdivision->activated(subdivision->currentIndex());
        // A file column fills one field: giving "Tél" to the name takes it from the telephone.
        name->setCurrentIndex(name->findText("Tél"));
        emit name->activated(name->currentIndex());
        QCOMPARE(child<QComboBox>(&dialog, "mapping_TEL_CHAUFFEUR")->currentText(), "(aucune)");
        name->setCurrentIndex(name->findText("Nom complet"));
        emit name->activated(name->currentIndex());

        click(&dialog, "checkButton");
        QCOMPARE(dialog.preview()->acceptedCount(), 1);
        click(&dialog, "importRowsButton");
        // "Annexe Centrale" resolves to subdivision 1.
        QCOMPARE(f.check->scalar("select ID_SUBDIVISION from CHAUFFEUR where NOM_CHAUFFEUR = 'Ali MANSOURI'")
                     .toInt(),
                 1);
    }

    // Through the screen's button: a subdivision the folder does not know is refused, or created
    // once for every row naming it; the list shows the new rows; a second import is refused.
    void unknownSubdivisionRefusedOrCreated_data() {
        QTest::addColumn<bool>("create");
        QTest::newRow("refused") << false;
        QTest::newRow("created") << true;
    }

    void unknownSubdivisionRefusedOrCreated() {
        QFETCH(bool, create);
        ScreenFixture f;
        f.open("TF_vehicule");
        // "ANNEXE  NORD", in capitals and with two spaces, must count as the same new subdivision
        // as "Annexe Nord".
        writeFile(file("nord.csv"), "Immatricule;Véhicule;Annexe\r\n"
                                    "500-N-16;Camion;Annexe Nord\r\n"
                                    "501-N-16;Bus;ANNEXE  NORD\r\n"
                                    "502-N-16;Car;Annexe Centrale\r\n");
        const int vehicles = f.count();
        const int subdivisions = f.check->scalar("select count(*) from SUBDIVISION").toInt();
        const int listed = f.list()->count();
        // Import is offered while browsing.
        QVERIFY(f.button("importButton")->isEnabled());

        runImportDialog(f, [&](ImportDialog& dialog) {
            f.dialogs->answerPath(file("nord.csv"));
            click(&dialog, "chooseFileButton");
            auto* option = child<QCheckBox>(&dialog, "option_ID_SUBDIVISION");
            QCOMPARE(option->text(), "Créer les annexes manquantes");
            option->setChecked(create);
            click(&dialog, "checkButton");
            // When creating, all 3 rows are accepted; otherwise only the Annexe Centrale row.
            QCOMPARE(dialog.preview()->acceptedCount(), create ? 3 : 1);
            if (create)
                QCOMPARE(dialog.preview()->rows().first().message,
                         "« Annexes » : « Annexe Nord » sera créé.");
            click(&dialog, "importRowsButton");
            // Only the first line of the summary is compared.
            QCOMPARE(f.dialogs->lastMessage().section('\n', 0, 0),
                     create ? "3 lignes importées, 0 refusée." : "1 ligne importée, 2 refusées.");
            // Nothing to import twice: the button is off and the slot does nothing.
            QVERIFY(!child<QPushButton>(&dialog, "importRowsButton")->isEnabled());
            // Called directly after the import, it must change nothing; the counts below prove it.
            dialog.runImport();
            if (!create) {
                // Refused rows are saved to a file only in the refused case.
                f.dialogs->answerPath(file("refus.csv"));
                click(&dialog, "saveRejectedButton");
            }
        });

        QCOMPARE(f.count(), vehicles + (create ? 3 : 1));
        QCOMPARE(f.check->scalar("select count(*) from SUBDIVISION").toInt(),
                 subdivisions + (create ? 1 : 0));
        QCOMPARE(f.list()->count(), listed + (create ? 3 : 1));
        if (create) {
            const QVariant nord = f.check->scalar(
                "select ID_SUBDIVISION from SUBDIVISION where LEB_SUBDIVISION = 'Annexe Nord'");
            QCOMPARE(
                f.check->scalar("select count(*) from VEHICULE where ID_SUBDIVISION = :ID", {{"ID", nord}})
                    .toInt(),
                2);
            // The screen's subdivision list was re-read and knows the new key.
            QVERIFY(f.screen->lookupList("ID_SUBDIVISION")->find({{"ID_SUBDIVISION", nord}}) >= 0);
        } else {
            QFile rejected(file("refus.csv"));
            QVERIFY(rejected.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(rejected.readAll());
            // A refused row is written with its file line first and its reason last.
            QVERIFY2(text.contains(
                         "2;Camion;Annexe Nord;;;500-N-16;;;;« Annexes » : « Annexe Nord » n'existe pas."),
                     qPrintable(text));
            QVERIFY(text.contains("3;Bus;ANNEXE  NORD;;;501-N-16;"));
        }
    }

    void importWaitsForTheEntryToEnd() {
        ScreenFixture f;
        f.open("TF_Operation_entretion");
        // Import is shown and enabled while browsing, off during an entry, and back on after
        // Annuler.
        QVERIFY(f.shown("importButton"));
        f.click("cxButtonNouveau");
        QVERIFY(!f.button("importButton")->isEnabled());
        f.click("cxButtonAnnuler");
        QVERIFY(f.button("importButton")->isEnabled());
        // With import not allowed, the button is hidden.
        f.screen->setImportAllowed(false);
        QVERIFY(!f.shown("importButton"));
    }

    // The catalogue: families by name (created when asked), units whatever their case, a
    // reference already stored refused.
    void partsAndTheirFamilies() {
        ScreenFixture f;
        f.open("TF_Operation_entretion");
        // The highest part key before the import; only rows above it are checked.
        const int lastPart = f.maxKey();
        writeXlsx(file("pieces.xlsx"),
                  {{"Réf", "Désignation", "FAMILLE", "unité", "Remarque"},
                   {"FH-9", "Filtre à huile", "filtres et LUBRIFIANTS", "kg", QVariant()},
                   {"FH-1001", "Doublon", QVariant(), "U", QVariant()},
                   {"PN-1", "Pneu", "Pneumatiques", "u", "Neuf"},
                   {"PN-2", "Chambre", "pneumatiques", "Litre", QVariant()},
                   {QVariant(), "Main d'oeuvre", QVariant(), QVariant(), QVariant()}});
        auto target = std::make_unique<RecordImport>(f.dm->connection(), f.screen->description());
        RecordImport* records = target.get();
        ImportDialog dialog(f.dm->connection(), std::move(target), "Import");
        dialog.show();
        QVERIFY(dialog.loadFile(file("pieces.xlsx")));
        child<QCheckBox>(&dialog, "option_ID_FAMILLIE_PIECES")->setChecked(true);
        click(&dialog, "checkButton");
        QStringList got;
        for (const ImportRow& row : dialog.preview()->rows())
            got << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(row.line)
                       .arg(row.text("REF_PIECES"), row.text("UNITE_PIECES"),
                            shown(row.values.value("ID_FAMILLIE_PIECES")), row.message);
        // Unit "kg" becomes "KG", and "filtres et LUBRIFIANTS" finds existing family 1. "u"
        // becomes "U". An empty reference is accepted with the default unit "P" and no family.
        QCOMPARE(got, QStringList(
                          {"2 FH-9 KG 1 ", "3 FH-1001 U  Déjà enregistré : Référence « FH-1001 ».",
                           "4 PN-1 U  « Famillie » : « Pneumatiques » sera créé.",
                           "5 PN-2 Litre  « Unité » : « Litre » n'est pas une valeur permise (P, U, L, KG, "
                           "M, M2, M3).",
                           "6  P  "}));
        click(&dialog, "importRowsButton");
        QCOMPARE(dialog.importedCount(), 3);
        QCOMPARE(records->writtenKeys().size(), 3);
        // The existing family keeps its stored spelling, the new one takes the file's spelling,
        // and the empty reference and observation are stored as empty texts.
        QCOMPARE(
            f.check
                ->select("select REF_PIECES, UNITE_PIECES, (select FAMILLIE_PIECES from FAMILLIES_PIECES F "
                         "where F.ID_FAMILLIE_PIECES = B.ID_FAMILLIE_PIECES), OBSERVATION_PIECES "
                         "from BIB_PIECES B where ID_PIECES > :LAST order by ID_PIECES",
                         {{"LAST", lastPart}})
                .rows,
            (QVector<da::Row>{{"FH-9", "KG", "Filtres et lubrifiants", ""},
                              {"PN-1", "U", "Pneumatiques", "Neuf"},
                              {"", "P", QString(), ""}}));
        // No family given is saved as no family, as on the screen.
        QCOMPARE(
            f.check
                ->scalar(
                    "select count(*) from BIB_PIECES where ID_PIECES > :LAST and ID_FAMILLIE_PIECES is null",
                    {{"LAST", lastPart}})
                .toInt(),
            1);
    }

    // A cancel or a row the database refuses, late in the import, leaves the folder as it was,
    // the subdivision created for an earlier row included.
    void importLandsWholeOrNotAtAll_data() {
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<bool>("refusedRow");
        QTest::newRow("cancelled") << 3 << false;
        QTest::newRow("a row refused") << 0 << true;
        QTest::newRow("all written") << 0 << false;
    }

    void importLandsWholeOrNotAtAll() {
        QFETCH(int, cancelAt);
        QFETCH(bool, refusedRow);
        ScreenFixture f;
        // The trigger is added through the checking connection before the screen opens.
        f.check->execute("create exception REFUS 'véhicule refusé'");
        f.check->execute("create trigger VEHICULE_REFUS for VEHICULE before insert as begin "
                         "if (new.NOM_VEHICULE = 'Refusé') then exception REFUS; end");
        f.open("TF_vehicule");
        writeFile(file("tout.csv"), QString("Immatricule;Véhicule;Annexe\r\n"
                                            "600-A-16;Camion;Annexe Sud\r\n"
                                            "601-A-16;Bus;Annexe Centrale\r\n"
                                            "602-A-16;%1;Annexe Sud\r\n"
                                            "603-A-16;Grue;Annexe Centrale\r\n")
                                        .arg(refusedRow ? "Refusé" : "Car")
                                        .toUtf8());
        // Row counts and highest keys of both tables. Equal snapshots mean no vehicle and no
        // subdivision remains.
        const auto snapshot = [&] {
            return f.check->select("select count(*), max(ID_VEHICULE) from VEHICULE").rows +
                   f.check->select("select count(*), max(ID_SUBDIVISION) from SUBDIVISION").rows;
        };
        const auto before = snapshot();

        RecordImport records(f.dm->connection(), f.screen->description());
        const sheets::ReadResult read = sheets::read(file("tout.csv"));
        QVERIFY(read.ok());
        // Asks for missing subdivisions to be created, as the dialog's option for that field does.
        records.prepare({"ID_SUBDIVISION"});
        const QList<kit::ImportField> fields = records.fields();
        // The header row gives the mapping, and each row is checked by the record import.
        const QVector<ImportRow> rows = kit::checkRows(
            read.table, fields, kit::ColumnMapping(fields, read.table.rows.first()),
            [&](ImportRow& row) { return records.check(row); }, records.keyField());
        const kit::ImportOutcome outcome = kit::runImport(f.dm->connection(), rows, records.writer(),
                                                          [&](int done, int) { return done != cancelAt; });
        const bool whole = cancelAt == 0 && !refusedRow;
        QCOMPARE(outcome.ok(), whole);
        QCOMPARE(outcome.cancelled, cancelAt > 0);
        if (refusedRow)
            QVERIFY2(outcome.error.startsWith("Ligne 4 : ") && outcome.error.contains("véhicule refusé"),
                     qPrintable(outcome.error));
        if (whole) {
            // All 4 rows are written, and "Annexe Sud" exists exactly once.
            QCOMPARE(f.count(), before[0][0].toInt() + 4);
            QCOMPARE(f.check->scalar("select count(*) from SUBDIVISION where LEB_SUBDIVISION = 'Annexe Sud'")
                         .toInt(),
                     1);
        } else {
            QCOMPARE(snapshot(), before);
        }
    }
    // What a list exports, the import reads back: the vehicles of one folder, written from
    // their screen's grid, land in an empty folder with their subdivisions created, and its
    // list then shows the same rows.
    void exportedListImportsBack() {
        const QString workbook = file("vehicules.xlsx");
        QStringList exported;
        {
            ScreenFixture f;
            f.open("TF_vehicule");
            const kit::GridExportResult result = kit::exportGrid(*f.grid(), workbook, "Véhicules");
            QVERIFY2(result.status == kit::GridExportResult::Status::Written, qPrintable(result.error));
            exported = shownRows(*f.grid());
            QVERIFY(exported.size() > 1);
        }
        // Built with false: the folder the rows land in.
        ScreenFixture f(false);
        f.open("TF_vehicule");
        runImportDialog(f, [&](ImportDialog& dialog) {
            f.dialogs->answerPath(workbook);
            click(&dialog, "chooseFileButton");
            child<QCheckBox>(&dialog, "option_ID_SUBDIVISION")->setChecked(true);
            click(&dialog, "checkButton");
            // With creation on, every exported row is accepted.
            QCOMPARE(dialog.preview()->rejectedCount(), 0);
            QCOMPARE(dialog.preview()->acceptedCount(), int(exported.size()));
            click(&dialog, "importRowsButton");
        });
        // Record numbers differ between folders, so they are left out and both lists are sorted.
        QCOMPARE(shownRows(*f.grid()), exported);
    }
};

QTEST_MAIN(TestRecordImport)
#include "tst_record_import.moc"
