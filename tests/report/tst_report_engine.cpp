// The report engine on its own: file format, expressions, pagination, aggregates, script,
// bindings, exports. Datasets are built in memory.

#include "ReportTestKit.h"
#include "ScriptedDialogs.h"
#include "report/Report.h"
#include "report/TemplateXml.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace report;
using namespace kit_test;

namespace {

// A statistics-like set: vehicle, quantity, price; vehicles deliberately not sorted.
std::unique_ptr<da::Dataset> statisticsRows(int count) {
    auto rows = std::make_unique<da::Dataset>(
        QStringLiteral("Liste_operation"),
        QStringList{"NOM_VEHICULE", "QTE_PIECES", "PRIX_U_PIECES", "LIB_PIECES"});
    const QStringList vehicles = {"Camion benne", "Renault Kangoo", "Pelle PC210"};
    for (int i = 0; i < count; ++i) {
        rows->appendRow();
        rows->setValue(i, "NOM_VEHICULE", vehicles[(i * 7 + i / 3) % vehicles.size()]);
        rows->setValue(i, "QTE_PIECES", double(1 + i % 4));
        rows->setValue(i, "PRIX_U_PIECES", 10.25 * (1 + i % 9));
        rows->setValue(i, "LIB_PIECES", QStringLiteral("Opération n° %1").arg(i + 1));
    }
    return rows;
}

double amountOf(const da::Dataset& rows, int row) {
    return rows.value(row, "QTE_PIECES").toDouble() * rows.value(row, "PRIX_U_PIECES").toDouble();
}

const QString kAmount = QStringLiteral("Liste_operation.\"QTE_PIECES\" * Liste_operation.\"PRIX_U_PIECES\"");

// A grouped sheet: group header per vehicle, rows, group footer "G:" sum, summary "T:" sum,
// page footer "P:" page sum and "Page n / N".
ReportTemplate groupedSheet(double rowHeight = 6) {
    ReportTemplate t;
    t.page.paper = "Custom";
    t.page.paperWidth = 145;
    t.page.paperHeight = 210;
    t.page.leftMargin = t.page.rightMargin = t.page.topMargin = t.page.bottomMargin = 5;
    Band header = band(Band::Type::GroupHeader, "GroupHeader1", 8,
                       {textObject("Head", 0, 1, 135, 6, "Véhicule : [Liste_operation.\"NOM_VEHICULE\"]")});
    header.condition = "Liste_operation.\"NOM_VEHICULE\"";
    header.keepTogether = true;
    header.repeatOnEveryPage = true;
    Band data = band(Band::Type::MasterData, "MasterData1", rowHeight,
                     {textObject("Line", 0, 0, 12, 5, "L[Line#]"),
                      textObject("Amount", 80, 0, 40, 5, "A[" + kAmount + "]", "0.00")});
    data.dataset = "Liste_operation";
    data.sortGroups = true;
    Band footer = band(Band::Type::GroupFooter, "GroupFooter1", 7,
                       {textObject("GroupSum", 80, 0, 50, 6, "G:[SUM(" + kAmount + ")]", "0.00")});
    Band summary = band(Band::Type::ReportSummary, "Summary", 7,
                        {textObject("Total", 80, 0, 50, 6, "T:[SUM(" + kAmount + ")]", "0.00")});
    Band pageFooter = band(Band::Type::PageFooter, "PageFooter1", 12,
                           {textObject("PageSum", 0, 0, 60, 5, "P:[SUM(" + kAmount + ")]", "0.00"),
                            textObject("PageNo", 80, 6, 50, 5, "Page [Page#] / [TotalPages#]")});
    t.bands = {header, data, footer, summary, pageFooter};
    return t;
}

QString withoutPrefix(const report::TextItem& item, int prefix) {
    return item.lines.first().text.mid(prefix);
}

QString python() {
    return QStandardPaths::findExecutable("python3");
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
    ScriptedDialogs* dialogs = nullptr;

private slots:
    void initTestCase() { dialogs = ScriptedDialogs::install(); }
    void init() { dialogs->clear(); }

    // ---------------------------------------------------------------- file format

    void templateRoundTripIsByteIdentical() {
        ReportTemplate t = groupedSheet();
        t.name = "essai";
        t.script = "Memo16.visible:=false;\nMemo100.visible:=true;";
        t.page.orientation = PageSetup::Orientation::Landscape;
        ReportObject rich = textObject("Rich", 1.5, 2.25, 30, 10, "<b>gras</b> & \"cité\"\n[Date]");
        rich.kind = ReportObject::Kind::RichText;
        rich.font = {"DejaVu Sans", 8.5, true, true, true};
        rich.textColor = QColor("#102030");
        rich.fill = QColor(200, 10, 10, 128);
        rich.frame.left = rich.frame.bottom = true;
        rich.frame.width = 0.5;
        rich.hAlign = ReportObject::HAlign::Right;
        rich.vAlign = ReportObject::VAlign::Bottom;
        rich.wordWrap = true;
        rich.visible = false;
        rich.canGrow = rich.stretch = true;
        ReportObject picture;
        picture.kind = ReportObject::Kind::Picture;
        picture.name = "Logo";
        picture.file = "logo.png";
        picture.keepAspect = false;
        ReportObject line;
        line.kind = ReportObject::Kind::Line;
        line.lineWidth = 0.8;
        line.lineColor = Qt::red;
        t.bands[0].objects.push_back(rich);
        t.bands[0].objects.push_back(picture);
        t.bands[0].objects.push_back(line);
        t.bands[1].filter = "Liste_operation.\"QTE_PIECES\" > 1";
        t.bands[1].allowSplit = t.bands[1].startNewPage = t.bands[1].canGrow = true;

        const QByteArray first = TemplateXml::write(t);
        ReportTemplate loaded;
        QString error;
        QVERIFY2(TemplateXml::read(first, loaded, &error), qPrintable(error));
        QCOMPARE(TemplateXml::write(loaded), first);
        QCOMPARE(loaded.bands[0].objects[1].font, rich.font);
        QCOMPARE(loaded.bands[0].objects[1].text, rich.text);
        QCOMPARE(loaded.bands[0].objects[1].fill, rich.fill);
        QCOMPARE(loaded.page.pageSize(), QSizeF(210, 145));
        // Defaults are not written, every element has its own line.
        QVERIFY(!first.contains("wrap=\"true\""));
        QVERIFY(first.contains("version=\"1\""));
        QVERIFY(first.count('\n') >= 12);
    }

    void unreadableTemplatesAreRefused_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("not xml") << QByteArray("<report version=\"1\"><band") << "illisible";
        QTest::newRow("newer version") << QByteArray("<report version=\"9\"/>") << "Version";
        QTest::newRow("band type")
            << QByteArray("<report version=\"1\"><band type=\"Bidon\" height=\"3\"/></report>")
            << "Type de bande";
        QTest::newRow("number")
            << QByteArray("<report version=\"1\"><band type=\"MasterData\" height=\"x\"/></report>")
            << "height";
        QTest::newRow("object outside a band")
            << QByteArray("<report version=\"1\"><text name=\"A\"/></report>") << "hors d'une bande";
        QTest::newRow("other file") << QByteArray("<html/>") << "Élément inconnu";
    }
    void unreadableTemplatesAreRefused() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, fragment);
        ReportTemplate t = groupedSheet();
        QString error;
        QVERIFY(!TemplateXml::read(xml, t, &error));
        QVERIFY2(error.contains(fragment), qPrintable(error));
        QCOMPARE(t.bands.size(), size_t(5)); // untouched
    }

    // ---------------------------------------------------------------- expressions

    void expressionsAndFormats_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        const QLocale locale = QLocale::system();
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        QTest::newRow("field plain") << "[d.\"NUM\"]"
                                     << "" << plain.toString(1234.5, 'g', 15);
        QTest::newRow("0.00") << "[d.\"NUM\"]"
                              << "0.00" << plain.toString(1234.5, 'f', 2);
        QTest::newRow("#,##0.00") << "[d.\"NUM\"]"
                                  << "#,##0.00" << locale.toString(1234.5, 'f', 2);
        QTest::newRow("suffix") << "[d.\"NUM\"]"
                                << "#,##0.00 DA" << locale.toString(1234.5, 'f', 2) + " DA";
        QTest::newRow("%2.2n") << "[d.\"BIG\"]"
                               << "%2.2n" << locale.toString(1234567.891, 'f', 2);
        QTest::newRow("product") << "[d.\"QTE\" * d.\"PRIX\"]"
                                 << "0.00" << plain.toString(24.5, 'f', 2);
        QTest::newRow("precedence") << "[(1 + 2) * 3 - 4 / 2]"
                                    << "0"
                                    << "7";
        QTest::newRow("division") << "[7 / 2]"
                                  << "0.0" << plain.toString(3.5, 'f', 1);
        QTest::newRow("div mod") << "[10 div 3][10 mod 3]"
                                 << ""
                                 << "31";
        QTest::newRow("unary minus") << "[-d.\"QTE\"]"
                                     << ""
                                     << "-2";
        QTest::newRow("no negative zero") << "[0.001 - 0.002]"
                                          << "0.00" << plain.toString(0.0, 'f', 2);
        QTest::newRow("literal around") << "Nom : [d.\"NOM\"] !"
                                        << ""
                                        << "Nom : Sétif !";
        QTest::newRow("joining") << "['A' + 'B' + d.\"NOM\"]"
                                 << ""
                                 << "ABSétif";
        QTest::newRow("text and number") << "['N° ' + d.\"QTE\"]"
                                         << ""
                                         << "N° 2";
        QTest::newRow("quote in text") << "['l''atelier']"
                                       << ""
                                       << "l'atelier";
        QTest::newRow("date") << "[d.\"DT\"]"
                              << ""
                              << "07/03/2025";
        QTest::newRow("date format") << "[d.\"DT\"]"
                                     << "dd/mm/yyyy"
                                     << "07/03/2025";
        QTest::newRow("year of") << "[YearOf(d.\"DT\")]"
                                 << ""
                                 << "2025";
        QTest::newRow("year of null") << "[YearOf(d.\"NUL\")]x"
                                      << ""
                                      << "x";
        QTest::newRow("null field") << "a[d.\"NUL\"]b"
                                    << "0.00"
                                    << "ab";
        QTest::newRow("record number") << "[d.\"RecId\"]"
                                       << ""
                                       << "1";
        QTest::newRow("field case") << "[D.\"nom\"]"
                                    << ""
                                    << "Sétif";
        QTest::newRow("iif") << "[IIF(d.\"QTE\" > 1, 'plus', 'moins')]"
                             << ""
                             << "plus";
        QTest::newRow("compare text") << "[IIF(d.\"NOM\" = 'Sétif' and not (1 > 2), 'oui', 'non')]"
                                      << ""
                                      << "oui";
        QTest::newRow("format float") << "[FormatFloat('#,##0.00', 1234567.891)]"
                                      << "" << locale.toString(1234567.891, 'f', 2);
        QTest::newRow("page") << "[Page#]/[TotalPages#]"
                              << ""
                              << "1/1";
        QTest::newRow("today") << "[Date]"
                               << "" << QDate::currentDate().toString("dd/MM/yyyy");
        QTest::newRow("unmatched bracket") << "a [b"
                                           << ""
                                           << "a [b";
        QTest::newRow("arabic") << "[d.\"AR\"]"
                                << ""
                                << "ملحقة الجنوب";
    }
    void expressionsAndFormats() {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        da::Dataset d("d", {"NUM", "BIG", "QTE", "PRIX", "NOM", "DT", "NUL", "AR"});
        d.appendRow();
        d.setValue(0, "NUM", 1234.5);
        d.setValue(0, "BIG", 1234567.891);
        d.setValue(0, "QTE", 2.0);
        d.setValue(0, "PRIX", 12.25);
        d.setValue(0, "NOM", QStringLiteral("Sétif"));
        d.setValue(0, "DT", QDate(2025, 3, 7));
        d.setValue(0, "AR", QStringLiteral("ملحقة الجنوب"));
        Report r;
        r.definition().bands = {
            band(Band::Type::ReportTitle, "Title", 10, {textObject("X", 0, 0, 180, 8, text, format)})};
        r.bind(&d);
        QVERIFY2(r.prepare(), qPrintable(r.errors().join('\n')));
        QCOMPARE(allTexts(r.prepared()), QStringList{expected});
    }

    void expressionProblemsAreReported_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("incomplete") << "[1 +]"
                                    << "incomplète";
        QTest::newRow("unknown function") << "[Foo(1)]"
                                          << "Fonction inconnue : « Foo »";
        QTest::newRow("wrong arity") << "[YearOf(1, 2)]"
                                     << "attend 1";
        QTest::newRow("unknown name") << "[bidule]"
                                      << "Nom inconnu";
        QTest::newRow("unknown field") << "[d.\"ABSENT\"]"
                                       << "Le champ « ABSENT » est introuvable";
        QTest::newRow("unknown dataset") << "[zz.\"X\"]"
                                         << "« zz » utilisé par l'état n'est pas fourni";
        QTest::newRow("operator") << "[2 +* 3]"
                                  << "« * » inattendu";
    }
    void expressionProblemsAreReported() {
        QFETCH(QString, text);
        QFETCH(QString, fragment);
        da::Dataset d("d", {"A"});
        d.appendRow();
        Report r;
        r.definition().bands = {
            band(Band::Type::ReportTitle, "Title", 10, {textObject("X", 0, 0, 100, 8, text)})};
        r.bind(&d);
        QVERIFY(!r.prepare());
        QVERIFY2(r.errors().join('\n').contains(fragment), qPrintable(r.errors().join('\n')));
        QCOMPARE(r.pageCount(), 1); // still prepared as far as possible
    }

    // ---------------------------------------------------------------- pagination and sums

    void longOrderPaginatesWithoutOverlappingTheFooter() {
        auto rows = statisticsRows(200);
        Report r;
        r.definition() = groupedSheet();
        r.bind(rows.get());
        QVERIFY2(r.prepare(), qPrintable(r.errors().join('\n')));
        const auto& pages = r.prepared().pages;
        QVERIFY(pages.size() > 5);
        const double footerTop = 210 - 5 - 12;
        QList<int> lineNumbers;
        for (int p = 0; p < int(pages.size()); ++p) {
            const auto pageNumbers = itemsStartingWith(pages[p], "Page ");
            QCOMPARE(pageNumbers.size(), size_t(1));
            QCOMPARE(pageNumbers.front().lines.first().text,
                     QString("Page %1 / %2").arg(p + 1).arg(pages.size()));
            for (const auto& item : pages[p].items()) {
                const auto* text = std::get_if<TextItem>(&item);
                if (!text || text->rect.top() >= footerTop - 0.001)
                    continue; // the footer itself
                QVERIFY2(
                    text->rect.bottom() <= footerTop + 0.001,
                    qPrintable(
                        QString("page %1: %2 over the footer").arg(p + 1).arg(text->lines.value(0).text)));
            }
        }
        // One group header per vehicle (plus repeats at the top of pages), rows numbered per group.
        QMap<QString, int> headersSeen;
        for (const auto& page : pages)
            for (const auto& header : itemsStartingWith(page, "Véhicule : "))
                ++headersSeen[header.lines.first().text];
        QCOMPARE(headersSeen.size(), 3);
        int printedRows = 0;
        for (const auto& page : pages)
            printedRows += int(itemsStartingWith(page, "A").size());
        QCOMPARE(printedRows, 200);
        Q_UNUSED(lineNumbers);
    }

    void sumsMatchTheData() {
        auto rows = statisticsRows(200);
        QMap<QString, double> expectedPerVehicle;
        double expectedTotal = 0;
        for (int i = 0; i < rows->count(); ++i) {
            expectedPerVehicle[rows->value(i, "NOM_VEHICULE").toString()] += amountOf(*rows, i);
            expectedTotal += amountOf(*rows, i);
        }
        Report r;
        r.definition() = groupedSheet();
        r.bind(rows.get());
        QVERIFY(r.prepare());
        QList<double> groupSums;
        double pageSums = 0, rowSum = 0, total = qQNaN();
        for (const auto& page : r.prepared().pages) {
            for (const auto& item : itemsStartingWith(page, "G:"))
                groupSums << parseAmount(withoutPrefix(item, 2));
            for (const auto& item : itemsStartingWith(page, "P:"))
                pageSums += parseAmount(withoutPrefix(item, 2));
            for (const auto& item : itemsStartingWith(page, "A"))
                rowSum += parseAmount(withoutPrefix(item, 1));
            for (const auto& item : itemsStartingWith(page, "T:"))
                total = parseAmount(withoutPrefix(item, 2));
        }
        QList<double> expectedGroups = expectedPerVehicle.values(); // groups come sorted by name
        QCOMPARE(groupSums.size(), expectedGroups.size());
        for (int i = 0; i < groupSums.size(); ++i)
            QVERIFY(qAbs(groupSums[i] - expectedGroups[i]) < 0.005);
        QVERIFY(qAbs(total - expectedTotal) < 0.005);
        // Rows moved to the next page count once, on the page they are printed on.
        QVERIFY2(qAbs(pageSums - expectedTotal) < 0.01,
                 qPrintable(QString("%1 / %2").arg(pageSums).arg(expectedTotal)));
        QVERIFY(qAbs(rowSum - expectedTotal) < 0.01);
    }

    void filterSkipsRowsAndLineNumbersFollow() {
        auto rows = statisticsRows(30);
        ReportTemplate t = groupedSheet();
        t.bands.erase(t.bands.begin()); // no groups
        t.bands.erase(t.bands.begin() + 1);
        t.bands[0].filter = "Liste_operation.\"QTE_PIECES\" = 4";
        Report r;
        r.definition() = t;
        r.bind(rows.get());
        QVERIFY(r.prepare());
        QStringList lines;
        for (const auto& page : r.prepared().pages)
            for (const auto& item : itemsStartingWith(page, "L"))
                lines << item.lines.first().text;
        QCOMPARE(lines.size(), 7); // rows 3, 7, 11, ... of 30
        QCOMPARE(lines.first(), QString("L1"));
        QCOMPARE(lines.last(), QString("L7"));
    }

    void oversizedBandsNeverLoop_data() {
        QTest::addColumn<bool>("split");
        QTest::newRow("clipped") << false;
        QTest::newRow("split") << true;
    }
    void oversizedBandsNeverLoop() {
        QFETCH(bool, split);
        da::Dataset rows("r", {"T"});
        QStringList many;
        for (int i = 1; i <= 150; ++i)
            many << QString("ligne %1").arg(i);
        for (int i = 0; i < 2; ++i) {
            rows.appendRow();
            rows.setValue(i, "T", many.join('\n'));
        }
        ReportObject text = textObject("T", 0, 0, 100, 5, "[r.\"T\"]");
        text.canGrow = true;
        Band data = band(Band::Type::MasterData, "Data", 5, {text});
        data.dataset = "r";
        data.allowSplit = split;
        Band tall = band(Band::Type::ReportSummary, "Tall", 900, {textObject("End", 0, 0, 50, 5, "fin")});
        Report r;
        r.definition().bands = {
            data, tall, band(Band::Type::PageFooter, "F", 6, {textObject("P", 0, 0, 40, 5, "p[Page#]")})};
        r.bind(&rows);
        QVERIFY(r.prepare());
        const QStringList texts = allTexts(r.prepared());
        QVERIFY(texts.contains("fin"));
        if (split) {
            // Every line printed exactly once over the pages.
            const QString joined = texts.join('\n');
            QCOMPARE(joined.count("ligne 150\n"), 2);
            QCOMPARE(joined.count("ligne 75\n"), 2);
            QVERIFY(r.pageCount() >= 4);
        } else {
            QCOMPARE(r.pageCount(), 3); // each row clipped to one page, the tall summary to another
        }
        // Nothing drawn past the space of the page footer.
        for (const auto& page : r.prepared().pages)
            for (const auto& item : page.items())
                if (const auto* t = std::get_if<TextItem>(&item); t && !t->lines.first().text.startsWith("p"))
                    for (const auto& line : t->lines)
                        QVERIFY(line.baseline.y() <= 297 - 10 - 6 + 0.001);
    }

    // ---------------------------------------------------------------- script

    void visibilityScript_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("error");
        QTest::newRow("none") << "" << QStringList{"mensuel", "2025", "janvier"} << "";
        QTest::newRow("hide two") << "Memo16.visible:=false; Memo100.visible:=false;"
                                  << QStringList{"mensuel"} << "";
        QTest::newRow("any case, spaces")
            << "  memo16 . Visible := FALSE ;\nMEMO15.visible:=False" << QStringList{"janvier"} << "";
        QTest::newRow("begin end")
            << "begin\n Memo15.visible:=false; // titre\n { mois } Memo100.visible:=false;\nend."
            << QStringList{"2025"} << "";
        QTest::newRow("unknown object")
            << "Memo99.visible:=false; Memo16.visible:=false;" << QStringList{"mensuel", "janvier"}
            << "Objet inconnu dans le script de l'état : « Memo99 »";
        QTest::newRow("malformed")
            << "Memo16.visible=false;" << QStringList{"mensuel", "2025", "janvier"}
            << "Instruction incorrecte dans le script de l'état : « Memo16.visible=false »";
        QTest::newRow("bad value") << "Memo16.visible:=peut;" << QStringList{"mensuel", "2025", "janvier"}
                                   << "Instruction incorrecte";
    }
    void visibilityScript() {
        QFETCH(QString, script);
        QFETCH(QStringList, shown);
        QFETCH(QString, error);
        da::Dataset period("data_bon", {"Da1", "da2", "mois_periode"});
        period.appendRow();
        period.setValue(0, "mois_periode", "janvier");
        Report r;
        r.definition().bands = {
            band(Band::Type::ReportTitle, "T", 20,
                 {textObject("Memo15", 0, 0, 40, 5, "mensuel"), textObject("Memo16", 40, 0, 40, 5, "[2025]"),
                  textObject("memo100", 80, 0, 40, 5, "[data_bon.\"mois_periode\"]")})};
        r.bind(&period);
        r.setScript(script);
        QCOMPARE(r.prepare(), error.isEmpty());
        QCOMPARE(allTexts(r.prepared()), shown);
        if (!error.isEmpty())
            QVERIFY2(r.errors().join('\n').contains(error), qPrintable(r.errors().join('\n')));
        // The script works on a copy: the template keeps its objects visible.
        QVERIFY(r.definition().findObject("Memo16")->visible);
    }

    // ---------------------------------------------------------------- bindings and missing files

    void missingTemplateGivesAnEmptyReportSilently() {
        Report r;
        QVERIFY(r.load(QDir::temp().filePath("pas_de_modele_ici.fr3")));
        QVERIFY(r.prepare());
        QCOMPARE(r.pageCount(), 0);
        QString seen;
        QTimer::singleShot(0, [&] {
            if (auto* modal = QApplication::activeModalWidget()) {
                seen = modal->objectName();
                modal->close();
            }
        });
        r.showPreview();
        QCOMPARE(seen, QString("PreviewWindow"));
        QVERIFY(dialogs->shown().isEmpty());
    }

    // A file that is there but holds no template of ours is said, before and after preparing.
    void anUnreadableTemplateIsSaid_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("PK\x03\x04\x00\x01\xFF\xFE garbage", 20);
        QTest::newRow("another program's XML")
            << QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<TfrxReport Version=\"6.0\"><TfrxReportPage Name=\"Page1\"/></TfrxReport>");
        QTest::newRow("empty file") << QByteArray();
    }
    void anUnreadableTemplateIsSaid() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("bon_suivi.fr3");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        Report r;
        QVERIFY(!r.load(path));
        const QString said = QString("Le modèle %1 ne peut pas être lu").arg(QDir::toNativeSeparators(path));
        QVERIFY(!r.prepare());
        QVERIFY2(!r.errors().isEmpty() && r.errors().first().startsWith(said),
                 qPrintable(r.errors().join('|')));
        QTimer::singleShot(0, [] {
            if (auto* modal = QApplication::activeModalWidget())
                modal->close();
        });
        r.showPreview();
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY(dialogs->lastMessage().startsWith(said));
    }

    void datasetsAreBoundByName() {
        da::Dataset first("one", {"V"});
        first.appendRow();
        first.setValue(0, "V", "premier");
        da::Dataset second("two", {"V"});
        second.appendRow();
        second.setValue(0, "V", "second");
        second.appendRow();
        second.setValue(1, "V", "courant");
        second.setCurrentRow(1);
        Report r;
        r.definition().bands = {band(Band::Type::ReportTitle, "T", 20,
                                     {textObject("A", 0, 0, 40, 5, "[Entete.\"V\"]"),
                                      textObject("B", 40, 0, 40, 5, "[two.\"V\"]"),
                                      textObject("C", 80, 0, 40, 5, "[absent.\"V\"]")})};
        r.bind(&first, "entete"); // another name than the dataset's own
        r.bind(&second);
        QVERIFY(!r.prepare());
        // Outside a data band a field shows the dataset's current row.
        QCOMPARE(allTexts(r.prepared()), (QStringList{"premier", "courant"}));
        QCOMPARE(r.errors(),
                 QStringList{"Le jeu de données « absent » utilisé par l'état n'est pas fourni."});
        QCOMPARE(second.currentRow(), 1); // the report never moves a window's cursor

        // The preview shows the problem through the dialog service, then the pages.
        QTimer::singleShot(0, [] {
            if (auto* modal = QApplication::activeModalWidget())
                modal->close();
        });
        r.showPreview();
        QCOMPARE(dialogs->messages().size(), 1);
        QVERIFY(dialogs->lastMessage().contains("« absent »"));
    }

    // Bands printed before the data band over a dataset (title, page header) show its first
    // listed row, whatever row the window's cursor is on and however the band sorts or
    // filters; the dataset no band runs over keeps showing its current row.
    void bandsBeforeTheDataShowTheFirstListedRow_data() {
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("firstPrinted");
        QTest::newRow("rows as listed") << false << QString() << "y2024";
        QTest::newRow("groups sorted") << true << QString() << "y2023";
        QTest::newRow("first row filtered out") << false << "rows.\"Y\" <> 2024"
                                                << "y2025";
    }
    void bandsBeforeTheDataShowTheFirstListedRow() {
        QFETCH(bool, sorted);
        QFETCH(QString, filter);
        QFETCH(QString, firstPrinted);
        da::Dataset rows("rows", {"Y", "G"});
        const QList<QPair<int, QString>> values = {{2024, "b"}, {2025, "b"}, {2023, "a"}};
        for (const auto& [year, group] : values) {
            const int row = rows.appendRow();
            rows.setValue(row, "Y", year);
            rows.setValue(row, "G", group);
        }
        rows.setCurrentRow(1);
        da::Dataset other("other", {"V"});
        for (const char* value : {"premier", "courant"})
            other.setValue(other.appendRow(), "V", value);
        other.setCurrentRow(1);
        Band header =
            band(Band::Type::GroupHeader, "Group", 6, {textObject("G", 0, 0, 40, 5, "g[rows.\"G\"]")});
        header.condition = "rows.\"G\"";
        Band data = band(Band::Type::MasterData, "Data", 6, {textObject("Y", 0, 0, 40, 5, "y[rows.\"Y\"]")});
        data.dataset = "rows";
        data.sortGroups = sorted;
        data.filter = filter;
        Report r;
        r.definition().bands = {band(Band::Type::ReportTitle, "Title", 10,
                                     {textObject("T", 0, 0, 80, 5, "[rows.\"Y\"]/[other.\"V\"]")}),
                                header, data};
        r.bind(&rows);
        r.bind(&other);
        QVERIFY2(r.prepare(), qPrintable(r.errors().join('|')));
        const QStringList texts = allTexts(r.prepared());
        QCOMPARE(texts.first(), QString("2024/courant"));
        QCOMPARE(texts.at(2), firstPrinted);
        QCOMPARE(rows.currentRow(), 1);
    }

    // ---------------------------------------------------------------- exports

    void pdfTextIsReadableByAPdfReader() {
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed");
        auto rows = statisticsRows(60);
        rows->setValue(0, "LIB_PIECES", QStringLiteral("Réparation élévateur — Sétif"));
        ReportTemplate t = groupedSheet();
        t.bands[1].objects.push_back(textObject("Lib", 14, 0, 64, 5, "[Liste_operation.\"LIB_PIECES\"]"));
        Report r;
        r.definition() = t;
        r.bind(rows.get());
        QTemporaryDir dir;
        const QString path = dir.filePath("etat.pdf");
        QFile stale(path); // an existing file is replaced without a question
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("ancien");
        stale.close();
        QVERIFY2(r.exportPdf(path), qPrintable(r.errors().join('\n')));
        QVERIFY(dialogs->shown().isEmpty());
        QProcess reader;
        reader.start(pdftotext, {"-enc", "UTF-8", path, "-"});
        QVERIFY(reader.waitForFinished(60000));
        const QString text = QString::fromUtf8(reader.readAllStandardOutput());
        QVERIFY2(text.contains(QStringLiteral("Réparation élévateur — Sétif")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("Véhicule : Camion benne")));
        QVERIFY(text.contains(QString("Page 1 / %1").arg(r.pageCount())));
        double expectedTotal = 0;
        for (int i = 0; i < rows->count(); ++i)
            expectedTotal += amountOf(*rows, i);
        QLocale plain = QLocale::system();
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        QVERIFY(text.contains("T:" + plain.toString(expectedTotal, 'f', 2)));
    }

    void xlsxHasTypedCells() {
        if (python().isEmpty())
            QSKIP("python3 is not installed");
        da::Dataset d("d", {"NOM", "QTE", "DT"});
        for (int i = 0; i < 3; ++i) {
            d.appendRow();
            d.setValue(i, "NOM", QStringLiteral("Pièce %1 Sétif").arg(i));
            d.setValue(i, "QTE", 1.5 * (i + 1));
            d.setValue(i, "DT", QDate(2025, 3, 7 + i));
        }
        Band data = band(Band::Type::MasterData, "Data", 6,
                         {textObject("Nom", 0, 0, 60, 5, "[d.\"NOM\"]"),
                          textObject("Qte", 60, 0, 25, 5, "[d.\"QTE\"]", "#,##0.00"),
                          textObject("Dt", 85, 0, 25, 5, "[d.\"DT\"]")});
        data.dataset = "d";
        Report r;
        r.definition().bands = {
            band(Band::Type::ReportTitle, "T", 8, {textObject("Titre", 0, 0, 110, 6, "LISTE")}), data};
        r.bind(&d);
        QTemporaryDir dir;
        const QString path = dir.filePath("etat.xlsx");
        QVERIFY2(r.exportXlsx(path), qPrintable(r.errors().join('\n')));
        // Read it back with a real zip and XML reader.
        const char* script = R"py(
import json, re, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
shared = re.findall(r'<t[^>]*>([^<]*)</t>', z.read('xl/sharedStrings.xml').decode('utf-8'))
sheet = z.read('xl/worksheets/sheet1.xml').decode('utf-8')
cells = {}
for ref, attrs, value in re.findall(r'<c r="([A-Z]+[0-9]+)"([^>]*)><v>([^<]*)</v></c>', sheet):
    kind = re.search(r't="(\w+)"', attrs)
    kind = kind.group(1) if kind else 'n'
    cells[ref] = shared[int(value)] if kind == 's' else kind + ':' + value
print(json.dumps(cells))
)py";
        QProcess reader;
        reader.start(python(), {"-c", script, path});
        QVERIFY(reader.waitForFinished(30000));
        const QJsonObject cells = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        QVERIFY2(!cells.isEmpty(), reader.readAllStandardError().constData());
        QCOMPARE(cells.value("A1").toString(), QString("LISTE"));
        QCOMPARE(cells.value("A2").toString(), QString("Pièce 0 Sétif"));
        QCOMPARE(cells.value("B2").toString(), QString("n:1.5"));
        QCOMPARE(cells.value("B4").toString(), QString("n:4.5"));
        QCOMPARE(cells.value("C2").toString(), QString("n:45723")); // 07/03/2025 as a spreadsheet date
    }

    void pagesKeepEveryPrimitive() {
        TextItem framedText;
        framedText.rect = QRectF(10.25, 20.5, 30, 5.5);
        framedText.font = 2;
        framedText.color = QColor("#1f3864");
        framedText.clip = true;
        framedText.value = QDate(2025, 3, 7);
        framedText.format = "dd/mm/yyyy";
        framedText.lines = {{QPointF(11, 24.2), "07/03/2025", 14.5}, {QPointF(12, 28), "ملحقة", 9}};
        BoxItem frame{framedText.rect, QColor("#d9d9d9"), {}};
        frame.frame.left = frame.frame.bottom = true;
        frame.frame.width = 0.3;
        TextItem number;
        number.rect = QRectF(50, 60, 20, 5);
        number.value = 1234.5;
        number.lines = {{QPointF(51, 64), "1234.50", 10}};
        TextItem whole = number;
        whole.value = 7;
        const BoxItem looseBox{QRectF(1, 2, 3, 4), QColor(), {}};
        const LineItem line{QPointF(0, 1), QPointF(287, 1), 0.3, QColor("#808080")};
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const ImageItem image{QRectF(5, 5, 40, 30), picture};
        const std::vector<Item> items = {frame, framedText, number, looseBox, line, image, whole};

        Page page(QSizeF(210, 297));
        page.add(items.data(), items.size(), QPointF(5, 100));
        page.squeeze();
        QCOMPARE(page.itemCount(), int(items.size()));
        const std::vector<Item> back = page.items();
        QCOMPARE(back.size(), items.size());
        auto near = [](QRectF a, QRectF b) {
            return qAbs(a.left() - b.left()) < 1e-4 && qAbs(a.top() - b.top()) < 1e-4 &&
                   qAbs(a.width() - b.width()) < 1e-4 && qAbs(a.height() - b.height()) < 1e-4;
        };
        const QRectF moved = framedText.rect.translated(5, 100);
        const auto& box = std::get<BoxItem>(back[0]);
        QVERIFY(near(box.rect, moved));
        QCOMPARE(box.fill, QColor("#d9d9d9"));
        QVERIFY(box.frame.left && box.frame.bottom && !box.frame.top && !box.frame.right);
        QVERIFY(qAbs(box.frame.width - 0.3) < 1e-6);
        const auto& text = std::get<TextItem>(back[1]);
        QVERIFY(near(text.rect, moved));
        QCOMPARE(text.font, 2);
        QCOMPARE(text.color, QColor("#1f3864"));
        QVERIFY(text.clip);
        QCOMPARE(text.value, QVariant(QDate(2025, 3, 7)));
        QCOMPARE(text.format, QString("dd/mm/yyyy"));
        QCOMPARE(text.lines.size(), 2);
        QCOMPARE(text.lines[1].text, QString("ملحقة"));
        QVERIFY(qAbs(text.lines[1].baseline.y() - 128) < 1e-4);
        QCOMPARE(std::get<TextItem>(back[2]).value.typeId(), int(QMetaType::Double));
        QCOMPARE(std::get<TextItem>(back[2]).value.toDouble(), 1234.5);
        QVERIFY(!std::get<BoxItem>(back[3]).fill.isValid());
        QVERIFY(!std::get<BoxItem>(back[3]).frame.any());
        const auto& backLine = std::get<LineItem>(back[4]);
        QVERIFY(qAbs(backLine.to.x() - 292) < 1e-4 && qAbs(backLine.to.y() - 101) < 1e-4);
        QCOMPARE(backLine.color, QColor("#808080"));
        QCOMPARE(std::get<ImageItem>(back[5]).image, picture);
        QCOMPARE(std::get<TextItem>(back[6]).value, QVariant(7));
    }

    // ---------------------------------------------------------------- progress and cancel

    void progressCountsRowsThenPages() {
        auto rows = statisticsRows(300);
        Report r;
        r.definition() = groupedSheet(); // prints the page count: laid out twice
        r.bind(rows.get());
        QList<QPair<int, int>> seen;
        const Progress record = [&](int done, int total) {
            seen << qMakePair(done, total);
            return true;
        };
        QVERIFY(r.prepare(record));
        QVERIFY(seen.size() >= 2);
        for (int i = 1; i < seen.size(); ++i)
            QVERIFY(seen[i].first >= seen[i - 1].first);
        QCOMPARE(seen.last(), qMakePair(600, 600));
        seen.clear();
        QTemporaryDir dir;
        QVERIFY(r.exportPdf(dir.filePath("etat.pdf"), record));
        QCOMPARE(seen.first(), qMakePair(0, r.pageCount()));
        QCOMPARE(seen.last(), qMakePair(r.pageCount(), r.pageCount()));
    }

    void cancelLeavesNothingHalfDone_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("stopAt"); // the progress call that answers "stop"
        QTest::newRow("prepare at once") << "prepare" << 1;
        QTest::newRow("prepare midway") << "prepare" << 4;
        QTest::newRow("pdf at once") << "pdf" << 1;
        QTest::newRow("pdf midway") << "pdf" << 3;
        QTest::newRow("xlsx midway") << "xlsx" << 3;
    }

    void cancelLeavesNothingHalfDone() {
        QFETCH(QString, step);
        QFETCH(int, stopAt);
        auto rows = statisticsRows(400);
        Report r;
        r.definition() = groupedSheet();
        r.bind(rows.get());
        int calls = 0;
        const Progress stop = [&](int, int) { return ++calls < stopAt; };
        if (step == "prepare") {
            QVERIFY(!r.prepare(stop));
            QVERIFY(r.cancelled());
            QVERIFY(r.errors().isEmpty());
            QCOMPARE(r.pageCount(), 0);
            QVERIFY(r.prepare()); // and it prepares again afterwards
            QVERIFY(!r.cancelled());
            QVERIFY(r.pageCount() > 5);
            return;
        }
        QVERIFY(r.prepare());
        QTemporaryDir dir;
        const QString path = dir.filePath("etat." + step);
        QFile previous(path);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("the export of yesterday");
        previous.close();
        const bool written = step == "pdf" ? r.exportPdf(path, stop) : r.exportXlsx(path, stop);
        QVERIFY(!written);
        QVERIFY(r.cancelled());
        QVERIFY(r.errors().isEmpty());
        QCOMPARE(calls, stopAt);
        QVERIFY(previous.open(QIODevice::ReadOnly));
        QCOMPARE(previous.readAll(), QByteArray("the export of yesterday"));
        previous.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"etat." + step});
        // Without stopping, the file is replaced.
        QVERIFY(step == "pdf" ? r.exportPdf(path) : r.exportXlsx(path));
        QVERIFY(QFileInfo(path).size() > 1000);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"etat." + step});
    }

    void exportToAnUnwritablePlaceIsReported() {
        auto rows = statisticsRows(10);
        Report r;
        r.definition() = groupedSheet();
        r.bind(rows.get());
        QVERIFY(!r.exportPdf("/nonexistent-folder/etat.pdf"));
        QVERIFY(!r.cancelled());
        QVERIFY(r.errors().join('\n').contains("Impossible d'exporter en PDF"));
        QVERIFY(!r.exportXlsx("/nonexistent-folder/etat.xlsx"));
        QVERIFY(r.errors().join('\n').contains("Impossible d'exporter vers Excel"));
    }

    void preparedReportsSaveAndOpen() {
        auto rows = statisticsRows(40);
        Report r;
        r.definition() = groupedSheet();
        r.bind(rows.get());
        QVERIFY(r.prepare());
        QTemporaryDir dir;
        QString error;
        QVERIFY(r.prepared().save(dir.filePath("etat.rpp"), &error));
        PreparedReport loaded;
        QVERIFY(loaded.load(dir.filePath("etat.rpp"), &error));
        QCOMPARE(loaded.pages.size(), r.prepared().pages.size());
        QCOMPARE(allTexts(loaded), allTexts(r.prepared()));
        QFile junk(dir.filePath("junk.rpp"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("RPRP n'importe quoi");
        junk.close();
        QVERIFY(!loaded.load(junk.fileName(), &error));
        QVERIFY(error.contains("n'est pas un état enregistré"));
        QCOMPARE(loaded.pages.size(), r.prepared().pages.size()); // kept as it was
    }
};

QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
