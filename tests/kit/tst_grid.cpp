// The list grid over a dataset: filter row, footer, display formats, selection kept in step
// with the dataset, lock.
#include "KeyInput.h"
#include "kit/Grid.h"
#include "kit/SearchText.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using kit::Grid;
using kit::GridColumn;
using kit::GridSummary;

class TestGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<da::Dataset> data;
    std::unique_ptr<Grid> grid;

    void clickRow(int sourceRow) {
        const QRect rect = grid->rowRect(sourceRow);
        QVERIFY(rect.isValid());
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void init() {
        data = std::make_unique<da::Dataset>("PARTS", QStringList{"ID", "NAME", "FAMILY", "PRICE", "NOTE"});
        data->appendRow({1, "Véhicule léger", "Électricité", 1234.5, "visible nulle part"});
        data->appendRow({2, "CAMION BENNE", "Freinage", 10.25, ""});
        data->appendRow({3, "Pelle hydraulique", "Hydraulique", QVariant(), "caché"});
        data->appendRow({4, "Groupe électrogène", "ÉLECTRICITÉ", 0.5, ""});
        data->appendRow({5, "Œillet", "Divers", 100000.0, ""});
        grid = std::make_unique<Grid>();
        grid->setDataset(data.get());
        grid->setColumns({{"ID", "N°", 40},
                          {"NAME", "Désignation", 200},
                          {"FAMILY", "Famille", 150},
                          {.field = "PRICE", .caption = "Prix", .width = 90, .format = "#,##0.00"},
                          {.field = "NOTE", .caption = "Note", .width = 90, .visible = false}});
        grid->setFilterRowVisible(true);
        grid->resize(700, 300);
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    }
    void cleanup() {
        grid.reset();
        data.reset();
    }

    void foldingIgnoresCaseAndAccents() {
        QCOMPARE(kit::foldForSearch("Véhicule ÉLECTRIQUE"), kit::foldForSearch("vehicule electrique"));
        QCOMPARE(kit::foldForSearch("Ça"), QString("ca"));
        QCOMPARE(kit::foldForSearch("ملحقة"), QString("ملحقة"));
    }

    void filterRowKeepsMatchingRows_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("accents ignored") << "vehicule" << QList<int>{1};
        QTest::newRow("case ignored") << "camion" << QList<int>{2};
        QTest::newRow("accented typing finds plain text") << "pélle" << QList<int>{3};
        QTest::newRow("any visible column") << "electricite" << QList<int>{1, 4};
        QTest::newRow("formatted number as shown") << "10,25" << QList<int>{2};
        QTest::newRow("hidden column not searched") << "nulle part" << QList<int>{};
        QTest::newRow("blank shows all") << "   " << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("no match") << "zzz" << QList<int>{};
    }
    void filterRowKeepsMatchingRows() {
        QFETCH(QString, typed);
        QFETCH(QList<int>, ids);
        QCOMPARE(grid->filterEdit()->placeholderText(), QString("Recherche ici ..."));
        typeText(grid->filterEdit(), typed);
        QList<int> shown;
        for (int r = 0; r < grid->visibleRowCount(); ++r)
            shown << data->value(grid->model()->sourceRow(r), "ID").toInt();
        QCOMPARE(shown, ids);
    }

    void columnShownAgainBecomesSearchable() {
        QVERIFY(!grid->isColumnVisible("NOTE"));
        grid->setFilterText("cache");
        QCOMPARE(grid->visibleRowCount(), 0);
        grid->setColumnVisible("NOTE", true);
        QVERIFY(grid->isColumnVisible("NOTE"));
        QCOMPARE(grid->visibleRowCount(), 1);
    }

    void cellsAndFooterFollowTheirFormats() {
        grid->setSummaries({{"ID", GridSummary::Count, {}}, {"PRICE", GridSummary::Sum, "#,##0.00"}});
        const QString group = QLocale().groupSeparator();
        QCOMPARE(grid->model()->index(0, 3).data().toString(), "1" + group + "234,50");
        QCOMPARE(grid->model()->index(2, 3).data().toString(), QString()); // null stays blank
        QCOMPARE(grid->summaryText("ID"), QString("5"));
        QCOMPARE(grid->summaryText("PRICE"), "101" + group + "245,25");
        // The footer counts and sums what the filter leaves.
        grid->setFilterText("electricite");
        QCOMPARE(grid->summaryText("ID"), QString("2"));
        QCOMPARE(grid->summaryText("PRICE"), "1" + group + "235,00");
        grid->setSummaries({{"PRICE", GridSummary::Sum, "0.00"}});
        QCOMPARE(grid->summaryText("PRICE"), QString("1235,00"));
    }

    void selectionAndDatasetFollowEachOther() {
        QCOMPARE(data->currentRow(), 0);
        QCOMPARE(grid->selectedSourceRow(), 0);
        data->setCurrentRow(3);
        QCOMPARE(grid->selectedSourceRow(), 3);
        clickRow(1);
        QCOMPARE(data->currentRow(), 1);
        QTest::keyClick(grid->view(), Qt::Key_Down);
        QCOMPARE(data->currentRow(), 2);
        QCOMPARE(grid->view()->selectionModel()->selectedRows().size(), 1);
    }

    void clickOnTheSelectedRowIsReported() {
        QSignalSpy clicked(grid.get(), &Grid::rowClicked);
        QSignalSpy moved(data.get(), &da::Dataset::currentRowChanged);
        clickRow(0);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toInt(), 0);
        QCOMPARE(moved.size(), 0);
    }

    void filteringOutTheCurrentRowMovesToTheFirstShown() {
        data->setCurrentRow(1);
        grid->setFilterText("electricite");
        QCOMPARE(data->currentRow(), 0);
        QCOMPARE(grid->selectedSourceRow(), 0);
        grid->setFilterText("groupe");
        QCOMPARE(data->currentRow(), 3);
        grid->setFilterText("");
        QCOMPARE(data->currentRow(), 3);
        QCOMPARE(grid->selectedSourceRow(), 3);
    }

    void lockedGridIgnoresMouseAndKeyboard() {
        QSignalSpy clicked(grid.get(), &Grid::rowClicked);
        grid->setLocked(true);
        clickRow(2);
        QTest::keyClick(grid->view(), Qt::Key_Down);
        QTest::keyClicks(grid->filterEdit(), "camion");
        QCOMPARE(data->currentRow(), 0);
        QCOMPARE(clicked.size(), 0);
        QCOMPARE(grid->visibleRowCount(), 5);
        // The program still moves it.
        data->setCurrentRow(4);
        QCOMPARE(grid->selectedSourceRow(), 4);
        grid->setLocked(false);
        clickRow(2);
        QCOMPARE(data->currentRow(), 2);
    }

    void gridIsReadOnlyWithWholeRowSelection() {
        QCOMPARE(grid->view()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->view()->selectionBehavior(), QAbstractItemView::SelectRows);
        QVERIFY(!(grid->model()->flags(grid->model()->index(0, 1)) & Qt::ItemIsEditable));
    }

    void fixedColumnKeepsItsWidthWhenTheGridStretches() {
        grid->setColumns({{"ID", "N°", 40},
                          {"NAME", "Désignation", 200},
                          {.field = "FAMILY", .caption = "Famille", .width = 60, .fixedWidth = true}});
        grid->setAutoWidth(true);
        grid->resize(900, 300);
        QTest::qWait(0);
        QCOMPARE(grid->columnWidth("FAMILY"), 60);
        QCOMPARE(grid->view()->horizontalHeader()->sectionResizeMode(2), QHeaderView::Fixed);
        QVERIFY(grid->columnWidth("NAME") > 200);
    }

    void largeListFiltersWithoutWidgetsPerRow() {
        da::Dataset big("BIG", {"ID", "NAME"});
        for (int i = 0; i < 100000; ++i)
            big.appendRow({i, i % 1000 == 0 ? QString("Rôtule %1").arg(i) : QString("Pièce %1").arg(i)});
        grid->setColumns({{"ID", "N°", 60}, {"NAME", "Désignation", 200}});
        grid->setDataset(&big);
        grid->setFilterText("rotule");
        QCOMPARE(grid->visibleRowCount(), 100);
        QCOMPARE(big.currentRow(), 0);
        grid->setFilterText("");
        QCOMPARE(grid->visibleRowCount(), 100000);
        grid->setDataset(nullptr);
    }
};

QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
