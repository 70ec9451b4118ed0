// "LISTE DE CONSOMMATION": the total used of every part, as the database sums it, and its print.
#include "ListingFixture.h"
#include "kit/Grid.h"
#include "reports/U_Fiches_Suivi2.h"

#include <QAbstractItemModelTester>
#include <QPushButton>

using kit_test::allTexts;

namespace {

// f is declared first and tester last, so at destruction tester and screen go before the fixture
// closes the database.
struct Window {
    ListingFixture f;
    std::unique_ptr<TF_Fiches_Suivi2> screen;
    std::unique_ptr<QAbstractItemModelTester> tester;

    Window() {
        screen = std::make_unique<TF_Fiches_Suivi2>(f.connection());
        // The tester checks that the listing model stays consistent through every change made
        // during the test.
        tester = std::make_unique<QAbstractItemModelTester>(screen->listeOperation());
        screen->resize(900, 600);
        screen->show();
    }
    void click(const QString& name) const {
        QTest::mouseClick(screen->findChild<QPushButton*>(name), Qt::LeftButton);
    }
    // Returns the row of the part, or -1 when it is not listed.
    int rowOf(int part) const { return screen->listeOperation()->find({{"ID_PIECES", part}}); }
    // Clicks the print button; true only if a preview opened, which is then closed at once.
    bool print() {
        return ListingFixture::printThroughPreview([this] { click("cxButton1"); });
    }
};

} // namespace

class TestConsumption : public QObject {
    Q_OBJECT
private slots:
    void printingBeforeFilterGivesAnEmptyList() {
        Window w;
        // Nothing is fetched before the first filter click, so the list is empty.
        QCOMPARE(w.screen->listeOperation()->count(), 0);
        QVERIFY(w.print());
        // Printing the empty list must raise no message; any that did are shown on failure.
        QVERIFY2(w.f.dialogs->messages().isEmpty(), qPrintable(w.f.dialogs->messages().join('\n')));
        const QString all = allTexts(w.screen->report().prepared()).join('\n');
        QVERIFY(all.contains("LISTE DE CONSOMMATION"));
        QVERIFY(!all.contains("Filtre à huile"));
    }

    void totalsAreTheDatabaseSumsPerPart() {
        Window w;
        w.click("cxButton13");
        // One database row per part used on any order; the count column is not compared.
        const auto sums = w.f.check->select(
            "select ID_PIECES, sum(QTE_PIECES), count(*) from REPARATION_PIECES group by ID_PIECES");
        QCOMPARE(w.screen->listeOperation()->count(), sums.rows.size());
        for (const auto& row : sums.rows) {
            const int at = w.rowOf(row[0].toInt());
            QVERIFY2(at >= 0, qPrintable(row[0].toString()));
            QCOMPARE(w.screen->listeOperation()->value(at, "TOT_QTE").toDouble(), row[1].toDouble());
        }
        // A part of the catalogue used on no order is not listed.
        w.f.check->execute(
            "insert into BIB_PIECES (ID_PIECES, LIBELLE_PIECES) values (100, 'Pièce jamais utilisée')");
        w.click("cxButton13");
        QCOMPARE(w.screen->listeOperation()->count(), sums.rows.size());
        QCOMPARE(w.rowOf(100), -1);
    }

    void decimalsAndDeletedPartsCount() {
        Window w;
        const int part = 101;
        w.f.check->execute("insert into BIB_PIECES (ID_PIECES, LIBELLE_PIECES) values (101, 'Pièce x')");
        // 1.25 + 2.5 = 3.75 for part 101: decimal quantities add up without rounding.
        w.f.addOrder(70, 1, 1, QDate(2025, 5, 5), {{part, "Pièce x", 1.25, 10}, {part, "Pièce x", 2.5, 10}});
        // Part 9999 is not in the catalogue yet is still listed, with its 0.75 and an empty label.
        w.f.addOrder(71, 1, 1, QDate(2025, 5, 6), {{9999, "Pièce disparue", 0.75, 10}});
        w.click("cxButton13");
        QCOMPARE(w.screen->listeOperation()->value(w.rowOf(part), "TOT_QTE").toDouble(), 3.75);
        const int gone = w.rowOf(9999);
        QVERIFY(gone >= 0);
        QCOMPARE(w.screen->listeOperation()->value(gone, "TOT_QTE").toDouble(), 0.75);
        QVERIFY(w.screen->listeOperation()->value(gone, "LIBELLE_PIECES").toString().isEmpty());
        // The rows stay as fetched until the next "Filter"; the print takes them as they are.
        w.f.addOrder(72, 1, 1, QDate(2025, 5, 7), {{part, "Pièce x", 1, 10}});
        QVERIFY(w.print());
        const QStringList texts = allTexts(w.screen->report().prepared());
        QVERIFY2(texts.contains(QLocale::system().toString(3.75)), qPrintable(texts.join('|')));
        w.click("cxButton13");
        QCOMPARE(w.screen->listeOperation()->value(w.rowOf(part), "TOT_QTE").toDouble(), 4.75);
    }

    void filterRowNarrowsTheList() {
        Window w;
        w.click("cxButton13");
        auto* grid = w.screen->findChild<kit::Grid*>("cxGrid2");
        QVERIFY(grid->isFilterRowVisible());
        // The cell under "Pieces" filters that column only.
        QVERIFY(grid->columnFilterEdit("LIBELLE_PIECES"));
        // The label text typed under ID_PIECES matches nothing, since that cell filters its own
        // column only.
        grid->setColumnFilterText("ID_PIECES", "filtre a");
        QCOMPARE(grid->visibleRowCount(), 0);
        grid->setColumnFilterText("ID_PIECES", "");
        // "filtre a" must match "Filtre à", so the filter ignores case and accents; every visible
        // label is then checked in column 1.
        grid->setColumnFilterText("LIBELLE_PIECES", "filtre a");
        QVERIFY(grid->visibleRowCount() >= 1);
        for (int row = 0; row < grid->visibleRowCount(); ++row)
            QVERIFY(grid->model()->data(grid->model()->index(row, 1)).toString().contains("Filtre à"));
    }
};

QTEST_MAIN(TestConsumption)
#include "tst_consumption.moc"
