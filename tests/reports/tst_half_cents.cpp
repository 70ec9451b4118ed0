// Line sets whose amounts hold half cents: the statistics window's footer, the printed sheet and
// both spreadsheet exports show each line rounded half away from zero, and totals that are the
// sum of the lines as shown, never the exact sum rounded once.
#include "ListingFixture.h"
#include "kit/DateBox.h"
#include "kit/Grid.h"
#include "kit/GridExport.h"
#include "report/Report.h"
#include "reports/U_Fiches_Suivi.h"
#include "sheets/SheetReader.h"

#include <QTemporaryDir>

namespace {

QSet<QString> numbersOf(const sheets::Table& table, int fromColumn = 0) {
    QSet<QString> numbers;
    for (const sheets::Row& row : table.rows)
        for (int c = fromColumn; c < row.size(); ++c)
            if (sheets::isNumber(row[c]))
                numbers << QString::number(row[c].toDouble(), 'f', 6);
    return numbers;
}

} // namespace

class TestHalfCents : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the stored amount of each line, the two-decimal text that line must show and
    // the expected total. The total is the sum of the shown texts: 1622057.25 + 1622058.25 +
    // 1622058.25 = 4866173.75.
    void totalsAreTheSumOfTheLinesShown_data() {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QStringList>("shown"); // each line as printed
        QTest::addColumn<QString>("total");
        // Exactly 4866173.735: once rounded that gives ,74 while the lines printed add to ,75.
        QTest::newRow("three lines rounding up")
            << QList<double>{1622057.245, 1622058.245, 1622058.245}
            << QStringList{"1622057.25", "1622058.25", "1622058.25"} << "4866173.75";
        // 5800.205 is held as 5800.2049999…
        QTest::newRow("a typed half cent held below")
            << QList<double>{5800.205} << QStringList{"5800.21"} << "5800.21";
        // Each 0.005 shows as 0.01, so the total is 0.01 + 0.01 = 0.02, while the exact sum 0.01
        // rounded once would give 0.01.
        QTest::newRow("two half cents")
            << QList<double>{0.005, 0.005} << QStringList{"0.01", "0.01"} << "0.02";
        // Half away from zero also holds below zero: -5800.205 shows -5800.21, and -5800.21 +
        // 10000.00 = 4199.79.
        QTest::newRow("a negative line")
            << QList<double>{-5800.205, 10000} << QStringList{"-5800.21", "10000.00"} << "4199.79";
        // 0.1 + 0.2 is held just above 0.3, and 1.005 and 2.675 are held just below their half
        // cents, yet the lines must show 1.01 and 2.68. The total is 0.30 + 1.01 + 2.68 = 3.99.
        QTest::newRow("binary noise")
            << QList<double>{0.1 + 0.2, 1.005, 2.675} << QStringList{"0.30", "1.01", "2.68"} << "3.99";
        QTest::newRow("large amounts")
            << QList<double>{99999999.995, 0.005} << QStringList{"100000000.00", "0.01"} << "100000000.01";
    }
    void totalsAreTheSumOfTheLinesShown() {
        QFETCH(QList<double>, amounts);
        QFETCH(QStringList, shown);
        QFETCH(QString, total);
        // Each line has quantity 1, so its amount equals its unit price and the price and amount
        // print the same text.
        ListingFixture f;
        QList<ListingFixture::Line> lines;
        for (int i = 0; i < amounts.size(); ++i)
            lines << ListingFixture::Line{1 + i, QStringLiteral("Ligne %1").arg(i + 1), 1, amounts[i]};
        f.addOrder(90, 1, 1, QDate(2030, 5, 14), lines);

        // The period search runs over the whole year holding order 90, and the count check proves
        // that only that order's lines are listed, one row per line.
        TF_Fiches_Suivi window(f.connection());
        window.show();
        window.findChild<kit::DateBox*>("cxDateEdit2")->setDate(QDate(2030, 1, 1));
        window.findChild<kit::DateBox*>("cxDateEdit3")->setDate(QDate(2030, 12, 31));
        window.searchPeriod();
        QCOMPARE(window.listeOperation()->count(), int(amounts.size()));

        // The screen: each cell and the footer.
        auto* grid = window.findChild<kit::Grid*>("cxGrid2");
        // Reading the model's display data compares the text the cell shows, not the double stored
        // behind it.
        const int amountColumn = grid->model()->columnOf("MONTANT_TTC_PIECES");
        QStringList cells;
        for (int row = 0; row < grid->visibleRowCount(); ++row)
            cells << grid->model()->index(row, amountColumn).data().toString();
        // Lines of one day come in no set order.
        const auto sorted = [](QStringList list) {
            list.sort();
            return list;
        };
        QCOMPARE(sorted(cells), sorted(shown));
        // The footer prefixes the summed amount with "TTC ", and its figure must be the sum of the
        // shown lines.
        QCOMPARE(grid->summaryText("MONTANT_TTC_PIECES"), "TTC " + total);

        // The printed sheet: the lines, the vehicle's total and the grand total.
        QVERIFY2(window.prepareSheet(TF_Fiches_Suivi::PrintMenu::Period, TF_Fiches_Suivi::Sheet::ByVehicle),
                 qPrintable(window.report().errors().join('\n')));
        QStringList rows, totals;
        // Only text items formatted "0.00" that have at least one line are kept. Data-role items
        // go to rows, and every other role goes to totals.
        for (const report::Page& page : window.report().prepared().pages)
            page.forEachItem([&](const report::Item& item) {
                const auto* text = std::get_if<report::TextItem>(&item);
                if (!text || text->format != "0.00" || text->lines.isEmpty())
                    return;
                (text->role == report::TextRole::Data ? rows : totals) << text->lines.first().text;
            });
        // Starting at index 1 and stepping by two keeps only the amounts; with quantity 1, each
        // amount reads the same as its price.
        QStringList amountsPrinted; // each row prints its price, then its amount
        for (qsizetype i = 1; i < rows.size(); i += 2)
            amountsPrinted << rows[i];
        QCOMPARE(sorted(amountsPrinted), sorted(shown));
        // Exactly two totals must print, and both must equal the sum of the shown lines.
        QCOMPARE(totals, (QStringList{total, total})); // the vehicle's and the sheet's
        QVERIFY(kit_test::allTexts(window.report().prepared()).contains("TOTAL HT :"));

        // Both exports hold the amounts as shown.
        QTemporaryDir dir;
        const QString sheetPath = dir.filePath("etat.xlsx");
        QVERIFY(window.report().exportXlsx(sheetPath));
        // Columns before index 2 are left out when the written numbers are collected.
        const sheets::ReadResult sheet = sheets::read(sheetPath);
        QVERIFY2(sheet.ok(), qPrintable(sheet.error));
        QSet<QString> expected{QString::number(total.toDouble(), 'f', 6)};
        for (const QString& line : shown)
            expected << QString::number(line.toDouble(), 'f', 6);
        const QSet<QString> written = numbersOf(sheet.table, 2);
        QVERIFY2(written.contains(expected), qPrintable(QStringList(written.values()).join(' ')));
        // A raw amount may appear in the workbook only where it equals its shown value. In the "a
        // negative line" row, 10000 may appear but 5800.205 may not.
        for (double amount : amounts)
            QVERIFY(!written.contains(QString::number(amount, 'f', 6)) ||
                    expected.contains(QString::number(amount, 'f', 6)));

        const QString listPath = dir.filePath("liste.xlsx");
        QCOMPARE(kit::exportGrid(*grid, listPath, "Etat").status, kit::GridExportResult::Status::Written);
        const sheets::ReadResult list = sheets::read(listPath);
        QVERIFY2(list.ok(), qPrintable(list.error));
        // indexOf gives -1 when no head reads "Montant", and the next check rejects that.
        const int listColumn = int(list.table.rows.first().indexOf(QVariant(QStringLiteral("Montant"))));
        QVERIFY(listColumn >= 0);
        QStringList listed;
        for (int row = 1; row < list.table.rowCount(); ++row)
            listed << QString::number(list.table.cell(row, listColumn).toDouble(), 'f', 2);
        QCOMPARE(sorted(listed), sorted(shown));
    }
};

QTEST_MAIN(TestHalfCents)
#include "tst_half_cents.moc"
