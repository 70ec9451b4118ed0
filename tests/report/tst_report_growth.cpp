// Long order documents: a title repeated on each page with the order's identity and the column
// heads, texts that grow and push down what is below them, texts that shrink to fit, and the
// spreadsheet export that keeps page furniture out of its columns.

#include "ReportTestKit.h"
#include "report/Report.h"
#include "report/TemplateXml.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace report;
using namespace kit_test;

namespace {

const QString kLongWords = QStringLiteral(
    "Arrêté le présent bon à la somme de : cent vingt-trois mille quatre cent cinquante-six dinars "
    "et soixante-dix-huit centimes, toutes taxes comprises, payable au compte de l'entreprise");

// An order of 36 lines, some with long designations, one in Arabic.
struct Order {
    // The header dataset gets exactly one row in the constructor, and each template expression
    // reads from that row 0: the order number, the vehicle name, the amount in words and the
    // payment mode.
    da::Dataset header{QStringLiteral("BON_SUIVI1"),
                       QStringList{"ID_REPARATION", "NOM_VEHICULE", "LETTRE_FACTURE", "MODE_PAIMENT"}};
    da::Dataset lines{QStringLiteral("piece_temp1"), QStringList{"LIB_PIECES", "MONTANT_TTC_PIECES"}};

    // With the default count of 36 rows, the order runs past one 210 mm page, so the title band
    // has to repeat. The tests pass 1 or 3 rows when they only look at a single page.
    explicit Order(int count = 36) {
        header.appendRow();
        header.setValue(0, "ID_REPARATION", 42);
        header.setValue(0, "NOM_VEHICULE", QStringLiteral("Chargeuse-pelleteuse Caterpillar 428F2"));
        header.setValue(0, "LETTRE_FACTURE", kLongWords);
        header.setValue(0, "MODE_PAIMENT", QStringLiteral("Virement"));
        for (int i = 0; i < count; ++i) {
            lines.appendRow();
            QString designation = QStringLiteral("ligne %1").arg(i + 1);
            // Rows where i % 5 == 2 get a long designation that wraps inside the 92 mm label. For
            // example, i = 2 gives "ligne 3 : remplacement…", and rows 8, 13, 18 and so on follow.
            // Only the label of those rows grows.
            if (i % 5 == 2)
                designation += QStringLiteral(" : remplacement complet du train avant, rotules, biellettes "
                                              "de direction et silentblocs, avec géométrie");
            // i == 7 also satisfies i % 5 == 2, so row 8 carries both the long French text and the
            // Arabic suffix. Mixed-direction text is laid out inside a growing box.
            if (i == 7)
                designation += QStringLiteral(" — تغيير زيت المحرك");
            lines.setValue(i, "LIB_PIECES", designation);
            // The amounts run from 1234567.891 up to 1234602.891 for i = 35. Formatted with
            // "#,##0.00", the largest one prints as "1,234,602.89". The spreadsheet test checks
            // the column width against that string.
            lines.setValue(i, "MONTANT_TTC_PIECES", 1234567.891 + i);
        }
    }
};

// The object is taken by value and returned with its frame enabled on every side. The caller's
// copy is left unframed.
ReportObject framed(ReportObject object) {
    object.frame.setAll(true);
    return object;
}

// The page is 145 mm wide with 5 mm margins, which leaves 135 mm. The three columns, 8 + 92 + 35
// mm, fill that width exactly, both in the heads and in the rows.
ReportTemplate orderTemplate() {
    ReportTemplate t;
    t.page.paper = "Custom";
    t.page.paperWidth = 145;
    t.page.paperHeight = 210;
    t.page.leftMargin = t.page.rightMargin = t.page.topMargin = t.page.bottomMargin = 5;

    // The vehicle box is 48 mm wide. The default vehicle name does not fit on one line at the
    // normal size, so shrinkToFit has to reduce the font instead of wrapping or clipping.
    ReportObject vehicle = textObject("Vehicle", 60, 0, 48, 6.5, "[BON_SUIVI1.\"NOM_VEHICULE\"]");
    vehicle.shrinkToFit = true;
    // The column heads sit at y = 13 with a height of 7, so their bottom meets the 20 mm bottom of
    // the title band. Every data row must therefore start at or below that edge.
    Band title = band(Band::Type::ReportTitle, "Title", 20,
                      {textObject("OrderNo", 0, 0, 58, 6, "BON N°: [BON_SUIVI1.\"ID_REPARATION\"]"), vehicle,
                       framed(textObject("HeadNo", 0, 13, 8, 7, "N°")),
                       framed(textObject("HeadLabel", 8, 13, 92, 7, "Désignation")),
                       framed(textObject("HeadAmount", 100, 13, 35, 7, "Montant"))});
    // The title is printed again on each page, carrying the order number and the column heads. The
    // first test looks for both on every page.
    title.repeatOnEveryPage = true;

    ReportObject label = framed(textObject("Label", 8, 0, 92, 6, "[piece_temp1.\"LIB_PIECES\"]"));
    label.canGrow = true;
    label.wordWrap = true;
    // The number and amount boxes are marked stretch. They sit beside the label, which can grow,
    // while neither of them wraps.
    ReportObject number = framed(textObject("No", 0, 0, 8, 6, "[Line#]"));
    number.stretch = true;
    ReportObject amount =
        framed(textObject("Amount", 100, 0, 35, 6, "[piece_temp1.\"MONTANT_TTC_PIECES\"]", "#,##0.00"));
    amount.stretch = true;
    amount.hAlign = ReportObject::HAlign::Right;
    // The rows band is bound to piece_temp1, which yields one 6 mm band per line of the order.
    Band rows = band(Band::Type::MasterData, "Rows", 6, {number, label, amount});
    rows.dataset = "piece_temp1";

    // The words box runs from y = 2 to y = 8. Payment sits 1 mm below it at y = 9, and the
    // signature sits 6 mm below payment at y = 15. The growth test keeps that 6 mm gap after the
    // words have grown.
    ReportObject words = textObject("Words", 0, 2, 135, 6, "[BON_SUIVI1.\"LETTRE_FACTURE\"]");
    words.canGrow = true;
    words.wordWrap = true;
    Band summary = band(
        Band::Type::ReportSummary, "Summary", 24,
        {textObject("Total", 70, 0.5, 30, 5, "TOTAL :"),
         textObject("TotalAmount", 100, 0.5, 35, 5, "[SUM(piece_temp1.\"MONTANT_TTC_PIECES\")]", "#,##0.00"),
         words, textObject("Payment", 0, 9, 80, 5, "Mode de paiement : [BON_SUIVI1.\"MODE_PAIMENT\"]"),
         textObject("Signature", 75, 15, 60, 5, "Le Responsable du Parc")});
    // The footer's "Page …" text is page furniture. The spreadsheet export is expected to leave it
    // out of the sheet.
    Band footer = band(Band::Type::PageFooter, "Footer", 7,
                       {textObject("PageNo", 85, 1, 50, 5, "Page [Page#] / [TotalPages#]")});
    t.bands = {title, rows, summary, footer};
    return t;
}

// The items of one page are copied into a vector, keeping only TextItem alternatives of the item
// variant. Other kinds of item are skipped.
std::vector<TextItem> textsOf(const Page& page) {
    std::vector<TextItem> texts;
    page.forEachItem([&](const Item& item) {
        if (const auto* text = std::get_if<TextItem>(&item))
            texts.push_back(*text);
    });
    return texts;
}

// A text without lines yields an empty string here, so it matches no non-empty prefix in findText.
QString firstLine(const TextItem& text) {
    return text.lines.isEmpty() ? QString() : text.lines.first().text;
}

// Texts are scanned in page order and the first match wins. The returned pointer points into the
// vector that was passed in, or is nullptr when nothing matches.
const TextItem* findText(const std::vector<TextItem>& texts, const QString& start) {
    for (const auto& text : texts)
        if (firstLine(text).startsWith(start))
            return &text;
    return nullptr;
}

} // namespace

class TestReportGrowth : public QObject {
    Q_OBJECT

private slots:
    void continuationPagesRepeatTheIdentityAndColumnHeads() {
        Order order;
        Report r;
        r.definition() = orderTemplate();
        r.bind(&order.header);
        r.bind(&order.lines);
        QVERIFY2(r.prepare(), qPrintable(r.errors().join('\n')));
        QVERIFY(r.pageCount() >= 2);
        QStringList printedLines;
        for (int p = 0; p < r.pageCount(); ++p) {
            const auto texts = textsOf(r.prepared().pages[size_t(p)]);
            const TextItem* identity = findText(texts, "BON N°: 42");
            const TextItem* head = findText(texts, "Désignation");
            // The failure message names the 1-based page that lacks the identity or the heads.
            QVERIFY2(identity && head, qPrintable(QString("page %1").arg(p + 1)));
            // The heads come before every line of the page.
            for (const auto& text : texts)
                if (firstLine(text).startsWith("ligne ")) {
                    // Rectangles are in millimetres as floating values, so 0.001 mm of slack
                    // absorbs rounding at the title's bottom edge.
                    QVERIFY(text.rect.top() >= head->rect.bottom() - 0.001);
                    // section(' ', 0, 1) keeps only the first two words. For example, "ligne 3 :
                    // remplacement…" becomes "ligne 3", so wrapped rows are counted by their
                    // number.
                    printedLines << firstLine(text).section(' ', 0, 1);
                }
        }
        // Exactly 36 distinct row labels across all pages means each row was printed once. No row
        // was lost at a page break, and none was repeated on the next page.
        QCOMPARE(printedLines.size(), 36);
        QCOMPARE(printedLines.removeDuplicates(), 0);
    }

    void grownTextPushesDownWhatIsBelow_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<double>("paymentTop"); // mm from the summary's top, -1: below the words
        // "Mille dinars" fits on one line, so payment stays at its designed 9 mm from the
        // summary's top.
        QTest::newRow("one line: as designed") << "Mille dinars" << 9.0;
        // -1 marks the case where no fixed position is expected, only payment lying below the
        // wrapped words.
        QTest::newRow("several lines: pushed down") << kLongWords << -1.0;
    }

    void grownTextPushesDownWhatIsBelow() {
        QFETCH(QString, words);
        QFETCH(double, paymentTop);
        // Three rows keep the order short. The summary is read from the last page either way.
        Order order(3);
        order.header.setValue(0, "LETTRE_FACTURE", words);
        Report r;
        r.definition() = orderTemplate();
        r.bind(&order.header);
        r.bind(&order.lines);
        QVERIFY(r.prepare());
        const auto texts = textsOf(r.prepared().pages.back());
        // The first 12 characters are enough to find the words box. "Mille dinars" is exactly 12
        // characters long, and the start of kLongWords always lies on its first line.
        const TextItem* amountInWords = findText(texts, words.left(12));
        const TextItem* payment = findText(texts, "Mode de paiement");
        const TextItem* signature = findText(texts, "Le Responsable");
        const TextItem* total = findText(texts, "TOTAL");
        QVERIFY(amountInWords && payment && signature && total);
        // Total was placed 0.5 mm into the summary band, so subtracting 0.5 recovers the band's
        // top on the page.
        const double summaryTop = total->rect.top() - 0.5;
        if (paymentTop >= 0) {
            QCOMPARE(amountInWords->lines.size(), 1);
            QVERIFY(qAbs(payment->rect.top() - summaryTop - paymentTop) < 0.001);
        } else {
            QVERIFY(amountInWords->lines.size() >= 2);
            // A grown box must show all its lines rather than clipping them to the designed 6 mm.
            QVERIFY(!amountInWords->clip);
            QVERIFY2(
                payment->rect.top() >= amountInWords->rect.bottom() - 0.001,
                qPrintable(QString("%1 < %2").arg(payment->rect.top()).arg(amountInWords->rect.bottom())));
        }
        // What was below stays below, at the same distance from the payment line.
        QVERIFY(qAbs((signature->rect.top() - payment->rect.top()) - 6) < 0.001);
        // Beside the words, the total has not moved.
        QVERIFY(qAbs(total->rect.top() - summaryTop - 0.5) < 0.001);
    }

    // Two boxes side by side: what asks to be pushed only by what lies over it stays in place
    // when the other box grows; what does not ask is pushed by anything above it.
    void sideBySideColumnsGrowApart() {
        // The grown box is 40 mm wide and starts 5 mm high. Its text is long enough to wrap into
        // at least three lines.
        ReportObject grown = textObject(
            "Grown", 0, 0, 40, 5, "une désignation assez longue pour tenir sur plusieurs lignes du cadre");
        grown.canGrow = true;
        grown.wordWrap = true;
        ReportObject under = textObject("Under", 0, 5, 40, 5, "SOUS");
        ReportObject beside = textObject("Beside", 50, 5, 40, 5, "A COTE");
        ReportObject always = textObject("Always", 50, 10, 40, 5, "TOUJOURS");
        // Under lies directly below the grown box, so it is overlapped and moves. Beside lies in
        // another column, so it stays at y = 5. Always lacks the flag and is pushed by any growth
        // above it.
        under.shiftWhenOverlapped = beside.shiftWhenOverlapped = true;
        ReportTemplate t;
        t.bands = {band(Band::Type::ReportTitle, "Title", 15, {grown, under, beside, always})};
        Report r;
        r.definition() = t;
        QVERIFY2(r.prepare(), qPrintable(r.errors().join('\n')));
        const auto texts = textsOf(r.prepared().pages.front());
        const TextItem* long_ = findText(texts, "une");
        QVERIFY(long_ && long_->lines.size() >= 3);
        // The prepared rectangles are page coordinates, so each designed y is offset by the
        // default top margin.
        const double top = t.page.topMargin;
        // grew is the extra height beyond the designed 5 mm. Always at y = 10 is expected to move
        // by exactly that amount.
        const double grew = long_->rect.height() - 5;
        QVERIFY(findText(texts, "SOUS")->rect.top() >= long_->rect.bottom() - 0.001);
        QCOMPARE(findText(texts, "A COTE")->rect.top(), top + 5);
        QVERIFY(qAbs(findText(texts, "TOUJOURS")->rect.top() - (top + 10 + grew)) < 0.001);

        // The choice is kept in the template file, and only where it is made.
        const QByteArray xml = TemplateXml::write(t);
        // Only Under and Beside set the flag, so the attribute appears twice. Unflagged objects
        // write nothing for it.
        QCOMPARE(xml.count("shift=\"overlap\""), 2);
        ReportTemplate read;
        QVERIFY(TemplateXml::read(xml, read));
        QVERIFY(read.findObject("Beside")->shiftWhenOverlapped);
        QVERIFY(!read.findObject("Always")->shiftWhenOverlapped);
        // Writing back what was read must give the same bytes, so the flag survives a round trip.
        QCOMPARE(TemplateXml::write(read), xml);
    }

    void longTextShrinksToFitItsBox() {
        Order order(1);
        Report r;
        r.definition() = orderTemplate();
        r.bind(&order.header);
        r.bind(&order.lines);
        QVERIFY(r.prepare());
        const auto texts = textsOf(r.prepared().pages.front());
        const TextItem* vehicle = findText(texts, "Chargeuse");
        QVERIFY(vehicle);
        // The name is kept whole, on one line, unclipped and no wider than the 48 mm box. Only the
        // font size changes.
        QCOMPARE(vehicle->lines.size(), 1);
        QCOMPARE(firstLine(*vehicle), order.header.value(0, "NOM_VEHICULE").toString()); // whole
        QVERIFY(!vehicle->clip);
        QVERIFY(vehicle->lines.first().width <= 48);
        const FontSpec used = r.prepared().fonts.at(vehicle->font);
        // The shrunk size must be below the normal 10 points but not below 5.
        QVERIFY(used.size < 10);
        QVERIFY(used.size >= 5);

        // A short name keeps its size.
        order.header.setValue(0, "NOM_VEHICULE", "Peugeot 301");
        // The dataset is bound by pointer, so preparing again sees the new name without binding it
        // again.
        QVERIFY(r.prepare());
        const TextItem* shortName = findText(textsOf(r.prepared().pages.front()), "Peugeot");
        QVERIFY(shortName);
        QCOMPARE(r.prepared().fonts.at(shortName->font).size, 10.0);
    }

    // A text shrunk to fit stays readable: at 8 points it wraps, and its band grows so that what
    // is under it moves down.
    void shrunkTextStaysReadable_data() {
        QTest::addColumn<QString>("registration");
        QTest::addColumn<int>("lines");
        // In a 30 mm bold box, the first registration fits at its designed size. The second fits
        // only after shrinking. The third still overflows at the 8-point floor and wraps onto two
        // lines.
        QTest::newRow("fits as designed") << "01234-114-19" << 1;
        QTest::newRow("fits shrunk") << "CAT0428FKRT01834-19" << 1;
        QTest::newRow("too long even at 8 points") << "CAT-0428F-KRT01834-SETIF-19-AB" << 2;
    }
    void shrunkTextStaysReadable() {
        QFETCH(QString, registration);
        QFETCH(int, lines);
        da::Dataset header("h", {"IMMAT"});
        header.appendRow();
        header.setValue(0, "IMMAT", registration);
        ReportObject box = textObject("Immat", 0, 0, 30, 6, "[h.\"IMMAT\"]");
        box.shrinkToFit = true;
        box.font.bold = true;
        Report r;
        // The title band is 7 mm high, and Under starts at y = 7, just below the 6 mm box. A
        // wrapped registration must push Under down.
        r.definition().bands = {band(Band::Type::ReportTitle, "Title", 7,
                                     {box, textObject("Under", 0, 7, 30, 5, "Sous le matricule")})};
        r.bind(&header);
        QVERIFY(r.prepare());
        const auto texts = textsOf(r.prepared().pages.front());
        const TextItem* shown = findText(texts, registration.left(5));
        QVERIFY(shown);
        QCOMPARE(int(shown->lines.size()), lines);
        QString whole;
        for (const auto& line : shown->lines)
            whole += line.text;
        // Concatenating the lines must rebuild the registration exactly, so wrapping drops no
        // character.
        QCOMPARE(whole, registration);
        QVERIFY(!shown->clip);
        QVERIFY(r.prepared().fonts.at(shown->font).size >= 8);
        const TextItem* under = findText(texts, "Sous le matricule");
        QVERIFY(under && under->rect.top() >= shown->rect.bottom() - 0.001);
    }

    void spreadsheetColumnsComeFromTheDataRows() {
        // The sheet is read by an external python3 interpreter, so the test is skipped where none
        // is found.
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        Order order;
        Report r;
        r.definition() = orderTemplate();
        r.bind(&order.header);
        r.bind(&order.lines);
        QVERIFY(r.prepare());
        QVERIFY(r.pageCount() >= 2);
        // The temporary directory and the exported file are removed when dir goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath("bon.xlsx");
        QVERIFY2(r.exportXlsx(path), qPrintable(r.errors().join('\n')));
        // The script resolves shared-string cells through sharedStrings.xml with tags stripped,
        // and prefixes other values with "n:". It expands each col min..max range into per-column
        // widths and prints both as JSON. Cells without a <v> element are not listed.
        const char* script = R"py(
import json, re, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
shared = [re.sub(r'<[^>]+>', '', s) for s in re.findall(r'<si>(.*?)</si>', z.read('xl/sharedStrings.xml').decode('utf-8'), re.S)]
sheet = z.read('xl/worksheets/sheet1.xml').decode('utf-8')
widths = {}
for first, last, width in re.findall(r'<col min="(\d+)" max="(\d+)" width="([0-9.]+)"', sheet):
    for c in range(int(first), int(last) + 1):
        widths[c] = float(width)
cells = []
for ref, attrs, value in re.findall(r'<c r="([A-Z]+[0-9]+)"([^>]*)><v>([^<]*)</v></c>', sheet):
    kind = re.search(r't="(\w+)"', attrs)
    kind = kind.group(1) if kind else 'n'
    cells.append([ref, shared[int(value)] if kind == 's' else 'n:' + value])
print(json.dumps({'widths': widths, 'cells': cells}))
)py";
        QProcess reader;
        // With -c, the path becomes sys.argv[1] of the script.
        reader.start(python, {"-c", script, path});
        QVERIFY(reader.waitForFinished(30000));
        const QJsonObject sheet = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        // An empty object means the script failed or printed nothing, so its stderr becomes the
        // failure message.
        QVERIFY2(!sheet.isEmpty(), reader.readAllStandardError().constData());
        const QJsonObject widths = sheet.value("widths").toObject();
        // Three data columns: N°, designation, amount; none of them a sliver.
        QCOMPARE(widths.size(), 3);
        for (const auto& width : widths)
            QVERIFY2(width.toDouble() >= 4, qPrintable(QString::number(width.toDouble())));
        int heads = 0, lines = 0;
        QString amountColumn;
        for (const auto& value : sheet.value("cells").toArray()) {
            const QString ref = value.toArray().at(0).toString();
            const QString shown = value.toArray().at(1).toString();
            // No footer text such as "Page 1 / 2" may reach a cell.
            QVERIFY2(!shown.startsWith("Page "), "page furniture in the sheet");
            heads += shown == "Désignation" ? 1 : 0;
            lines += shown.startsWith("ligne ") ? 1 : 0;
            // Numeric amounts start with "n:1234", and their column letter is read from the
            // reference. A single letter suffices for the three columns.
            if (shown.startsWith("n:1234"))
                amountColumn = ref.left(1);
        }
        QCOMPARE(heads, 1); // the heads once, not once a page
        QCOMPARE(lines, 36);
        // Column C is the third column, matching the amount's place in the rows band.
        QCOMPARE(amountColumn, QString("C"));
        // "1,234,602.89" whole, never "###".
        QVERIFY(widths.value("3").toDouble() >= QString("1,234,602.89").size());
    }
};

// QTEST_MAIN builds the application object and runs every private slot of TestReportGrowth as a
// test, with the _data slots supplying rows.
QTEST_MAIN(TestReportGrowth)
#include "tst_report_growth.moc"
