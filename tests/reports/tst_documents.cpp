// Every starting template printed from a folder of long, internal, mixed, half-cent and many
// orders, through the windows that print them: the printed columns add up to their printed
// totals, nothing is left alone on a page, no text is smaller than 8 points, the letterhead is
// the default company, and the spreadsheet export keeps the heads of the data, typed cells,
// amounts to the cent and columns wide enough for what they hold.
#include "DocumentFolder.h"
#include "ListingFixture.h"
#include "core/CompanyIdentity.h"
#include "kit/DateBox.h"
#include "kit/Grid.h"
#include "kit/Money.h"
#include "orders/OrderDocuments.h"
#include "orders/U_Liste_Bon_Suivi.h"
#include "report/Expression.h"
#include "report/Report.h"
#include "reports/ReportSnapshots.h"
#include "reports/U_Fiches_Suivi.h"
#include "reports/U_Fiches_Suivi2.h"
#include "sheets/SheetReader.h"
#include "sheets/ZipPackage.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

using Document = orders::OrderDocuments::Document;
namespace folder = document_folder;

// Lets Document and Sheet values travel through the QTest data columns that the data functions
// below declare and QFETCH reads back.
Q_DECLARE_METATYPE(Document)
Q_DECLARE_METATYPE(TF_Fiches_Suivi::Sheet)

namespace {

// The letterhead must show this name. Finding kFirstCompany in the printed text fails the check
// even when this name is also present.
const QString kDefaultCompany = QStringLiteral("ENTREPRISE DES TRAVAUX ROUTIERS DE SÉTIF");
const QString kFirstCompany = QStringLiteral("DIRECTION DES TRAVAUX PUBLICS");

// Reads an amount as the report printed it. Text that kit_test::parseAmount cannot read comes back
// as NaN and turns into Money::invalid() rather than zero.
kit::Money printedMoney(const QString& text) {
    const double value = kit_test::parseAmount(text);
    return std::isnan(value) ? kit::Money::invalid() : kit::Money::fromStored(value);
}

// A text item may be wrapped over several lines. Joining them with '\n' gives back the whole
// printed text, and callers strip or split the newlines as they need.
QString joinedLines(const report::TextItem& text) {
    QStringList lines;
    for (const auto& line : text.lines)
        lines << line.text;
    return lines.join(QLatin1Char('\n'));
}

// The printed figures of a sheet's amount columns, found by their right edge: each group total
// equals the rows printed in its column since the one before, and the first total after the
// rows the sum of them all. Returns what does not add up.
QStringList columnsThatDoNotAddUp(const report::PreparedReport& prepared) {
    // Running state for one printed column. group is reset at each group total, while all and rows
    // keep growing across pages until the first grand total.
    struct Column {
        double right = 0;
        kit::Money group, all;
        int rows = 0;
        bool totalled = false;
    };
    std::vector<Column> columns;
    // Columns are matched by their right edge within half a millimetre. Right-aligned figures of
    // one column therefore share a Column even when their widths differ, and an unseen edge opens
    // a new one.
    auto columnAt = [&](double right) -> Column& {
        for (Column& column : columns)
            if (std::abs(column.right - right) < 0.5)
                return column;
        columns.emplace_back().right = right;
        return columns.back();
    };
    QStringList problems;
    for (size_t p = 0; p < prepared.pages.size(); ++p)
        prepared.pages[p].forEachItem([&](const report::Item& item) {
            const auto* text = std::get_if<report::TextItem>(&item);
            // Only formatted numeric values are checked. Page numbers, empty items and plain
            // labels are skipped.
            if (!text || text->role == report::TextRole::Page || text->lines.isEmpty() ||
                !report::isNumber(text->value) || text->format.isEmpty())
                return;
            Column& column = columnAt(text->rect.right());
            const kit::Money printed = printedMoney(joinedLines(*text));
            const QString where =
                QStringLiteral("page %1, column ending at %2 mm: ").arg(p + 1).arg(column.right);
            // Data rows feed both sums. For example, rows of 10.00 and 5.50 followed by a group
            // total of 15.50 pass, and the group sum starts again at zero.
            if (text->role == report::TextRole::Data) {
                column.group += printed;
                column.all += printed;
                ++column.rows;
            } else if (text->role == report::TextRole::Group && column.rows > 0) {
                if (printed != column.group)
                    problems << where + QStringLiteral("group total %1, rows %2")
                                            .arg(printed.toString(), column.group.toString());
                column.group = {};
            } else if (text->role == report::TextRole::Content && column.rows > 0 && !column.totalled) {
                if (printed != column.all)
                    problems << where + QStringLiteral("total %1, rows %2")
                                            .arg(printed.toString(), column.all.toString());
                column.totalled = true;
            }
        });
    return problems;
}

// What is left alone on a page: a page after the first without a row, a group total without a
// row of its group above it, a group head (its text starts with one of `heads`) without a row
// under it; and any text under 8 points.
QStringList pageProblems(const report::PreparedReport& prepared, const QStringList& heads) {
    QStringList problems;
    for (size_t p = 0; p < prepared.pages.size(); ++p) {
        bool rowSeen = false;
        QString openHead;
        prepared.pages[p].forEachItem([&](const report::Item& item) {
            const auto* text = std::get_if<report::TextItem>(&item);
            if (!text || text->lines.isEmpty())
                return;
            // Font sizes come from the prepared report's font table. The 1e-9 margin keeps an
            // 8-point font stored as 7.9999999 from being reported.
            const double size = prepared.fonts.at(text->font).size;
            if (size < 8 - 1e-9)
                problems << QStringLiteral("page %1: « %2 » in %3 pt")
                                .arg(p + 1)
                                .arg(joinedLines(*text))
                                .arg(size);
            // A data row closes any open group head and marks the page as having a row.
            if (text->role == report::TextRole::Data) {
                rowSeen = true;
                openHead.clear();
            } else if (text->role == report::TextRole::Group) {
                // A group text that starts with one of `heads` opens a head that a later row must
                // close. Any other numeric group text is a total, and it fails when no row came
                // before it on the same page.
                const QString shown = joinedLines(*text);
                if (std::any_of(heads.begin(), heads.end(),
                                [&](const QString& h) { return shown.startsWith(h); }))
                    openHead = shown;
                else if (report::isNumber(text->value) && !rowSeen)
                    problems << QStringLiteral("page %1: total %2 without its rows").arg(p + 1).arg(shown);
            }
        });
        // A head still open when the page ends was printed without any of its rows on that page.
        if (!openHead.isEmpty())
            problems << QStringLiteral("page %1 ends with the head « %2 »").arg(p + 1).arg(openHead);
        // The first page is allowed to have no row, because it may carry only titles. Any later
        // page without a row is content pushed over alone.
        if (p > 0 && !rowSeen)
            problems << QStringLiteral("page %1 has no row").arg(p + 1);
    }
    return problems;
}

QString allText(const report::PreparedReport& prepared) {
    return kit_test::allTexts(prepared).join(QLatin1Char('\n'));
}

// The parts of an exported sheet the reader does not give: merged ranges and column widths.
struct SheetLayout {
    QList<QPair<QPoint, QPoint>> merges; // first and last cell (column, row), 0-based
    QHash<int, double> widths;           // by 0-based column

    // Turns an A1-style reference into 0-based (column, row). For example, "AB12" gives column
    // 1×26+2 = 28, so x 27, and row 11. Only uppercase letters are expected, as the patterns below
    // match.
    static QPoint cellOf(const QString& ref) {
        int column = 0, i = 0;
        for (; i < ref.size() && ref[i].isLetter(); ++i)
            column = column * 26 + (ref[i].unicode() - 'A' + 1);
        return {column - 1, ref.mid(i).toInt() - 1};
    }
    explicit SheetLayout(const QString& path) {
        // Reads the first worksheet's XML straight from the workbook package. Merges and column
        // widths are taken with regular expressions, not a full XML parse.
        const QString xml = QString::fromUtf8(sheets::ZipPackage(path).read("xl/worksheets/sheet1.xml"));
        static const QRegularExpression merge(
            QStringLiteral("<mergeCell ref=\"([A-Z]+[0-9]+):([A-Z]+[0-9]+)\""));
        for (auto it = merge.globalMatch(xml); it.hasNext();) {
            const auto m = it.next();
            merges << qMakePair(cellOf(m.captured(1)), cellOf(m.captured(2)));
        }
        static const QRegularExpression col(
            QStringLiteral("<col min=\"(\\d+)\" max=\"(\\d+)\" width=\"([0-9.]+)\""));
        for (auto it = col.globalMatch(xml); it.hasNext();) {
            const auto m = it.next();
            // A <col> element covers columns min to max, 1-based, so each column in that range
            // gets the width, shifted to 0-based.
            for (int c = m.captured(1).toInt(); c <= m.captured(2).toInt(); ++c)
                widths.insert(c - 1, m.captured(3).toDouble());
        }
    }
    // The characters a cell shows: across its merged range; a single line not merged also runs
    // on over the empty cells beside it, as a spreadsheet shows it.
    double room(const sheets::Table& table, int column, int row) const {
        int first = column, last = column;
        bool merged = false;
        // Only a merge that starts at this cell widens it. A cell inside someone else's merge
        // keeps its own width.
        for (const auto& [start, end] : merges)
            if (start == QPoint(column, row)) {
                last = end.x();
                merged = true;
            }
        // Text with a newline does not spill over, so only a single-line, unmerged cell extends to
        // the empty, unmerged neighbours on both sides.
        if (!merged && !table.cell(row, column).toString().contains('\n')) {
            const auto empty = [&](int c) { return !table.cell(row, c).isValid() && !isMerged(c, row); };
            while (first > 0 && empty(first - 1))
                --first;
            while (last + 1 < table.rows[row].size() && empty(last + 1))
                ++last;
            // When the spill reaches the end of the row, the text can run on freely, so it never
            // counts as cramped.
            if (last + 1 >= table.rows[row].size())
                return std::numeric_limits<double>::infinity(); // nothing after it on the row
        }
        double width = 0;
        for (int c = first; c <= last; ++c)
            width += widths.value(c, 8.43);
        return width;
    }
    bool isMerged(int column, int row) const {
        // True when the cell falls inside any merged rectangle, edges included. room() uses this
        // so it does not spill into merged ranges.
        for (const auto& [start, end] : merges)
            if (row >= start.y() && row <= end.y() && column >= start.x() && column <= end.x())
                return true;
        return false;
    }
};

} // namespace

class TestDocuments : public QObject {
    Q_OBJECT

    std::unique_ptr<ListingFixture> f;
    // The order list window prints the order documents and provides the dataset for the discharge
    // list. The statistics window prints the period sheets. Both stay shown for the whole run.
    std::unique_ptr<TF_Liste_Bon_Suivi> orderList;
    std::unique_ptr<TF_Fiches_Suivi> statistics;
    QTemporaryDir temporary;
    QString exports; // where the documents are written: REPARATION_DOCUMENTS_DIR to look at them

    // The order documents of one order, as the order list prints them.
    report::Report& orderDocument(Document document, int order) {
        // The list is refreshed before the order is located, so an order that cannot be found ends
        // the whole run with qFatal instead of testing the wrong row.
        orderList->listAll();
        if (!orderList->orders()->locate("ID_REPARATION", order))
            qFatal("order %d is not listed", order);
        orders::OrderDocuments& documents = orderList->documents();
        // A failed prepare only logs its errors. The caller then checks report().errors() and
        // fails the row there.
        if (!documents.prepare(document))
            qWarning("%s", qPrintable(documents.report().errors().join('\n')));
        return documents.report();
    }

    // Writes a report as PDF (looked at by hand) and XLSX, and reads the workbook back.
    sheets::Table exported(report::Report& report, const QString& name, QString* path = nullptr) {
        // The PDF is written for inspection only, and its result is not checked. A failed XLSX
        // export is logged, and reading the missing file back then yields what the checks report.
        report.exportPdf(QDir(exports).filePath(name + ".pdf"));
        const QString xlsx = QDir(exports).filePath(name + ".xlsx");
        if (!report.exportXlsx(xlsx))
            qWarning("%s", qPrintable(report.errors().join('\n')));
        // The path is handed back so SheetLayout can read merges and widths that sheets::read does
        // not give.
        if (path)
            *path = xlsx;
        return sheets::read(xlsx).table;
    }

    // Cells an export must get right: amounts to the cent, texts with room to show.
    static QStringList sheetProblems(const sheets::Table& table, const QString& path) {
        QStringList problems;
        const SheetLayout layout(path);
        for (int r = 0; r < table.rowCount(); ++r)
            for (int c = 0; c < table.rows[r].size(); ++c) {
                const QVariant cell = table.cell(r, c);
                if (sheets::isNumber(cell)) {
                    // Numbers must be whole cents. For example, 12.345 gives 1234.5, which is 0.5
                    // away from a whole number, far beyond the 1e-6 allowed for floating error.
                    const double cents = cell.toDouble() * 100;
                    if (std::abs(cents - std::round(cents)) > 1e-6)
                        problems << QStringLiteral("row %1 column %2 holds %3")
                                        .arg(r + 1)
                                        .arg(c + 1)
                                        .arg(cell.toDouble(), 0, 'g', 17);
                } else if (cell.typeId() == QMetaType::QString) {
                    qsizetype longest = 0;
                    for (const QString& line : cell.toString().split('\n'))
                        longest = std::max(longest, line.size());
                    // Texts longer than 3 characters need room for at least 80% of their longest
                    // line. A 20-character line therefore needs 16 characters of width across its
                    // merge or spill.
                    if (const double room = layout.room(table, c, r);
                        longest > 3 && room < 0.8 * double(longest))
                        problems << QStringLiteral("« %1 » in %2 characters").arg(cell.toString()).arg(room);
                }
            }
        return problems;
    }

    // Exact match on the whole cell text. A head split across cells or padded with spaces is not
    // found.
    static bool holds(const sheets::Table& table, const QString& text) {
        for (const sheets::Row& row : table.rows)
            for (const QVariant& cell : row)
                if (cell.toString() == text)
                    return true;
        return false;
    }

private slots:
    void initTestCase() {
        f = std::make_unique<ListingFixture>();
        // Fills the database behind the fixture with the folder of orders that the data rows refer
        // to, before either window opens on the connection.
        folder::fill(*f->check);
        // The windows are shown at fixed sizes so their layouts, and anything printed from them,
        // match from run to run.
        orderList = std::make_unique<TF_Liste_Bon_Suivi>(f->connection(), [] { return QString(); });
        orderList->resize(1360, 720);
        orderList->show();
        statistics = std::make_unique<TF_Fiches_Suivi>(f->connection());
        statistics->resize(1200, 600);
        statistics->show();
        // Without REPARATION_DOCUMENTS_DIR, the files go to the temporary directory and disappear
        // with the test object.
        exports = qEnvironmentVariable("REPARATION_DOCUMENTS_DIR", temporary.path());
        QDir().mkpath(exports);
    }
    void cleanupTestCase() {
        // The windows are released before the fixture whose connection they were given.
        statistics.reset();
        orderList.reset();
        f.reset();
    }

    void orderDocuments_data() {
        QTest::addColumn<Document>("document");
        QTest::addColumn<int>("order");
        QTest::addColumn<bool>("amounts");
        // Each document is paired with whether it prints amounts. The two order lists give 4 × 6 =
        // 24 rows.
        const QList<std::tuple<const char*, Document, bool>> documents{
            {"bon_suivi", Document::RepairWithPrices, true},
            {"bon_suivi_sans_prix", Document::RepairWithoutPrices, false},
            {"facture", Document::Invoice, true},
            {"decharge", Document::Voucher, false}};
        const QList<std::pair<const char*, int>> orders{
            {"long", folder::kLongOrder},
            {"internal", folder::kInternalOrder},
            {"mixed", folder::kMixedOrder},
            {"half cents", folder::kFirstHalfCentOrder},
            {"half cents external", folder::kFirstHalfCentOrder + 1},
            {"half cents mixed", folder::kFirstHalfCentOrder + 2}};
        for (const auto& [name, document, amounts] : documents)
            for (const auto& [orderName, order] : orders)
                QTest::addRow("%s, %s", name, orderName) << document << order << amounts;
    }
    void orderDocuments() {
        QFETCH(Document, document);
        QFETCH(int, order);
        QFETCH(bool, amounts);
        report::Report& printed = orderDocument(document, order);
        QVERIFY2(printed.errors().isEmpty(), qPrintable(printed.errors().join('\n')));
        const report::PreparedReport& pages = printed.prepared();
        QVERIFY(!pages.isEmpty());
        // The export name joins the report file's base name and the order, so the rows for one
        // document do not overwrite each other's files.
        const QString name =
            QStringLiteral("%1_%2").arg(QFileInfo(printed.fileName()).completeBaseName()).arg(order);
        // The order documents have no group heads to track, so an empty list is passed. Only lone
        // pages, lone totals, small type and sums are checked.
        QStringList problems = pageProblems(pages, {}) + columnsThatDoNotAddUp(pages);
        const QString text = allText(pages);
        // The letterhead must name the default company and must never name kFirstCompany.
        if (!text.contains(kDefaultCompany) || text.contains(kFirstCompany))
            problems << "the letterhead is not the default company";
        // The lines print in the order they were entered within each kind.
        const auto entered = f->check->select(
            "select LIB_PIECES from REPARATION_PIECES where ID_REPARATION = :P and (TYPE_REP = 'Externe' or "
            ":E = 0) order by TYPE_REP desc, ID_RP",
            {{"P", order}, {"E", printed.fileName().endsWith("facture_externe.fr3") ? 1 : 0}});
        qsizetype from = 0;
        // Newlines become spaces so a label wrapped across lines still matches. Searching from the
        // last match, not past it, lets two equal labels match the same place.
        const QString unwrapped = QString(text).replace('\n', ' ');
        for (const auto& row : entered.rows) {
            const qsizetype at = unwrapped.indexOf(row[0].toString(), from);
            if (at < 0)
                problems << "line out of order or missing: " + row[0].toString();
            else
                from = at;
        }
        if (order == folder::kLongOrder) {
            // The 30-character registration is whole, in readable type, on every page.
            int shown = 0;
            // Only items starting with the registration's first 8 characters are candidates. Each
            // one counts when its lines, joined without breaks, give the whole registration.
            for (const report::Page& page : pages.pages)
                for (const auto& item : kit_test::itemsStartingWith(page, folder::longRegistration().left(8)))
                    shown += joinedLines(item).remove('\n') == folder::longRegistration() ? 1 : 0;
            if (shown < int(pages.pages.size()))
                problems << QStringLiteral("registration whole on %1 of %2 pages")
                                .arg(shown)
                                .arg(pages.pages.size());
        }
        // The invoice total checks run only for report files whose name contains "facture". Which
        // lines they sum is decided by the same external-invoice test as the line order above.
        if (amounts && printed.fileName().contains("facture")) {
            // The invoice's totals: HT as its column adds up, VAT and TTC agreeing with it and
            // with the stored line amounts as printed.
            const bool outside = printed.fileName().endsWith("facture_externe.fr3");
            const auto lines = f->check->select(
                "select MONTANT_TTC_PIECES from REPARATION_PIECES where ID_REPARATION = :P and (TYPE_REP = "
                "'Externe' or :E = 0)",
                {{"P", order}, {"E", outside ? 1 : 0}});
            kit::Money ttc;
            for (const auto& row : lines.rows)
                ttc += kit::Money::fromStored(row[0].toDouble());
            QList<kit::Money> totals;
            // The first three numeric Content items on the last page, in item order, are taken as
            // HT, VAT and TTC. HT + VAT must equal TTC, and TTC must equal the stored line amounts
            // as printed.
            for (const auto& item : pages.pages.back().items())
                if (const auto* t = std::get_if<report::TextItem>(&item);
                    t && t->role == report::TextRole::Content && report::isNumber(t->value))
                    totals << printedMoney(joinedLines(*t));
            if (totals.size() < 3 || totals[0] + totals[1] != totals[2] || totals[2] != ttc)
                problems << "invoice totals do not agree";
        }
        QString xlsx;
        const sheets::Table sheet = exported(printed, name, &xlsx);
        problems << sheetProblems(sheet, xlsx);
        // Invoices head their amount column "Montant HT", and other priced documents head it
        // "Montant". The cell must hold exactly that text.
        if (amounts && !holds(sheet, printed.fileName().contains("facture") ? "Montant HT" : "Montant"))
            problems << "the column heads are not in the workbook";
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    void statisticsSheets_data() {
        QTest::addColumn<TF_Fiches_Suivi::Sheet>("sheet");
        QTest::addColumn<QString>("head");
        // Each sheet gives the prefix of its group heads. pageProblems uses it to tell heads from
        // totals, and the test also looks for it next to " (suite)".
        QTest::newRow("all") << TF_Fiches_Suivi::Sheet::All << "Véhicule : ";
        QTest::newRow("by subdivision") << TF_Fiches_Suivi::Sheet::BySubdivision << "Annexe : ";
        QTest::newRow("by vehicle") << TF_Fiches_Suivi::Sheet::ByVehicle << "Véhicule : ";
    }
    void statisticsSheets() {
        QFETCH(TF_Fiches_Suivi::Sheet, sheet);
        QFETCH(QString, head);
        // The period boxes are found by object name, and the listing is run over the folder's
        // whole span.
        statistics->findChild<kit::DateBox*>("cxDateEdit2")->setDate(folder::firstDay());
        statistics->findChild<kit::DateBox*>("cxDateEdit3")->setDate(folder::lastDay());
        statistics->searchPeriod();
        // More than 300 lines are required so the sheets run over many pages and continue their
        // groups.
        QVERIFY(statistics->listeOperation()->count() > 300);
        // The boxes changed after the listing: the title names the period listed.
        statistics->findChild<kit::DateBox*>("cxDateEdit2")->setDate(QDate(2024, 6, 1));
        // The start date was changed after searching. The title must still name the listed period,
        // 01/01/2025 to 31/12/2026, and not the box's new date.
        QVERIFY2(statistics->prepareSheet(TF_Fiches_Suivi::PrintMenu::Period, sheet),
                 qPrintable(statistics->report().errors().join('\n')));
        const report::PreparedReport& pages = statistics->report().prepared();
        // More than five pages are required so page breaks, lone heads and continued groups are
        // really exercised.
        QVERIFY(pages.pages.size() > 5);
        QStringList problems = pageProblems(pages, {head}) + columnsThatDoNotAddUp(pages);
        const QStringList first = kit_test::pageTexts(pages.pages.front());
        if (!first.contains("PERIODE DU 01/01/2025 AU 31/12/2026"))
            problems << "period title: " + first.filter("PERIODE").join(' ');
        const QString text = allText(pages);
        if (!text.contains(kDefaultCompany) || text.contains(kFirstCompany))
            problems << "the letterhead is not the default company";
        // A group split across pages must repeat its head with " (suite)".
        if (!text.contains(head) || !text.contains(" (suite)"))
            problems << "no group continued with its head";
        // The printed total is the sum of the listed lines as printed, to the cent.
        kit::Money expected;
        // The expected total adds each listed HT amount as it is stored. It must appear in the
        // text formatted for the system locale.
        for (int row = 0; row < statistics->listeOperation()->count(); ++row)
            expected += kit::Money::fromStored(
                statistics->listeOperation()->value(row, "MONTANT_HT_PIECES").toDouble());
        if (!text.contains(expected.toString(QLocale::system())))
            problems << "grand total " + expected.toString(QLocale::system()) + " not printed";
        QString xlsx;
        const sheets::Table table = exported(
            statistics->report(), QFileInfo(statistics->report().fileName()).completeBaseName(), &xlsx);
        problems << sheetProblems(table, xlsx);
        if (!holds(table, "TACHE DE REPARATION EXECUTEE"))
            problems << "the column heads are not in the workbook";
        // At least one cell must come back typed as a date and not as text.
        bool dates = false;
        for (const sheets::Row& row : table.rows)
            for (const QVariant& cell : row)
                dates = dates || cell.typeId() == QMetaType::QDate;
        if (!dates)
            problems << "no date cell in the workbook";
        // Column A holds the line numbers, not the titles and group heads.
        if (const double width = SheetLayout(xlsx).widths.value(0); width > 12)
            problems << QStringLiteral("column A is %1 characters wide").arg(width);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    // The screen's footer adds the amounts with VAT and says so; the sheet prints those before it.
    void statisticsFooterSaysWhatItAdds() {
        statistics->findChild<kit::DateBox*>("cxDateEdit2")->setDate(folder::firstDay());
        statistics->findChild<kit::DateBox*>("cxDateEdit3")->setDate(folder::lastDay());
        statistics->searchPeriod();
        kit::Money withVat;
        // Sums the TTC amounts of the listed lines. The grid footer must show the same sum after
        // "TTC ", with the default formatting.
        for (int row = 0; row < statistics->listeOperation()->count(); ++row)
            withVat += kit::Money::fromStored(
                statistics->listeOperation()->value(row, "MONTANT_TTC_PIECES").toDouble());
        auto* grid = statistics->findChild<kit::Grid*>("cxGrid2");
        QCOMPARE(grid->summaryText("MONTANT_TTC_PIECES"), "TTC " + withVat.toString());
    }

    void listsOfTheWindows_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("heads");
        QTest::addColumn<QString>("groupHead");
        // An empty group head marks a list without groups, and the " (suite)" check is then
        // skipped.
        QTest::newRow("consumption") << "liste_operation2.fr3" << QStringList{"N°", "Pieces", "Qte"} << "";
        QTest::newRow("parts catalogue")
            << "Liste_pieces.fr3" << QStringList{"Référence", "Désignation", "Unité"} << "Famille : ";
        QTest::newRow("follow-up discharge")
            << "decharge_suivi.fr3" << QStringList{"Bon", "Véhicule / Machine", "Montant", "Visa"} << "";
    }
    void listsOfTheWindows() {
        QFETCH(QString, file);
        QFETCH(QStringList, heads);
        QFETCH(QString, groupHead);
        TF_Fiches_Suivi2 consumption(f->connection());
        // owner is declared before own, so the objects bound under it outlive the report that uses
        // them.
        QObject owner;
        report::Report own;
        // The consumption list prints through its window's own report. The other two load their
        // report file into own, and printed points to whichever one ran.
        report::Report* printed = &own;
        if (file == "liste_operation2.fr3") {
            consumption.filter();
            QVERIFY(consumption.prepareList());
            printed = &consumption.report();
        } else if (file == "Liste_pieces.fr3") {
            // The parts catalogue is loaded from the site's report directory and fed the sample
            // data for that file.
            own.load(QDir(f->site.site().etatDir()).filePath(file));
            bindSampleReportData(own, f->connection(), &owner, file);
            QVERIFY2(own.prepare(), qPrintable(own.errors().join('\n')));
        } else {
            orderList->listAll();
            own.load(QDir(f->site.site().etatDir()).filePath(file));
            // The discharge list prints the orders that the order list has just listed, bound
            // under the dataset name the report expects, with the company identity as its
            // letterhead.
            own.bind(orderList->orders(), "BON_SUIVI1");
            own.bind(companyIdentity(f->connection(), "entete1", &owner));
            QVERIFY2(own.prepare(), qPrintable(own.errors().join('\n')));
        }
        const report::PreparedReport& pages = printed->prepared();
        // More than one page is required so the page checks have a break to look at.
        QVERIFY(pages.pages.size() > 1);
        QStringList problems = pageProblems(pages, {groupHead}) + columnsThatDoNotAddUp(pages);
        if (!groupHead.isEmpty() && !allText(pages).contains(" (suite)"))
            problems << "no group continued with its head";
        QString xlsx;
        // The export name is the report file's base name, so each list writes its own files.
        const sheets::Table table = exported(*printed, QFileInfo(file).completeBaseName(), &xlsx);
        problems << sheetProblems(table, xlsx);
        for (const QString& head : heads)
            if (!holds(table, head))
                problems << "head « " + head + " » not in the workbook";
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }
};

// Runs the tests with a full application object, which the shown windows need.
QTEST_MAIN(TestDocuments)
#include "tst_documents.moc"
