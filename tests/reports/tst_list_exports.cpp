// Every list of every window, exported to a workbook as its context menu does: the heads are the
// captions the user sees, in the order seen, and each amount is the one the cell shows.
#include "DocumentFolder.h"
#include "ListingFixture.h"
#include "core/Snapshot.h"
#include "kit/Grid.h"
#include "kit/GridExport.h"
#include "kit/Money.h"
#include "orders/OrderSnapshots.h"
#include "reference/ReferenceSnapshots.h"
#include "reports/ReportSnapshots.h"
#include "sheets/SheetReader.h"

#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <cmath>

class TestListExports : public QObject {
    Q_OBJECT

    std::unique_ptr<ListingFixture> f;
    // initTestCase fills this registry. QtTest runs initTestCase before any _data function, so the
    // rows built from the registry see every entry.
    SnapshotRegistry registry;

private slots:
    void initTestCase() {
        f = std::make_unique<ListingFixture>();
        document_folder::fill(*f->check);
        registerReferenceSnapshots(registry);
        registerCompanySnapshots(registry);
        registerReportSnapshots(registry);
        registerOrderSnapshots(registry);
    }
    // Resetting here drops the fixture after the last test function has run.
    void cleanupTestCase() { f.reset(); }

    // Each registry entry gets one row, named after its class and carrying its index.
    void headsAreTheCaptionsShown_data() {
        QTest::addColumn<int>("entry");
        for (int i = 0; i < registry.entries().size(); ++i)
            QTest::newRow(qPrintable(registry.entries()[i].className)) << i;
    }
    void headsAreTheCaptionsShown() {
        QFETCH(int, entry);
        // The unique_ptr owns the created window and deletes it when each row ends.
        std::unique_ptr<QWidget> window(registry.entries()[entry].create(*f->dm));
        QVERIFY(window);
        window->show();
        const QList<kit::Grid*> grids = window->findChildren<kit::Grid*>();
        if (grids.isEmpty())
            QSKIP("no list in this window");
        QTemporaryDir dir;
        QStringList problems;
        for (kit::Grid* grid : grids) {
            QStringList captions;
            QVector<int> decimals;
            const QHeaderView* header = grid->view()->horizontalHeader();
            // The header is walked in visual order and mapped back to logical columns, so moved
            // columns are compared in their on-screen place. Hidden columns are skipped, and an
            // empty caption falls back to the field name.
            for (int visual = 0; visual < header->count(); ++visual) {
                const int column = header->logicalIndex(visual);
                if (grid->view()->isColumnHidden(column))
                    continue;
                const kit::GridColumn& shown = grid->columns().at(column);
                captions << (shown.caption.isEmpty() ? shown.field : shown.caption);
                // A negative decimal count marks a column without a fixed count; the value check
                // below skips those columns.
                decimals << kit::formatDecimals(shown.format);
            }
            const QString path = dir.filePath(grid->objectName() + ".xlsx");
            const kit::GridExportResult result = kit::exportGrid(*grid, path, "Liste");
            // A failed export is recorded and the loop moves on, so one grid's failure does not
            // hide another grid's problems.
            if (result.status != kit::GridExportResult::Status::Written) {
                problems << grid->objectName() + ": " + result.error;
                continue;
            }
            const sheets::ReadResult read = sheets::read(path);
            QStringList heads;
            for (const QVariant& cell : read.table.rows.value(0))
                heads << cell.toString();
            if (heads != captions)
                problems << QStringLiteral("%1: heads « %2 », shown « %3 »")
                                .arg(grid->objectName(), heads.join(" | "), captions.join(" | "));
            // The workbook must hold one head row plus one row per visible row.
            if (read.table.rowCount() != grid->visibleRowCount() + 1)
                problems << QStringLiteral("%1: %2 rows written for %3 shown")
                                .arg(grid->objectName())
                                .arg(read.table.rowCount() - 1)
                                .arg(grid->visibleRowCount());
            for (int row = 1; row < read.table.rowCount(); ++row)
                for (int c = 0; c < decimals.size(); ++c) {
                    const QVariant cell = read.table.cell(row, c);
                    if (decimals[c] < 0 || !sheets::isNumber(cell))
                        continue;
                    // The value is scaled by ten to the column's decimals and must be whole within
                    // 1e-6. With 2 decimals, 5800.21 gives 580021 and passes, while 5800.205 gives
                    // 580020.5 and fails. The report prints 17 significant digits to show the
                    // double as stored.
                    const double units = cell.toDouble() * std::pow(10.0, decimals[c]);
                    if (std::abs(units - std::round(units)) > 1e-6)
                        problems << QStringLiteral("%1: « %2 » holds %3")
                                        .arg(grid->objectName(), captions[c])
                                        .arg(cell.toDouble(), 0, 'g', 17);
                }
        }
        // Problems from every grid are gathered first, so one failure lists all of them.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }
};

QTEST_MAIN(TestListExports)
#include "tst_list_exports.moc"
