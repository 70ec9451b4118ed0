// The list grid over a dataset: filter row (one box or one cell per column), footer, display
// formats, selection kept in step with the dataset, lock, and single-row changes of the
// dataset passed on without rebuilding the list.
#include "KeyInput.h"
#include "kit/Grid.h"
#include "kit/SearchText.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QtTest>
#include <functional>

using kit::Grid;
using kit::GridColumn;
using kit::GridSummary;

using Cells = QList<QPair<QString, QString>>; // field, text typed in its filter cell
using Change = std::function<void(da::Dataset&)>;
// Registering the std::function type lets QTest::addColumn<Change> and QFETCH carry a dataset edit
// as a test-data value.
Q_DECLARE_METATYPE(Change)

class TestGrid : public QObject {
    Q_OBJECT

    std::unique_ptr<da::Dataset> data;
    std::unique_ptr<Grid> grid;
    // The tester checks the grid model's structure and signals for the whole test and reports
    // through QtTest. It is made after the grid is shown and dropped first in cleanup, while the
    // model it watches still exists.
    std::unique_ptr<QAbstractItemModelTester> tester;

    // Reads column 0 in EditRole for each visible grid row, so the raw ID is compared rather than
    // its display text. This holds only while ID is the first column the test set.
    QList<int> shownIds() const {
        QList<int> shown;
        for (int r = 0; r < grid->visibleRowCount(); ++r)
            shown << grid->model()->index(r, 0).data(Qt::EditRole).toInt();
        return shown;
    }
    // Tests that compare placeholder texts rely on this exact prompt string.
    void usePerColumnFilter() {
        grid->setFilterMode(Grid::FilterMode::PerColumn);
        grid->setFilterPrompt("Recherche ici ...");
    }
    // Returns at once when the search text is already built; otherwise it waits up to ten seconds
    // for searchTextBuilt. The last check confirms that the signal left the model ready.
    void waitForSearchText() {
        if (!grid->model()->searchTextReady()) {
            QSignalSpy built(grid->model(), &kit::GridModel::searchTextBuilt);
            QVERIFY(built.wait(10000));
        }
        QVERIFY(grid->model()->searchTextReady());
    }

    // The accessible objects under the grid, depth first, as a screen reader walks them.
    static QList<QAccessibleInterface*> accessibleTree(QAccessibleInterface* root) {
        QList<QAccessibleInterface*> found;
        for (int i = 0; i < root->childCount(); ++i) {
            QAccessibleInterface* child = root->child(i);
            // A child that comes back null is skipped rather than walked.
            if (!child)
                continue;
            found << child;
            // The rows of a table are cells, not what this walk looks for.
            if (child->role() != QAccessible::Table)
                found << accessibleTree(child);
        }
        return found;
    }
    // Returns the first node, in walk order, with both the role and the Name. A nullptr result is
    // what the tests use to prove that something is absent.
    static QAccessibleInterface* findNamed(const QList<QAccessibleInterface*>& tree, QAccessible::Role role,
                                           const QString& name) {
        for (QAccessibleInterface* node : tree)
            if (node->role() == role && node->text(QAccessible::Name) == name)
                return node;
        return nullptr;
    }

    // The argument is a dataset row, not a grid row; rowRect must be valid for it, so a
    // filtered-out row fails here before any click.
    void clickRow(int sourceRow) {
        const QRect rect = grid->rowRect(sourceRow);
        QVERIFY(rect.isValid());
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // For each column and each dataset row, the row's shown text is typed into that column's
    // filter cell. The row must survive, and every row kept must contain the folded, trimmed text
    // in that column. Blank text skips the second check, since an empty needle matches everything.
    void checkEveryCellFindsItsRow(const QStringList& fields) {
        const da::Dataset& set = *grid->dataset();
        for (int column = 0; column < fields.size(); ++column) {
            for (int row = 0; row < set.count(); ++row) {
                const QString shown = grid->model()->displayText(row, column);
                grid->setColumnFilterText(fields[column], shown);
                const QString what = fields[column] + ": " + shown;
                QVERIFY2(grid->model()->sourceRows().contains(row), qPrintable(what));
                if (!shown.trimmed().isEmpty())
                    for (const int other : grid->model()->sourceRows())
                        QVERIFY2(kit::foldForSearch(grid->model()->displayText(other, column))
                                     .contains(kit::foldForSearch(shown.trimmed())),
                                 qPrintable(what));
            }
            // The cell is cleared before the next column, so the filters of earlier columns do not
            // AND with the next one.
            grid->setColumnFilterText(fields[column], QString());
        }
    }

private slots:
    // The French locale gives the decimal comma and the group separator that the expected strings
    // such as "10,25" depend on.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void init() {
        // The five rows mix accents, case, a null PRICE (row 2) and text in NOTE. NOTE is hidden
        // below, so searches must not reach that text.
        data = std::make_unique<da::Dataset>("PARTS", QStringList{"ID", "NAME", "FAMILY", "PRICE", "NOTE"});
        data->appendRow({1, "Véhicule léger", "Électricité", 1234.5, "visible nulle part"});
        data->appendRow({2, "CAMION BENNE", "Freinage", 10.25, ""});
        data->appendRow({3, "Pelle hydraulique", "Hydraulique", QVariant(), "caché"});
        data->appendRow({4, "Groupe électrogène", "ÉLECTRICITÉ", 0.5, ""});
        data->appendRow({5, "Œillet", "Divers", 100000.0, ""});
        grid = std::make_unique<Grid>();
        grid->setDataset(data.get());
        // Brace entries give field, caption and width in order; the designated ones add a display
        // format or hide the column.
        grid->setColumns({{"ID", "N°", 40},
                          {"NAME", "Désignation", 200},
                          {"FAMILY", "Famille", 150},
                          {.field = "PRICE", .caption = "Prix", .width = 90, .format = "#,##0.00"},
                          {.field = "NOTE", .caption = "Note", .width = 90, .visible = false}});
        grid->setFilterRowVisible(true);
        grid->resize(700, 300);
        grid->show();
        // Waiting for exposure gives real geometry, which rowRect, header positions and
        // filter-cell placement all need.
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        tester = std::make_unique<QAbstractItemModelTester>(
            grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // Teardown runs in reverse of setup: the tester first, then the grid, then the dataset the
    // grid points at.
    void cleanup() {
        tester.reset();
        grid.reset();
        data.reset();
    }

    // A screen reader walking down from the grid finds every filter cell shown, by its column's
    // name, with what is typed in it, and every footer figure with its column's caption; each
    // knows its parent, so that the way back up is the same.
    void screenReaderFindsFilterCellsAndTotals_data() {
        QTest::addColumn<bool>("perColumn");
        QTest::newRow("one cell per column") << true;
        QTest::newRow("one box for the list") << false;
    }
    void screenReaderFindsFilterCellsAndTotals() {
        QFETCH(bool, perColumn);
        // A count on ID and a sum on PRICE give the footer two figures to find.
        grid->setSummaries({{"ID", GridSummary::Count, {}}, {"PRICE", GridSummary::Sum, "#,##0.00"}});
        if (perColumn) {
            usePerColumnFilter();
            grid->setColumnFilterText("NAME", "e");
        } else {
            grid->setFilterText("e");
        }
        // Lets pending events run so the accessible tree reflects the filter just set.
        QCoreApplication::processEvents();
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(grid.get());
        QVERIFY(root);
        const QList<QAccessibleInterface*> tree = accessibleTree(root);

        // Each filter cell is named "Filtre " plus its column caption; the single box has one name
        // for the whole list.
        const QStringList cells =
            perColumn ? QStringList{"Filtre N°", "Filtre Désignation", "Filtre Famille", "Filtre Prix"}
                      : QStringList{"Filtre de la liste"};
        for (const QString& name : cells) {
            QAccessibleInterface* cell = findNamed(tree, QAccessible::EditableText, name);
            QVERIFY2(cell, qPrintable(name));
            QVERIFY(!cell->state().invisible);
            // In per-column mode only the NAME cell holds the typed "e"; in single-box mode the
            // one box holds it.
            QCOMPARE(cell->text(QAccessible::Value),
                     QString(!perColumn || name == "Filtre Désignation" ? "e" : ""));
            QVERIFY(cell->parent());
            // The child must be found among its parent's children, so walking up and back down
            // leads to the same node.
            QVERIFY(cell->parent()->indexOfChild(cell) >= 0);
        }
        // A hidden column has no cell to reach.
        QVERIFY(!findNamed(tree, QAccessible::EditableText, "Filtre Note"));

        const QString count = grid->summaryText("ID");
        const QString sum = grid->summaryText("PRICE");
        QVERIFY(!count.isEmpty() && !sum.isEmpty());
        const QList<std::pair<QString, QString>> figures{{"N°", count}, {"Prix", sum}};
        for (const auto& [caption, figure] : figures) {
            QAccessibleInterface* total = findNamed(tree, QAccessible::StaticText, caption);
            QVERIFY2(total, qPrintable(caption));
            QCOMPARE(total->text(QAccessible::Value), figure);
            QCOMPARE(total->parent()->role(), QAccessible::Footer);
            // Asking the footer for the child at the figure's own index must give back the same
            // interface.
            QCOMPARE(total->parent()->child(total->parent()->indexOfChild(total)), total);
            QVERIFY(total->rect().isValid());
        }

        // The figures follow the filter, and a column hidden takes its figure with it.
        if (perColumn)
            grid->setColumnFilterText("NAME", "camion");
        else
            grid->setFilterText("camion");
        // Only "CAMION BENNE" (price 10.25) is left, so the sum formatted with "#,##0.00" in
        // French is "10,25".
        QCoreApplication::processEvents();
        QCOMPARE(findNamed(accessibleTree(root), QAccessible::StaticText, "N°")->text(QAccessible::Value),
                 grid->summaryText("ID"));
        QCOMPARE(findNamed(accessibleTree(root), QAccessible::StaticText, "Prix")->text(QAccessible::Value),
                 QString("10,25"));
        // Hiding PRICE must remove both its footer figure and its filter cell from the tree.
        grid->setColumnVisible("PRICE", false);
        QCoreApplication::processEvents();
        QVERIFY(!findNamed(accessibleTree(root), QAccessible::StaticText, "Prix"));
        QVERIFY(!findNamed(accessibleTree(root), QAccessible::EditableText, "Filtre Prix"));
    }

    void foldingIgnoresCaseAndAccents() {
        QCOMPARE(kit::foldForSearch("Véhicule ÉLECTRIQUE"), kit::foldForSearch("vehicule electrique"));
        // Shows folding lowercases and drops the cedilla in one pass.
        QCOMPARE(kit::foldForSearch("Ça"), QString("ca"));
        // Text in a non-Latin script comes out of folding unchanged.
        QCOMPARE(kit::foldForSearch("ملحقة"), QString("ملحقة"));
    }

    void filterRowKeepsMatchingRows_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("accents ignored") << "vehicule" << QList<int>{1};
        QTest::newRow("case ignored") << "camion" << QList<int>{2};
        QTest::newRow("accented typing finds plain text") << "pélle" << QList<int>{3};
        // Both FAMILY spellings, "Électricité" and "ÉLECTRICITÉ", fold to the typed text, so IDs 1
        // and 4 match.
        QTest::newRow("any visible column") << "electricite" << QList<int>{1, 4};
        // The price 10.25 is searched as its French display text, not as the stored number.
        QTest::newRow("formatted number as shown") << "10,25" << QList<int>{2};
        // "nulle part" exists only in the hidden NOTE column, so nothing matches.
        QTest::newRow("hidden column not searched") << "nulle part" << QList<int>{};
        // Whitespace alone counts as no filter.
        QTest::newRow("blank shows all") << "   " << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("no match") << "zzz" << QList<int>{};
    }
    void filterRowKeepsMatchingRows() {
        QFETCH(QString, typed);
        QFETCH(QList<int>, ids);
        // The placeholder is checked without usePerColumnFilter, so this is the box's prompt as
        // the grid sets it.
        QCOMPARE(grid->filterEdit()->placeholderText(), QString("Recherche ici ..."));
        typeText(grid->filterEdit(), typed);
        QList<int> shown;
        for (int r = 0; r < grid->visibleRowCount(); ++r)
            shown << data->value(grid->model()->sourceRow(r), "ID").toInt();
        QCOMPARE(shown, ids);
    }

    void columnShownAgainBecomesSearchable() {
        QVERIFY(!grid->isColumnVisible("NOTE"));
        // "cache" folds to match "caché" in NOTE (ID 3), but NOTE is hidden at first.
        grid->setFilterText("cache");
        QCOMPARE(grid->visibleRowCount(), 0);
        grid->setColumnVisible("NOTE", true);
        QVERIFY(grid->isColumnVisible("NOTE"));
        QCOMPARE(grid->visibleRowCount(), 1);
    }

    void cellsAndFooterFollowTheirFormats() {
        grid->setSummaries({{"ID", GridSummary::Count, {}}, {"PRICE", GridSummary::Sum, "#,##0.00"}});
        // The group separator is read from the locale rather than written out, so the expected
        // strings use whatever character French formatting produces.
        const QString group = QLocale().groupSeparator();
        // 1234.5 with "#,##0.00" gives "1", the separator, then "234,50".
        QCOMPARE(grid->model()->index(0, 3).data().toString(), "1" + group + "234,50");
        QCOMPARE(grid->model()->index(2, 3).data().toString(), QString()); // null stays blank
        // The count covers all five rows, including the one whose PRICE is null.
        QCOMPARE(grid->summaryText("ID"), QString("5"));
        // 1234.5 + 10.25 + 0.5 + 100000 = 101245.25; the null price does not change the sum.
        QCOMPARE(grid->summaryText("PRICE"), "101" + group + "245,25");
        // The footer counts and sums what the filter leaves.
        grid->setFilterText("electricite");
        // "electricite" keeps IDs 1 and 4, whose prices total 1234.5 + 0.5 = 1235.
        QCOMPARE(grid->summaryText("ID"), QString("2"));
        QCOMPARE(grid->summaryText("PRICE"), "1" + group + "235,00");
        // "0.00" has no grouping, so the same sum shows as "1235,00".
        grid->setSummaries({{"PRICE", GridSummary::Sum, "0.00"}});
        QCOMPARE(grid->summaryText("PRICE"), QString("1235,00"));
    }

    void selectionAndDatasetFollowEachOther() {
        // The first row is current at start, and the grid selects it.
        QCOMPARE(data->currentRow(), 0);
        QCOMPARE(grid->selectedSourceRow(), 0);
        // A programmatic move of the dataset moves the selection.
        data->setCurrentRow(3);
        QCOMPARE(grid->selectedSourceRow(), 3);
        // A click and the Down key each move the dataset's current row; only one row is ever
        // selected.
        clickRow(1);
        QCOMPARE(data->currentRow(), 1);
        QTest::keyClick(grid->view(), Qt::Key_Down);
        QCOMPARE(data->currentRow(), 2);
        QCOMPARE(grid->view()->selectionModel()->selectedRows().size(), 1);
    }

    // Clicking the row that is already current emits rowClicked with its dataset row, but no
    // currentRowChanged, since the current row does not change.
    void clickOnTheSelectedRowIsReported() {
        QSignalSpy clicked(grid.get(), &Grid::rowClicked);
        QSignalSpy moved(data.get(), &da::Dataset::currentRowChanged);
        clickRow(0);
        QCOMPARE(clicked.size(), 1);
        QCOMPARE(clicked.first().first().toInt(), 0);
        QCOMPARE(moved.size(), 0);
    }

    void filteringOutTheCurrentRowMovesToTheFirstShown() {
        // Row 1 (CAMION BENNE) is current and is not kept by "electricite", so the current row
        // moves to the first row shown, dataset row 0.
        data->setCurrentRow(1);
        grid->setFilterText("electricite");
        QCOMPARE(data->currentRow(), 0);
        QCOMPARE(grid->selectedSourceRow(), 0);
        // "groupe" keeps only dataset row 3, so the current row moves there.
        grid->setFilterText("groupe");
        QCOMPARE(data->currentRow(), 3);
        // Clearing the filter keeps row 3 current, since it is still shown.
        grid->setFilterText("");
        QCOMPARE(data->currentRow(), 3);
        QCOMPARE(grid->selectedSourceRow(), 3);
    }

    void lockedGridIgnoresMouseAndKeyboard() {
        QSignalSpy clicked(grid.get(), &Grid::rowClicked);
        // While locked, the click, the Down key and the typing must all do nothing: the current
        // row stays 0, no click is reported and all five rows stay shown.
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
        // FAMILY is fixed at 60 while auto width is on; after the grid grows to 900 pixels, only
        // the other columns may take the extra space.
        grid->setColumns({{"ID", "N°", 40},
                          {"NAME", "Désignation", 200},
                          {.field = "FAMILY", .caption = "Famille", .width = 60, .fixedWidth = true}});
        grid->setAutoWidth(true);
        grid->resize(900, 300);
        // Processes pending events so the header relayout for the new size has run.
        QTest::qWait(0);
        QCOMPARE(grid->columnWidth("FAMILY"), 60);
        // Section 2 is FAMILY in this column list.
        QCOMPARE(grid->view()->horizontalHeader()->sectionResizeMode(2), QHeaderView::Fixed);
        QVERIFY(grid->columnWidth("NAME") > 200);
    }

    void largeListFiltersWithoutWidgetsPerRow() {
        da::Dataset big("BIG", {"ID", "NAME"});
        // Every thousandth row is named "Rôtule", so 100 of the 100000 rows match "rotule".
        for (int i = 0; i < 100000; ++i)
            big.appendRow({i, i % 1000 == 0 ? QString("Rôtule %1").arg(i) : QString("Pièce %1").arg(i)});
        grid->setColumns({{"ID", "N°", 60}, {"NAME", "Désignation", 200}});
        grid->setDataset(&big);
        grid->setFilterText("rotule");
        QCOMPARE(grid->visibleRowCount(), 100);
        // Row 0 is "Rôtule 0" and stays shown, so the current row does not move.
        QCOMPARE(big.currentRow(), 0);
        grid->setFilterText("");
        QCOMPARE(grid->visibleRowCount(), 100000);
        // Detaches the local dataset before it is destroyed at the end of the test.
        grid->setDataset(nullptr);
    }

    void perColumnCellsFilterTheirOwnColumn_data() {
        QTest::addColumn<Cells>("typed");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("one cell") << Cells{{"NAME", "camion"}} << QList<int>{2};
        QTest::newRow("accents and case ignored") << Cells{{"FAMILY", "electricite"}} << QList<int>{1, 4};
        // Folding drops the accent and the case, so "ŒILLÉT" matches "Œillet".
        QTest::newRow("accented typing") << Cells{{"NAME", "ŒILLÉT"}} << QList<int>{5};
        QTest::newRow("cells combine with AND")
            << Cells{{"NAME", "groupe"}, {"FAMILY", "électricité"}} << QList<int>{4};
        QTest::newRow("AND with no common row")
            << Cells{{"NAME", "camion"}, {"FAMILY", "elec"}} << QList<int>{};
        // "freinage" is in FAMILY only, so the NAME cell finds nothing.
        QTest::newRow("other columns not searched") << Cells{{"NAME", "freinage"}} << QList<int>{};
        QTest::newRow("number as shown") << Cells{{"PRICE", "10,25"}} << QList<int>{2};
        // The ID column shows plain integers, so the text of a price is not found there.
        QTest::newRow("number cell of another column") << Cells{{"ID", "10,25"}} << QList<int>{};
        QTest::newRow("blank cell keeps all") << Cells{{"NAME", "  "}} << QList<int>{1, 2, 3, 4, 5};
    }
    void perColumnCellsFilterTheirOwnColumn() {
        QFETCH(Cells, typed);
        QFETCH(QList<int>, ids);
        usePerColumnFilter();
        // In per-column mode the single box is hidden, and each cell filled must be visible.
        QVERIFY(!grid->filterEdit()->isVisible());
        for (const auto& [field, text] : typed) {
            QLineEdit* cell = grid->columnFilterEdit(field);
            QVERIFY(cell && cell->isVisible());
            typeText(cell, text);
            // The text typed into the cell is read back through the grid as that column's filter.
            QCOMPARE(grid->columnFilterText(field), text);
        }
        QCOMPARE(shownIds(), ids);
    }

    void perColumnCellsSitUnderTheirColumns() {
        usePerColumnFilter();
        // Lets pending events run so the cells take their place under the header.
        QTest::qWait(0);
        QLineEdit* name = grid->columnFilterEdit("NAME");
        QCOMPARE(name->objectName(), QString("filter_NAME"));
        QCOMPARE(name->accessibleName(), QString("Filtre Désignation"));
        QCOMPARE(name->width(), grid->columnWidth("NAME"));
        const QPoint nameAt = name->mapTo(grid.get(), QPoint());
        // The header's x in grid coordinates, plus the viewport position of section 1 (NAME),
        // gives the left edge of the column the cell must start at.
        const int sectionAt = grid->view()->horizontalHeader()->mapTo(grid.get(), QPoint()).x() +
                              grid->view()->horizontalHeader()->sectionViewportPosition(1);
        QCOMPARE(nameAt.x(), sectionAt);
        // The prompt goes to the first visible cell only.
        QCOMPARE(grid->columnFilterEdit("ID")->placeholderText(), QString("Recherche ici ..."));
        QCOMPARE(name->placeholderText(), QString());
        // Hiding ID makes NAME the first visible cell, so the prompt moves to it.
        grid->setColumnVisible("ID", false);
        QCOMPARE(name->placeholderText(), QString("Recherche ici ..."));
        // A hidden column has no cell; shown again, it has.
        QVERIFY(!grid->columnFilterEdit("NOTE")->isVisible());
        grid->setColumnVisible("NOTE", true);
        QVERIFY(grid->columnFilterEdit("NOTE")->isVisible());
        // Resizing a column carries its cell along.
        grid->view()->horizontalHeader()->resizeSection(1, 260);
        QCOMPARE(name->width(), 260);
        // nameAt was read while ID (40 wide) was shown; with ID hidden, NAME starts 40 further
        // left, and FAMILY starts 260 beyond that.
        QCOMPARE(grid->columnFilterEdit("FAMILY")->mapTo(grid.get(), QPoint()).x(), nameAt.x() - 40 + 260);
    }

    void hidingAColumnDropsItsFilter() {
        usePerColumnFilter();
        // "freinage" keeps only ID 2.
        grid->setColumnFilterText("FAMILY", "freinage");
        QCOMPARE(shownIds(), QList<int>{2});
        // Hiding FAMILY clears its text, so all five rows come back.
        grid->setColumnVisible("FAMILY", false);
        QCOMPARE(grid->columnFilterText("FAMILY"), QString());
        QCOMPARE(grid->visibleRowCount(), 5);
        // A hidden column takes no filter text.
        grid->setColumnFilterText("FAMILY", "freinage");
        QCOMPARE(grid->visibleRowCount(), 5);
    }

    void escapeClearsTheFilterBox_data() {
        QTest::addColumn<bool>("perColumn");
        QTest::newRow("all columns") << false;
        QTest::newRow("one cell") << true;
    }
    void escapeClearsTheFilterBox() {
        QFETCH(bool, perColumn);
        if (perColumn) {
            usePerColumnFilter();
            // The FAMILY cell holds "hydraulique", which keeps only ID 3, so that per-column
            // filtering can be seen to survive Escape on another cell.
            grid->columnFilterEdit("FAMILY")->setText("hydraulique");
        }
        QLineEdit* box = perColumn ? grid->columnFilterEdit("NAME") : grid->filterEdit();
        box->setFocus();
        typeText(box, "camion");
        // Per-column mode ANDs camion with hydraulique, which leaves no row; the single box leaves
        // only CAMION BENNE.
        QCOMPARE(grid->visibleRowCount(), perColumn ? 0 : 1);
        // Escape clears only the box that has focus.
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(box->text(), QString());
        QCOMPARE(grid->visibleRowCount(), perColumn ? 1 : 5); // the other cell still filters
    }

    void filterBoxesTakeTheFocusLook() {
        usePerColumnFilter();
        // Both kinds of box must carry that colour string in their style sheet.
        for (QLineEdit* box : {grid->filterEdit(), grid->columnFilterEdit("NAME")})
            QVERIFY(box->styleSheet().contains("#FFFFC8"));
    }

    void switchingModeClearsTheOtherFilter() {
        // Text in the single box must be dropped when the mode switches to one cell per column.
        grid->setFilterText("camion");
        usePerColumnFilter();
        QCOMPARE(grid->filterText(), QString());
        grid->setColumnFilterText("NAME", "pelle");
        QCOMPARE(shownIds(), QList<int>{3});
        // Switching back drops the column texts, shows all rows again and shows the single box.
        grid->setFilterMode(Grid::FilterMode::AllColumns);
        QCOMPARE(grid->columnFilterText("NAME"), QString());
        QCOMPARE(grid->visibleRowCount(), 5);
        QVERIFY(grid->filterEdit()->isVisible());
    }

    void footerFollowsTheColumnFilters() {
        grid->setSummaries({{"ID", GridSummary::Count, {}}, {"PRICE", GridSummary::Sum, "0.00"}});
        usePerColumnFilter();
        // "electricite" keeps IDs 1 and 4: count 2, sum 1235.
        grid->setColumnFilterText("FAMILY", "electricite");
        QCOMPARE(grid->summaryText("ID"), QString("2"));
        QCOMPARE(grid->summaryText("PRICE"), QString("1235,00"));
        // Adding "groupe" on NAME leaves ID 4 alone, whose price 0.5 shows as "0,50".
        grid->setColumnFilterText("NAME", "groupe");
        QCOMPARE(grid->summaryText("ID"), QString("1"));
        QCOMPARE(grid->summaryText("PRICE"), QString("0,50"));
    }

    // A change of single rows reaches the grid as that change: no reset, the rows still
    // filtered, the footer right.
    void singleRowChangesFollowTheFilter_data() {
        // The column says whether the search text was built before the change. The expected signal
        // is named by string, and an empty string means the model sends no signal at all.
        QTest::addColumn<bool>("built"); // the search text was built before the change
        QTest::addColumn<Change>("change");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QString>("signal");
        QTest::addColumn<QString>("sum");
        // Each case runs twice: once after the search text is built, and once while it is still
        // being built.
        const QList<QPair<QString, bool>> states{{"built", true}, {"building", false}};
        for (const auto& [state, built] : states) {
            // Prefixing the state keeps the row tags unique across the two passes.
            const auto row = [&state](const char* name) { return (state + ": " + name).toUtf8(); };
            // With FAMILY filtered on "electricite", IDs 1 and 4 are shown, with a sum of 1235.
            // Changing row 0's price keeps it shown: 2000 + 0.5 = 2000,50.
            QTest::newRow(row("shown row changed, still matching"))
                << built << Change([](da::Dataset& d) { d.setValue(0, "PRICE", 2000.0); }) << QList<int>{1, 4}
                << "dataChanged"
                << "2000,50";
            // Row 3 (ID 4) leaves the filter, so one row is removed and the sum falls to 1234,50.
            QTest::newRow(row("shown row stops matching"))
                << built << Change([](da::Dataset& d) { d.setValue(3, "FAMILY", "Divers"); }) << QList<int>{1}
                << "rowsRemoved"
                << "1234,50";
            // Row 1 (ID 2) now matches and is inserted: 1234.5 + 10.25 + 0.5 = 1245,25.
            QTest::newRow(row("other row starts matching"))
                << built << Change([](da::Dataset& d) { d.setValue(1, "FAMILY", "Électricité auto"); })
                << QList<int>{1, 2, 4} << "rowsInserted"
                << "1245,25";
            // NOTE is hidden and the filter is on FAMILY, so row 2 stays filtered out and no
            // signal is sent.
            QTest::newRow(row("change outside the grid's columns"))
                << built << Change([](da::Dataset& d) { d.setValue(2, "NOTE", "électricité"); })
                << QList<int>{1, 4} << ""
                << "1235,00";
            // The appended row has no NOTE value; it matches, so 1235 + 3 = 1238.
            QTest::newRow(row("matching row appended")) << built << Change([](da::Dataset& d) {
                d.appendRow({6, "Phare", "electricite", 3.0});
            }) << QList<int>{1, 4, 6} << "rowsInserted"
                                                        << "1238,00";
            // "Éclairage" does not contain electricite, so the appended row stays out with no
            // signal.
            QTest::newRow(row("other row appended")) << built << Change([](da::Dataset& d) {
                d.appendRow({6, "Phare", "Éclairage", 3.0});
            }) << QList<int>{1, 4} << ""
                                                     << "1235,00";
            QTest::newRow(row("shown row removed"))
                << built << Change([](da::Dataset& d) { d.removeRowAt(0); }) << QList<int>{4} << "rowsRemoved"
                << "0,50";
            // Removing a row that is not shown shifts the dataset indices of later rows, but the
            // grid must send nothing.
            QTest::newRow(row("row before a shown one removed"))
                << built << Change([](da::Dataset& d) { d.removeRowAt(1); }) << QList<int>{1, 4} << ""
                << "1235,00";
        }
    }
    void singleRowChangesFollowTheFilter() {
        QFETCH(bool, built);
        QFETCH(Change, change);
        QFETCH(QList<int>, ids);
        QFETCH(QString, signal);
        QFETCH(QString, sum);
        grid->setSummaries({{"ID", GridSummary::Count, {}}, {"PRICE", GridSummary::Sum, "0.00"}});
        usePerColumnFilter();
        if (built)
            waitForSearchText();
        grid->setColumnFilterText("FAMILY", "electricite");
        // The spies start after the filter is set, so they count only the signals sent for the
        // change.
        QSignalSpy reset(grid->model(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy removed(grid->model(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(grid->model(), &QAbstractItemModel::rowsInserted);
        change(*data);
        QCOMPARE(shownIds(), ids);
        QCOMPARE(reset.size(), 0);
        // Exactly one signal of the expected kind, and none of the other kinds.
        QCOMPARE(changed.size(), signal == "dataChanged" ? 1 : 0);
        QCOMPARE(removed.size(), signal == "rowsRemoved" ? 1 : 0);
        QCOMPARE(inserted.size(), signal == "rowsInserted" ? 1 : 0);
        QCOMPARE(grid->summaryText("ID"), QString::number(ids.size()));
        QCOMPARE(grid->summaryText("PRICE"), sum);
        QCOMPARE(grid->columnFilterText("FAMILY"), QString("electricite"));
        // What was changed is also what later typing finds.
        waitForSearchText();
        grid->setColumnFilterText("FAMILY", "");
        grid->setColumnFilterText("FAMILY", "electricite");
        QCOMPARE(shownIds(), ids);
    }

    void changedCellShowsItsNewText() {
        QSignalSpy changed(grid->model(), &QAbstractItemModel::dataChanged);
        // No filter is set, so grid row 1 is dataset row 1, and NAME is column 1.
        data->setValue(1, "NAME", "Camion grue");
        QCOMPARE(changed.size(), 1);
        const auto index = changed.first().first().value<QModelIndex>();
        QCOMPARE(index.row(), 1);
        QCOMPARE(index.column(), 1);
        QCOMPARE(grid->model()->index(1, 1).data().toString(), QString("Camion grue"));
    }

    void refreshedRowKeepsSelectionFilterAndScroll() {
        da::Dataset many("MANY", {"ID", "NAME", "FAMILY", "PRICE", "NOTE"});
        for (int i = 0; i < 300; ++i)
            many.appendRow({i, QString("Pièce %1").arg(i), i % 2 ? "Freinage" : "Électricité", i * 1.0, ""});
        grid->setDataset(&many);
        usePerColumnFilter();
        grid->setColumnFilterText("FAMILY", "frein");
        QCOMPARE(grid->visibleRowCount(), 150);
        many.setCurrentRow(201);
        grid->view()->verticalScrollBar()->setValue(40);
        // The value is read back, since the scroll bar may clamp the 40 that was set.
        const int scroll = grid->view()->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        // The current row read again, with new values in several fields.
        many.setValue(201, "NAME", "Pièce 201 révisée");
        many.setValue(201, "PRICE", 99.0);
        QCOMPARE(grid->selectedSourceRow(), 201);
        QCOMPARE(many.currentRow(), 201);
        QCOMPARE(grid->columnFilterText("FAMILY"), QString("frein"));
        QCOMPARE(grid->visibleRowCount(), 150);
        QCOMPARE(grid->view()->verticalScrollBar()->value(), scroll);
        // A row removed above keeps the same rows in view and selected.
        many.setCurrentRow(201);
        many.removeRowAt(3);
        many.setCurrentRow(200);
        QCOMPARE(grid->selectedSourceRow(), 200);
        QCOMPARE(grid->model()->index(grid->model()->rowOf(200), 1).data().toString(),
                 QString("Pièce 201 révisée"));
        grid->setDataset(nullptr);
    }

    void currentRowFilteredOutByAChangeStaysCurrent() {
        usePerColumnFilter();
        grid->setColumnFilterText("FAMILY", "electricite");
        data->setCurrentRow(3);
        // Unlike a filter change, a value change that filters out the current row keeps it current
        // in the dataset; the grid just selects nothing.
        data->setValue(3, "FAMILY", "Divers");
        QCOMPARE(data->currentRow(), 3);
        QCOMPARE(grid->selectedSourceRow(), -1);
    }

    // Each kind of value a dataset keeps is searched in the form the cell shows, whether the
    // search text was built by the workers or by the first keystroke itself.
    void everyKindOfValueIsFoundAsShown_data() {
        QTest::addColumn<bool>("waitForBuild");
        QTest::newRow("built after the load") << true;
        QTest::newRow("typed before it was built") << false;
    }
    void everyKindOfValueIsFoundAsShown() {
        QFETCH(bool, waitForBuild);
        const QStringList fields{"ID", "BIG", "PRICE", "QTY", "RATE", "DAY", "NAME", "MIXED", "FLAG"};
        // The rows mix integers, a 64-bit integer, doubles small and large, dates with years
        // outside four digits, nulls, emoji, non-Latin text, booleans, and a MIXED column holding
        // a different type on each row.
        const QList<da::Row> rows{
            {1, qlonglong(9007199254740993LL), 1234567.891, 2.5, 0.125, QDate(2026, 3, 9), "Véhicule léger",
             7, true},
            {2, qlonglong(-42), -0.5, 10.0, 1e-7, QDate(999, 12, 31), "CAMION ÉLECTRIQUE 🚚", "texte", false},
            {3, QVariant(), QVariant(), QVariant(), QVariant(), QDate(12000, 1, 2), QVariant(), 2.75,
             QVariant()},
            {4, qlonglong(0), 0.0, 0.004, -3.0, QDate(1900, 1, 1), "ملحقة", QDate(2026, 1, 1), true}};
        da::Dataset set("KINDS", fields);
        for (const da::Row& row : rows)
            set.appendRow(row);
        // The dataset is detached before the columns change; filter mode is set before the new
        // dataset is attached.
        grid->setDataset(nullptr);
        grid->setColumns({{"ID", "N°", 40},
                          {"BIG", "Grand", 80},
                          {.field = "PRICE", .caption = "Prix", .width = 90, .format = "#,##0.00"},
                          {.field = "QTY", .caption = "Qte", .width = 60, .format = "0.00"},
                          {"RATE", "Taux", 60},
                          {"DAY", "Date", 80},
                          {"NAME", "Nom", 120},
                          {"MIXED", "Divers", 80},
                          {"FLAG", "Oui", 40}});
        usePerColumnFilter();
        grid->setDataset(&set);
        if (waitForBuild)
            waitForSearchText();
        // A second load, the rows in the other order and one fewer, is searched through the
        // memory of the first one's text: nothing of the first may be left in it.
        for (int load = 0; load < 2; ++load) {
            if (load == 1) {
                waitForSearchText();
                set.clearRows();
                // The second load appends rows 3, 2 and 1 of the list, in that order, leaving out
                // the first, so stale text from the first load would show as a wrong match.
                for (qsizetype r = rows.size() - 1; r > 0; --r)
                    set.appendRow(rows[r]);
                if (waitForBuild)
                    waitForSearchText();
            }
            checkEveryCellFindsItsRow(fields);
        }
        grid->setDataset(nullptr);
    }
    // Entering a column's filter cell builds that column's search text at once, before the
    // workers get to it, so that the first key only has to search.
    void enteringAFilterCellPreparesItsColumn() {
        usePerColumnFilter();
        // The window must be active for setFocus to give the cell real focus.
        grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(grid.get()));
        da::Dataset set("PARTS", {"ID", "NAME", "FAMILY", "PRICE", "NOTE"});
        for (int i = 0; i < 500; ++i)
            set.appendRow({i, QString("Pièce %1").arg(i), i % 2 ? "Freinage" : "Électricité", i / 4.0, ""});
        // The workers start only once the event loop runs again.
        grid->setDataset(&set);
        const int name = grid->model()->columnOf("NAME");
        const int family = grid->model()->columnOf("FAMILY");
        // Right after setDataset, no column text is built yet.
        QVERIFY(!grid->model()->columnTextReady(name));
        // Focusing the NAME cell builds that column's text synchronously, but not FAMILY's.
        grid->columnFilterEdit("NAME")->setFocus(Qt::MouseFocusReason);
        QVERIFY(grid->columnFilterEdit("NAME")->hasFocus());
        QVERIFY(grid->model()->columnTextReady(name));
        QVERIFY(!grid->model()->columnTextReady(family));
        grid->setColumnFilterText("NAME", "pièce 49");
        QCOMPARE(grid->visibleRowCount(), 11); // 49 and 490 to 499
        // Waits for the workers to finish before the local dataset is detached and destroyed.
        waitForSearchText();
        grid->setDataset(nullptr);
    }

    // A cell paints its text inside its own bounds only, numbers against the right edge and
    // text against the left, cut short when the column is narrow.
    void cellsPaintInsideTheirBounds_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rightAligned");
        QTest::newRow("text") << 1 << 200 << false;
        QTest::newRow("text cut short") << 1 << 40 << false;
        QTest::newRow("number") << 3 << 120 << true;
        QTest::newRow("number cut short") << 3 << 30 << true;
    }
    void cellsPaintInsideTheirBounds() {
        QFETCH(int, column);
        QFETCH(int, width);
        QFETCH(bool, rightAligned);
        // The image is three cells wide, and the cell is drawn in the middle third, so any paint
        // outside its bounds lands on white to either side.
        QImage image(3 * width, 40, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.initFrom(grid->view());
        option.rect = QRect(width, 5, width, 30);
        option.widget = grid->view();
        option.state |= QStyle::State_Enabled;
        {
            QPainter painter(&image);
            grid->view()->itemDelegate()->paint(&painter, option, grid->model()->index(0, column));
        }
        // Scans for the leftmost and rightmost pixels that are not white; right stays -1 when
        // nothing was painted.
        int left = image.width();
        int right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        QVERIFY2(right >= 0, "nothing painted");
        QVERIFY(left >= option.rect.left());
        QVERIFY(right <= option.rect.right());
        // Numbers must end within 8 pixels of the right edge, and text must start within 8 pixels
        // of the left edge.
        if (rightAligned)
            QVERIFY(right > option.rect.right() - 8);
        else
            QVERIFY(left < option.rect.left() + 8);
    }

    void searchTextIsAnnouncedOncePerLoad() {
        QSignalSpy built(grid->model(), &kit::GridModel::searchTextBuilt);
        // Replacing the rows starts a new build, whose searchTextBuilt signal the spy waits for
        // before the new row is searched.
        data->clearRows();
        data->appendRow({7, "Treuil", "Levage", 1.0, ""});
        QVERIFY(built.wait(10000));
        QVERIFY(grid->model()->searchTextReady());
        grid->setFilterText("treuil");
        QCOMPARE(shownIds(), QList<int>{7});
    }

    // Many random changes and keystrokes against a plain search over the displayed texts.
    void randomChangesMatchAPlainSearch() {
        const QStringList words{"Véhicule", "camion", "PELLE", "électrique", "Œil",
                                "benne",    "frein",  "ça",    "x"};
        // A fixed seed gives the same sequence of changes on every run.
        QRandomGenerator random(20261212);
        // Each value joins two random words, so needles such as "camion" or "oe" may match across
        // a join.
        const auto word = [&] {
            return words[random.bounded(int(words.size()))] + words[random.bounded(int(words.size()))];
        };
        da::Dataset set("SET", {"ID", "NAME", "FAMILY", "PRICE", "NOTE"});
        for (int i = 0; i < 600; ++i)
            set.appendRow({i, word(), word(), random.bounded(1000) / 4.0, ""});
        grid->setDataset(&set);
        usePerColumnFilter();
        const QStringList needles{"", "e", "ca", "cam", "camion", "ele", "electr", "œ", "oe", "benne", "x"};
        for (int step = 0; step < 400; ++step) {
            // Branches 0 to 2 edit, append or remove a row, and removal always leaves at least one
            // row. Branch 3 waits for the build only on every fiftieth step. Branches 4 and 5 both
            // set a filter, so filter changes come twice as often.
            switch (random.bounded(6)) {
            case 0:
                set.setValue(random.bounded(set.count()), random.bounded(2) ? "NAME" : "FAMILY", word());
                break;
            case 1:
                set.appendRow({1000 + step, word(), word(), 1.0, ""});
                break;
            case 2:
                if (set.count() > 1)
                    set.removeRowAt(random.bounded(set.count()));
                break;
            case 3:
                if (step % 50 == 0)
                    waitForSearchText();
                break;
            default:
                grid->setColumnFilterText(random.bounded(2) ? "NAME" : "FAMILY",
                                          needles[random.bounded(int(needles.size()))]);
            }
            // The expected rows come from a plain folded substring test on NAME and FAMILY, the
            // only columns filtered here; an empty needle matches every row.
            QList<int> expected;
            const QString name = kit::foldForSearch(grid->columnFilterText("NAME").trimmed());
            const QString family = kit::foldForSearch(grid->columnFilterText("FAMILY").trimmed());
            for (int r = 0; r < set.count(); ++r)
                if (kit::foldForSearch(set.value(r, "NAME").toString()).contains(name) &&
                    kit::foldForSearch(set.value(r, "FAMILY").toString()).contains(family))
                    expected << r;
            // Dataset rows must come back in dataset order.
            QCOMPARE(grid->model()->sourceRows(), QVector<int>(expected.cbegin(), expected.cend()));
        }
        grid->setDataset(nullptr);
    }
};

// QTEST_MAIN builds the test's main function, which runs each private slot between init and
// cleanup.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
