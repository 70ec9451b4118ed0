// The same list saved by different office programs reads back as the same rows: XLSX (as
// libxlsxwriter writes it and as a hand-built package with inline and rich strings), ODS,
// XLS (BIFF8) and CSV in its usual encodings and separators. Unreadable files give a French
// message, never an exception.
#include "SheetFiles.h"
#include "sheets/CsvReader.h"
#include "sheets/SheetReader.h"
#include "sheets/XlsxReader.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using sheets::Row;

namespace {

const QString kObservation = QStringLiteral("Pneus \"neufs\"; révision");
const QString kTwoLines = QStringLiteral("Ligne 1\nLigne 2");
const QString kCoeur = QStringLiteral("Cœur €, été");

// The list every typed file holds: a header, then three vehicles (one without a make).
QVector<Row> typedRows() {
    return {
        {QStringLiteral("Immatricule"), QStringLiteral("Marque"), QStringLiteral("Mise en service"),
         QStringLiteral("Kilométrage"), QStringLiteral("Observation")},
        {QStringLiteral("12345-A-6"), QStringLiteral("Renault"), QDate(2019, 3, 15), 125000.5, kObservation},
        {QStringLiteral("678-B-9"), QStringLiteral("Peugeot"), QDate(2021, 11, 2), 8000.0, kTwoLines},
        {QStringLiteral("ABC"), QVariant(), QDate(2000, 1, 1), 42.0, kCoeur},
    };
}

// The same list as text, the way a French office program writes it to CSV.
QVector<Row> textRows() {
    return {
        {QStringLiteral("Immatricule"), QStringLiteral("Marque"), QStringLiteral("Mise en service"),
         QStringLiteral("Kilométrage"), QStringLiteral("Observation")},
        {QStringLiteral("12345-A-6"), QStringLiteral("Renault"), QStringLiteral("15/03/2019"),
         QStringLiteral("125000,5"), kObservation},
        {QStringLiteral("678-B-9"), QStringLiteral("Peugeot"), QStringLiteral("02/11/2021"),
         QStringLiteral("8000"), kTwoLines},
        {QStringLiteral("ABC"), QVariant(), QStringLiteral("01/01/2000"), QStringLiteral("42"), kCoeur},
    };
}

// Cells shown with their type, so a failure says which cell differs and how.
QStringList described(const QVector<Row>& rows) {
    QStringList lines;
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& cell = rows[r][c];
            lines << QStringLiteral("%1,%2 %3 %4")
                         .arg(r)
                         .arg(c)
                         .arg(cell.isValid() ? QString::fromLatin1(cell.typeName()) : QStringLiteral("vide"),
                              cell.toString());
        }
    return lines;
}

// As libxlsxwriter (and so this program's own export) writes a workbook: shared strings,
// dates as numbers under a custom "dd/mm/yyyy" format, a blank cell left out.
void makeLibxlsxwriter(const QString& path) {
    writeXlsx(path, typedRows(), QStringLiteral("Parc"), 9);
}

QByteArray xmlEscaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// A package written by hand the ways other programs do: the data on the second sheet, a
// workbook part found through the package relationships, an absolute sheet target, rich
// runs with a phonetic run, inline strings, formula strings, rows and cells without
// references, a missing cell, a built-in date format and a custom format whose quoted text
// holds date letters but shows a number.
void makeHandBuiltXlsx(const QString& path) {
    const QByteArray contentTypes =
        R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/></Types>)";
    const QByteArray rootRels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    const QByteArray workbook =
        R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Notes" sheetId="1" r:id="rId1"/><sheet name="Parc" sheetId="2" r:id="rId2"/></sheets></workbook>)";
    const QByteArray workbookRels =
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/data.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
    const QByteArray shared =
        R"(<?xml version="1.0" encoding="UTF-8"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="5" uniqueCount="5">)"
        R"(<si><t>Immatricule</t></si>)"
        R"(<si><r><rPr><b/></rPr><t xml:space="preserve">Mise en </t></r><r><t>service</t></r><rPh sb="0" eb="1"><t>ミ</t></rPh></si>)"
        R"(<si><t>Renault</t></si><si><t>Observation</t></si><si><t>Notes libres</t></si></sst>)";
    const QByteArray styles =
        R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="170" formatCode="0.0&quot; jours de service&quot;"/></numFmts><cellStyleXfs count="1"><xf numFmtId="0"/></cellStyleXfs><cellXfs count="3"><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="170"/></cellXfs></styleSheet>)";
    const QByteArray notes =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1"><c r="A1" t="s"><v>4</v></c></row></sheetData></worksheet>)";
    QByteArray data =
        R"(<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>Marque</t></is></c><c r="C1" t="s"><v>1</v></c><c r="D1" t="str"><f>"Kilo"&amp;"métrage"</f><v>Kilométrage</v></c><c r="E1" t="s"><v>3</v></c></row>)";
    data +=
        QStringLiteral("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>12345-A-6</t></is></c><c r=\"B2\" "
                       "t=\"s\"><v>2</v></c><c r=\"C2\" s=\"1\"><v>%1</v></c><c r=\"D2\" "
                       "s=\"2\"><v>125000.5</v></c><c r=\"E2\" t=\"inlineStr\"><is><t "
                       "xml:space=\"preserve\">%2</t></is></c></row>")
            .arg(serial(QDate(2019, 3, 15)))
            .arg(QString::fromUtf8(xmlEscaped(kObservation)))
            .toUtf8();
    data += QStringLiteral(
                "<row><c t=\"inlineStr\"><is><t>678-B-9</t></is></c><c "
                "t=\"inlineStr\"><is><t>Peugeot</t></is></c>"
                "<c s=\"1\"><v>%1</v></c><c><v>8000</v></c><c t=\"inlineStr\"><is><t>%2</t></is></c></row>")
                .arg(serial(QDate(2021, 11, 2)))
                .arg(QString::fromUtf8(xmlEscaped(kTwoLines)))
                .toUtf8();
    data += QStringLiteral(
                "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>ABC</t></is></c><c r=\"C4\" "
                "s=\"1\"><v>%1</v></c><c r=\"D4\"><v>42</v></c><c r=\"E4\" t=\"inlineStr\"><is><r><t>Cœur "
                "</t></r><r><t>€, été</t></r></is></c></row>")
                .arg(serial(QDate(2000, 1, 1)))
                .toUtf8();
    data += R"(<row r="12"><c r="A12" s="1"/><c r="B12" t="inlineStr"><is><t></t></is></c></row>)";
    data += R"(</sheetData></worksheet>)";
    writeZip(path, {{"[Content_Types].xml", contentTypes},
                    {"_rels/.rels", rootRels},
                    {"xl/workbook.xml", workbook},
                    {"xl/_rels/workbook.xml.rels", workbookRels},
                    {"xl/sharedStrings.xml", shared},
                    {"xl/styles.xml", styles},
                    {"xl/worksheets/sheet1.xml", notes},
                    {"xl/worksheets/data.xml", data}});
}

// An OpenDocument spreadsheet as office suites write it: the list on its second table, the
// header rows grouped, repeated empty cells between and after the values, a million
// repeated empty rows at the end, spaces, spans, notes and several paragraphs in cells.
void makeOds(const QString& path) {
    QByteArray content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"><office:body><office:spreadsheet>)"
        R"(<table:table table:name="Notes"><table:table-row><table:table-cell office:value-type="string"><text:p>Notes libres</text:p></table:table-cell></table:table-row></table:table>)"
        R"(<table:table table:name="Parc"><table:table-column table:number-columns-repeated="5"/><table:table-header-rows><table:table-row>)"
        R"(<table:table-cell office:value-type="string"><text:p>Immatricule</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>Marque</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>Mise<text:s/>en<text:s/>service</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>Kilo<text:span>métrage</text:span></text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>Observation</text:p></table:table-cell>)"
        R"(<table:table-cell table:number-columns-repeated="1019"/></table:table-row></table:table-header-rows>)"
        R"(<table:table-row><table:table-cell office:value-type="string"><text:p>12345-A-6</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>Renault</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="date" office:date-value="2019-03-15"><text:p>15/03/2019</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="float" office:value="125000.5"><text:p>125 000,50</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>Pneus <text:span>"neufs"</text:span>; révision</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row><table:table-cell office:value-type="string"><text:p>678-B-9</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><office:annotation><text:p>vérifier</text:p></office:annotation><text:p>Peugeot</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="date" office:date-value="2021-11-02T00:00:00"><text:p>02/11/2021</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="float" office:value="8000"><text:p>8 000</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>Ligne 1</text:p><text:p>Ligne 2</text:p></table:table-cell></table:table-row>)"
        R"(<table:table-row><table:table-cell office:value-type="string"><text:p>ABC</text:p></table:table-cell><table:table-cell/>)"
        R"(<table:table-cell office:value-type="date" office:date-value="2000-01-01"><text:p>01/01/2000</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell>)"
        R"(<table:table-cell office:value-type="string"><text:p>Cœur €, été</text:p></table:table-cell>)"
        R"(<table:table-cell table:number-columns-repeated="16379"/></table:table-row>)"
        R"(<table:table-row table:number-rows-repeated="1048572"><table:table-cell table:number-columns-repeated="16384"/></table:table-row>)"
        R"(</table:table></office:spreadsheet></office:body></office:document-content>)";
    writeZip(path,
             {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

QByteArray csvSemicolon() {
    return "Immatricule;Marque;Mise en service;Kilométrage;Observation\r\n"
           "12345-A-6;Renault;15/03/2019;125000,5;\"Pneus \"\"neufs\"\"; révision\"\r\n"
           "678-B-9;Peugeot;02/11/2021;8000;\"Ligne 1\nLigne 2\"\r\n"
           "ABC;;01/01/2000;42;Cœur €, été\r\n"
           ";;;;\r\n";
}

} // namespace

class TestSheetReaders : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString file(const QString& name) const { return dir.filePath(name); }

private slots:
    void sameRowsFromEveryFormat_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<bool>("typed");

        makeLibxlsxwriter(file("ecrit.xlsx"));
        QTest::newRow("xlsx libxlsxwriter") << file("ecrit.xlsx") << QString() << true;
        makeHandBuiltXlsx(file("main.xlsx"));
        QTest::newRow("xlsx chosen sheet") << file("main.xlsx") << QStringLiteral("parc") << true;
        makeOds(file("parc.ods"));
        QTest::newRow("ods chosen sheet") << file("parc.ods") << QStringLiteral("Parc") << true;
        writeFile(file("parc.xls"), biff8Workbook(typedRows()));
        QTest::newRow("xls chosen sheet") << file("parc.xls") << QStringLiteral("Parc") << true;
        // Office programs also save a workbook under the other format's name.
        makeOds(file("renomme.xlsx"));
        QTest::newRow("ods named xlsx") << file("renomme.xlsx") << QStringLiteral("Parc") << true;

        writeFile(file("pointvirgule.csv"), csvSemicolon());
        QTest::newRow("csv ; quotes line break") << file("pointvirgule.csv") << QString() << false;
        writeFile(file("bom.csv"),
                  "\xEF\xBB\xBF"
                  "Immatricule,Marque,Mise en service,Kilométrage,Observation\n"
                  "12345-A-6,Renault,15/03/2019,\"125000,5\",\"Pneus \"\"neufs\"\"; révision\"\n"
                  "678-B-9,Peugeot,02/11/2021,8000,\"Ligne 1\nLigne 2\"\n"
                  "ABC,,01/01/2000,42,\"Cœur €, été\"");
        QTest::newRow("csv utf-8 bom ,") << file("bom.csv") << QString() << false;
        QByteArray windows = csvSemicolon();
        windows.replace(';', '\t').replace("\t révision", "; révision");
        QString decoded = QString::fromUtf8(windows);
        QByteArray latin;
        for (QChar c : decoded)
            latin += c == QChar(0x20AC) ? '\x80' : c == QChar(0x0153) ? '\x9C' : char(c.unicode());
        writeFile(file("windows.txt"), latin);
        QTest::newRow("csv windows-1252 tab") << file("windows.txt") << QString() << false;
        QByteArray utf16("\xFF\xFE", 2);
        for (QChar c : QString::fromUtf8(windows))
            utf16 += QByteArray(1, char(c.unicode() & 0xFF)) + char(c.unicode() >> 8);
        writeFile(file("unicode.txt"), utf16);
        QTest::newRow("text utf-16 tab") << file("unicode.txt") << QString() << false;
    }

    void sameRowsFromEveryFormat() {
        QFETCH(QString, path);
        QFETCH(QString, sheet);
        QFETCH(bool, typed);
        const sheets::ReadResult result = sheets::read(path, sheet);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(described(result.table.rows), described(typed ? typedRows() : textRows()));
        QCOMPARE(result.table.columnCount(), 5);
        QVERIFY(!result.table.cell(3, 1).isValid());
        QVERIFY(!result.table.cell(99, 99).isValid());
        if (!sheet.isEmpty()) {
            QCOMPARE(result.table.sheetNames, QStringList({"Notes", "Parc"}));
            QCOMPARE(result.table.sheetName, QStringLiteral("Parc"));
        }
    }

    void firstSheetByDefault_data() {
        QTest::addColumn<QString>("path");
        makeHandBuiltXlsx(file("defaut.xlsx"));
        QTest::newRow("xlsx") << file("defaut.xlsx");
        makeOds(file("defaut.ods"));
        QTest::newRow("ods") << file("defaut.ods");
        writeFile(file("defaut.xls"), biff8Workbook(typedRows()));
        QTest::newRow("xls") << file("defaut.xls");
    }

    void firstSheetByDefault() {
        QFETCH(QString, path);
        const sheets::ReadResult result = sheets::read(path);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.table.sheetName, QStringLiteral("Notes"));
        QCOMPARE(described(result.table.rows), described(QVector<Row>{Row{QStringLiteral("Notes libres")}}));
    }

    void unreadableFilesAreExplained_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("message");

        QTest::newRow("missing") << file("absent.xlsx") << QString()
                                 << QStringLiteral("Le fichier « absent.xlsx » ne peut pas être ouvert.");
        QTest::newRow("folder") << dir.path() << QString() << QStringLiteral("ne peut pas être ouvert");
        writeFile(file("texte.xlsx"), "Immatricule;Marque\n");
        QTest::newRow("text named xlsx")
            << file("texte.xlsx") << QString()
            << QStringLiteral("Le fichier « texte.xlsx » n'est pas un classeur valide.");
        writeZip(file("archive.zip"), {{"photo.jpg", "JFIF"}});
        QTest::newRow("other zip") << file("archive.zip") << QString()
                                   << QStringLiteral(
                                          "Ce fichier compressé n'est pas un classeur (XLSX ou ODS).");
        makeLibxlsxwriter(file("coupe.xlsx"));
        {
            QFile whole(file("coupe.xlsx"));
            QVERIFY(whole.open(QIODevice::ReadWrite));
            whole.resize(whole.size() / 2);
        }
        QTest::newRow("truncated xlsx") << file("coupe.xlsx") << QString() << QStringLiteral("endommagé");
        makeHandBuiltXlsx(file("feuilles.xlsx"));
        QTest::newRow("unknown xlsx sheet")
            << file("feuilles.xlsx") << QStringLiteral("Stock")
            << QStringLiteral("Le classeur ne contient pas de feuille « Stock ».");
        makeOds(file("feuilles.ods"));
        QTest::newRow("unknown ods sheet")
            << file("feuilles.ods") << QStringLiteral("Stock")
            << QStringLiteral("Le classeur ne contient pas de feuille « Stock ».");
        QByteArray xls = biff8Workbook(typedRows());
        writeFile(file("coupe.xls"), xls.left(1024));
        QTest::newRow("truncated xls") << file("coupe.xls") << QString() << QStringLiteral("Excel 97-2003");
        writeFile(file("image.csv"), QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
        QTest::newRow("binary csv") << file("image.csv") << QString()
                                    << QStringLiteral("n'est pas un classeur ni un fichier texte CSV");
        writeZip(file("vide.xlsx"), {{"[Content_Types].xml", "<Types/>"}});
        QTest::newRow("xlsx without workbook")
            << file("vide.xlsx") << QString() << QStringLiteral("endommagé");
        writeZip(file("casse.ods"), {{"content.xml", "<office:document-content><table:table"}});
        QTest::newRow("ods broken xml") << file("casse.ods") << QString() << QStringLiteral("endommagé");
    }

    void unreadableFilesAreExplained() {
        QFETCH(QString, path);
        QFETCH(QString, sheet);
        QFETCH(QString, message);
        const sheets::ReadResult result = sheets::read(path, sheet);
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(message), qPrintable(result.error));
        QVERIFY(result.table.rows.isEmpty());
    }

    void csvFields_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("cells"); // row by row, cells joined with '|'

        QTest::newRow("separator inside quotes") << QByteArray("a;\"b;c\";d") << QStringList{"a|b;c|d"};
        QTest::newRow("comma header wins") << QByteArray("a,b,c\n1;2,3,4") << QStringList{"a|b|c", "1;2|3|4"};
        QTest::newRow("quote inside a field kept") << QByteArray("a;b\"c;d") << QStringList{"a|b\"c|d"};
        QTest::newRow("last line without break") << QByteArray("a;b\nc;d") << QStringList{"a|b", "c|d"};
        QTest::newRow("old mac line ends") << QByteArray("a;b\rc;d\r") << QStringList{"a|b", "c|d"};
        QTest::newRow("empty lines kept inside") << QByteArray("a\n\nb\n\n\n") << QStringList{"a", "", "b"};
        QTest::newRow("unclosed quote to the end") << QByteArray("a;\"b\nc") << QStringList{"a|b\nc"};
        QTest::newRow("invalid utf-8 is windows-1252") << QByteArray("caf\xE9;\x80") << QStringList{"café|€"};
        QTest::newRow("valid utf-8 stays utf-8") << QByteArray("caf\xC3\xA9") << QStringList{"café"};
        QTest::newRow("nothing") << QByteArray() << QStringList{};
    }

    void csvFields() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, cells);
        const sheets::Table table = sheets::readCsv(bytes);
        QStringList rows;
        for (const Row& row : table.rows) {
            QStringList texts;
            for (const QVariant& cell : row)
                texts << cell.toString();
            rows << texts.join(u'|');
        }
        QCOMPARE(rows, cells);
    }

    void xlsxDatesAndReferences_data() {
        QTest::addColumn<QString>("formatCode");
        QTest::addColumn<double>("value");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("date") << "dd/mm/yyyy" << 43539.0 << QVariant(QDate(2019, 3, 15));
        QTest::newRow("date and time")
            << "dd/mm/yyyy hh:mm" << 43539.75 << QVariant(QDateTime(QDate(2019, 3, 15), QTime(18, 0)));
        QTest::newRow("time") << "[$-40C]hh:mm:ss" << 0.5 << QVariant(QTime(12, 0));
        QTest::newRow("before the phantom leap day") << "d mmm yyyy" << 59.0 << QVariant(QDate(1900, 2, 28));
        QTest::newRow("after the phantom leap day") << "d mmm yyyy" << 61.0 << QVariant(QDate(1900, 3, 1));
        QTest::newRow("colour and quoted text") << "[Red]0.00\" days\"" << 12.5 << QVariant(12.5);
        QTest::newRow("escaped letters") << "0\\d" << 3.0 << QVariant(3.0);
        QTest::newRow("general") << "General" << 7.0 << QVariant(7.0);
        QTest::newRow("scientific") << "0.00E+00" << 7.0 << QVariant(7.0);
        QTest::newRow("twelve-hour clock") << "h:mm AM/PM" << 0.75 << QVariant(QTime(18, 0));
        QTest::newRow("month then seconds") << "mm:ss" << (90.0 / 86400) << QVariant(QTime(0, 1, 30));
    }

    void xlsxDatesAndReferences() {
        QFETCH(QString, formatCode);
        QFETCH(double, value);
        QFETCH(QVariant, expected);
        const QByteArray styles =
            "<styleSheet "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts><numFmt "
            "numFmtId=\"200\" formatCode=\"" +
            formatCode.toHtmlEscaped().toUtf8() +
            "\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"200\"/></cellXfs></styleSheet>";
        const QByteArray sheet =
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row "
            "r=\"2\"><c "
            "r=\"AB2\" s=\"1\"><v>" +
            QByteArray::number(value, 'g', 17) + "</v></c></row></sheetData></worksheet>";
        writeZip(file("dates.xlsx"),
                 {{"xl/workbook.xml",
                   "<workbook xmlns:r=\"r\"><sheets><sheet name=\"F\" r:id=\"a\"/></sheets></workbook>"},
                  {"xl/_rels/workbook.xml.rels", "<Relationships><Relationship Id=\"a\" Type=\"x/worksheet\" "
                                                 "Target=\"s.xml\"/><Relationship Id=\"b\" "
                                                 "Type=\"x/styles\" Target=\"st.xml\"/></Relationships>"},
                  {"xl/st.xml", styles},
                  {"xl/s.xml", sheet}});
        const sheets::ReadResult result = sheets::read(file("dates.xlsx"));
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.table.rowCount(), 2);
        QCOMPARE(result.table.rows[1].size(), 28); // AB is the 28th column
        QCOMPARE(result.table.cell(1, 27), expected);
    }

    void cellKinds_data() {
        QTest::addColumn<bool>("ods");
        QTest::addColumn<QByteArray>("cell"); // XML of one cell, the second of its row
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("xlsx boolean")
            << false << QByteArray(R"(<c r="B1" t="b"><v>1</v></c>)") << QVariant(true);
        QTest::newRow("xlsx error") << false << QByteArray(R"(<c r="B1" t="e"><v>#N/A</v></c>)")
                                    << QVariant(QStringLiteral("#N/A"));
        QTest::newRow("xlsx iso date") << false << QByteArray(R"(<c r="B1" t="d"><v>2024-02-29</v></c>)")
                                       << QVariant(QDate(2024, 2, 29));
        QTest::newRow("xlsx negative number")
            << false << QByteArray(R"(<c r="B1"><v>-1.5E3</v></c>)") << QVariant(-1500.0);
        QTest::newRow("xlsx empty value") << false << QByteArray(R"(<c r="B1" t="s"></c>)") << QVariant();
        QTest::newRow("ods boolean")
            << true
            << QByteArray(
                   R"(<table:table-cell office:value-type="boolean" office:boolean-value="false"><text:p>FAUX</text:p></table:table-cell>)")
            << QVariant(false);
        QTest::newRow("ods percentage")
            << true
            << QByteArray(
                   R"(<table:table-cell office:value-type="percentage" office:value="0.25"><text:p>25 %</text:p></table:table-cell>)")
            << QVariant(0.25);
        QTest::newRow("ods time")
            << true
            << QByteArray(
                   R"(<table:table-cell office:value-type="time" office:time-value="PT07H30M00S"><text:p>07:30</text:p></table:table-cell>)")
            << QVariant(QTime(7, 30));
        QTest::newRow("ods date and time")
            << true
            << QByteArray(
                   R"(<table:table-cell office:value-type="date" office:date-value="2024-02-29T08:15:00"><text:p>x</text:p></table:table-cell>)")
            << QVariant(QDateTime(QDate(2024, 2, 29), QTime(8, 15)));
        QTest::newRow("ods spaces, tab and line break")
            << true
            << QByteArray(
                   R"(<table:table-cell office:value-type="string"><text:p>a<text:s text:c="3"/>b<text:tab/>c<text:line-break/>d</text:p></table:table-cell>)")
            << QVariant(QStringLiteral("a   b\tc\nd"));
        QTest::newRow("ods covered cell")
            << true << QByteArray(R"(<table:covered-table-cell office:value-type="float" office:value="4"/>)")
            << QVariant(4.0);
    }

    void cellKinds() {
        QFETCH(bool, ods);
        QFETCH(QByteArray, cell);
        QFETCH(QVariant, expected);
        const QString path = file(ods ? "cellule.ods" : "cellule.xlsx");
        if (ods) {
            writeZip(
                path,
                {{"content.xml",
                  R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:spreadsheet><table:table table:name="F"><table:table-row><table:table-cell office:value-type="string"><text:p>A</text:p></table:table-cell>)" +
                      cell +
                      R"(</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>)"}});
        } else {
            writeZip(
                path,
                {{"xl/workbook.xml",
                  R"(<workbook xmlns:r="r"><sheets><sheet name="F" r:id="a"/></sheets></workbook>)"},
                 {"xl/_rels/workbook.xml.rels",
                  R"(<Relationships><Relationship Id="a" Type="x/worksheet" Target="s.xml"/></Relationships>)"},
                 {"xl/s.xml", R"(<worksheet><sheetData><row><c r="A1" t="inlineStr"><is><t>A</t></is></c>)" +
                                  cell + R"(</row></sheetData></worksheet>)"}});
        }
        const sheets::ReadResult result = sheets::read(path);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.table.cell(0, 1), expected);
        QCOMPARE(result.table.rows.value(0).size(), expected.isValid() ? 2 : 1);
    }

    void columnLetters_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("column");
        QTest::newRow("A1") << "A1" << 0;
        QTest::newRow("Z9") << "Z9" << 25;
        QTest::newRow("AA10") << "AA10" << 26;
        QTest::newRow("XFD1") << "XFD1" << 16383;
        QTest::newRow("lower case") << "ab3" << 27;
        QTest::newRow("no letters") << "12" << -1;
    }

    void columnLetters() {
        QFETCH(QString, reference);
        QFETCH(int, column);
        QCOMPARE(sheets::columnOfReference(reference), column);
    }
};

QTEST_GUILESS_MAIN(TestSheetReaders)
#include "tst_sheet_readers.moc"
