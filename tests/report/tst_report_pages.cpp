// Where pages break: column heads, group heads and footers and the summary are never left alone
// at the foot or the top of a page, and a group that goes on over a page is headed again.

#include "ReportTestKit.h"
#include "report/Report.h"

#include <QtTest>

using namespace report;
using namespace kit_test;

namespace {

// Heights, mm: title as given, column heads 5, group head 5, row 10, group footer 5, summary 10.
struct Shape {
    double pageHeight = 100;
    double titleHeight = 10;
    bool groups = false;
    bool summary = false;
};

ReportTemplate sheet(const Shape& shape) {
    ReportTemplate t;
    t.page.paper = "Custom";
    t.page.paperWidth = 100;
    t.page.paperHeight = shape.pageHeight;
    t.page.leftMargin = t.page.rightMargin = t.page.topMargin = t.page.bottomMargin = 0;
    t.bands.push_back(band(Band::Type::ReportTitle, "Title", shape.titleHeight,
                           {textObject("TitleText", 0, 0, 100, 5, "TITRE")}));
    Band heads = band(Band::Type::ReportTitle, "Heads", 5, {textObject("HeadText", 0, 0, 100, 5, "HEAD")});
    heads.repeatOnEveryPage = true;
    t.bands.push_back(heads);
    if (shape.groups) {
        Band header = band(
            Band::Type::GroupHeader, "GroupHead", 5,
            {textObject("GroupText", 0, 0, 100, 5, "Groupe [d.\"G\"][IIF(Continued#, ' (suite)', '')]")});
        header.condition = "d.\"G\"";
        header.keepTogether = true;
        header.repeatOnEveryPage = true;
        t.bands.push_back(header);
    }
    Band rows = band(Band::Type::MasterData, "Rows", 10,
                     {textObject("RowText", 0, 0, 50, 5, "r[d.\"N\"]"),
                      textObject("RowAmount", 50, 0, 50, 5, "[d.\"A\"]", "0.00")});
    rows.dataset = "d";
    t.bands.push_back(rows);
    if (shape.groups)
        t.bands.push_back(band(Band::Type::GroupFooter, "GroupFoot", 5,
                               {textObject("FootText", 0, 0, 50, 5, "Total [d.\"G\"]"),
                                textObject("FootAmount", 50, 0, 50, 5, "[SUM(d.\"A\")]", "0.00")}));
    if (shape.summary)
        t.bands.push_back(band(Band::Type::ReportSummary, "Summary", 10,
                               {textObject("SummaryText", 0, 0, 50, 5, "TOTAL"),
                                textObject("SummaryAmount", 50, 0, 50, 5, "[SUM(d.\"A\")]", "0.00")}));
    return t;
}

// What a page shows, in order: "head", "title", "group X", "group X (suite)", "row N",
// "total X", "summary".
QStringList pageOutline(const Page& page) {
    QStringList outline;
    for (const QString& text : pageTexts(page)) {
        if (text == "HEAD")
            outline << "head";
        else if (text == "TITRE")
            outline << "title";
        else if (text.startsWith("Groupe "))
            outline << "group " + text.mid(7);
        else if (text.startsWith('r'))
            outline << "row " + text.mid(1);
        else if (text.startsWith("Total "))
            outline << "total " + text.mid(6);
        else if (text == "TOTAL")
            outline << "summary";
    }
    return outline;
}

} // namespace

class TestReportPages : public QObject {
    Q_OBJECT

private slots:
    void nothingIsLeftAloneOnAPage_data() {
        QTest::addColumn<double>("pageHeight");
        QTest::addColumn<double>("titleHeight");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<QStringList>("rowGroups"); // the group of each row, in order
        QTest::addColumn<QList<QStringList>>("pages");
        const QStringList five{"A", "A", "A", "A", "A"};
        // 10 + 5 + 5 × 10 = 65: the rows end exactly at the foot.
        QTest::newRow("rows end at the foot")
            << 65.0 << 10.0 << false << false << five
            << QList<QStringList>{{"title", "head", "row 1", "row 2", "row 3", "row 4", "row 5"}};
        QTest::newRow("rows end at the foot, a summary follows")
            << 65.0 << 10.0 << false << true << five
            << QList<QStringList>{{"title", "head", "row 1", "row 2", "row 3", "row 4"},
                                  {"head", "row 5", "summary"}};
        QTest::newRow("the summary fits under the rows")
            << 75.0 << 10.0 << false << true << five
            << QList<QStringList>{{"title", "head", "row 1", "row 2", "row 3", "row 4", "row 5", "summary"}};
        // Group A takes 40 under 15: group B's head and row would fit in the 17 left, its footer not.
        QTest::newRow("a group of one row at the foot")
            << 72.0 << 10.0 << true << false << QStringList{"A", "A", "A", "B"}
            << QList<QStringList>{{"title", "head", "group A", "row 1", "row 2", "row 3", "total A"},
                                  {"head", "group B", "row 4", "total B"}};
        // 10 + 5 + 5 + 5 × 10 = 70 of 72: the footer would be alone at the top of the next page.
        QTest::newRow("a group footer never alone")
            << 72.0 << 10.0 << true << false << five
            << QList<QStringList>{{"title", "head", "group A", "row 1", "row 2", "row 3", "row 4"},
                                  {"head", "group A (suite)", "row 5", "total A"}};
        QTest::newRow("a group spanning pages")
            << 72.0 << 10.0 << true << true << QStringList{"A", "A", "A", "A", "A", "A", "A", "A", "A", "B"}
            << QList<QStringList>{{"title", "head", "group A", "row 1", "row 2", "row 3", "row 4", "row 5"},
                                  {"head", "group A (suite)", "row 6", "row 7", "row 8", "row 9", "total A"},
                                  {"head", "group B", "row 10", "total B", "summary"}};
        // The title leaves 12 of 72: the heads would fit, the first row under them not.
        QTest::newRow("column heads at the foot")
            << 72.0 << 60.0 << false << false << QStringList{"A", "A"}
            << QList<QStringList>{{"title"}, {"head", "row 1", "row 2"}};
        // Group A ends at 35 of 47: group B's head would fit, its first row under it not.
        QTest::newRow("a group head at the foot")
            << 47.0 << 10.0 << true << false << QStringList{"A", "B", "B"}
            << QList<QStringList>{{"title", "head", "group A", "row 1", "total A"},
                                  {"head", "group B", "row 2", "row 3", "total B"}};
    }
    void nothingIsLeftAloneOnAPage() {
        QFETCH(double, pageHeight);
        QFETCH(double, titleHeight);
        QFETCH(bool, groups);
        QFETCH(bool, summary);
        QFETCH(QStringList, rowGroups);
        QFETCH(QList<QStringList>, pages);
        da::Dataset data("d", {"G", "N", "A"});
        for (int i = 0; i < rowGroups.size(); ++i) {
            data.appendRow();
            data.setValue(i, "G", rowGroups[i]);
            data.setValue(i, "N", i + 1);
            data.setValue(i, "A", 1.005 * (i + 1));
        }
        Report r;
        r.setDefinition(sheet({pageHeight, titleHeight, groups, summary}));
        r.bind(&data);
        QVERIFY2(r.prepare(), qPrintable(r.errors().join('\n')));
        QList<QStringList> outlines;
        for (const Page& page : r.prepared().pages)
            outlines << pageOutline(page);
        QCOMPARE(outlines, pages);
    }
};

QTEST_MAIN(TestReportPages)
#include "tst_report_pages.moc"
