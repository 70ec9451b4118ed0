// Times the repair order register (TF_Liste_Bon_Suivi) on a large working folder, as its user
// meets it:
// - "Tous les Fiches" until the window is painted, against the bare fetch of the same SQL
//   (forward-only query, values copied out as the driver gives them);
// - a move of the cursor to another order until its lines are painted;
// - the re-read of the current order after a save, and of the current line, until painted.
// Every figure is printed beside its target.
//
// Usage: bench_register FOLDER.TRV

#include "BenchTiming.h"
#include "dataaccess/Connection.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "kit/Grid.h"
#include "orders/U_Liste_Bon_Suivi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace {

using bench::maximum;
using bench::median;
using bench::msSince;
using bench::paintNow;
using bench::verdict;

int bareFetch(const da::Connection& connection, const QString& sql) {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(sql))
        throw da::DbError(query.lastError().databaseText(), sql);
    const int columns = query.record().count();
    QVector<QVector<QVariant>> rows;
    while (query.next()) {
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = query.value(i);
        rows.append(std::move(row));
    }
    if (query.lastError().isValid())
        throw da::DbError(query.lastError().databaseText(), sql);
    return int(rows.size());
}

void report(const char* what, const QVector<double>& times, double target) {
    std::printf("  %-46s %8.1f ms  (median of %d; max %.1f)   target <= %.0f ms  %s\n", what, median(times),
                int(times.size()), maximum(times), target, verdict(maximum(times) <= target));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: bench_register FOLDER.TRV\n");
        return 2;
    }
    try {
        da::Connection connection;
        connection.open(app.arguments().at(1));
        TF_Liste_Bon_Suivi window(connection);
        window.resize(1360, 800);
        window.show();
        paintNow(&window);
        da::Dataset* orders = window.orders();
        da::Dataset* lines = window.lines();
        std::printf("Repair order register (TF_Liste_Bon_Suivi) on %s\n", qPrintable(app.arguments().at(1)));

        // "Tous les Fiches": once before timing for the engine's page cache.
        window.listAll();
        const QString sql = orders->sql();
        bareFetch(connection, sql);
        QVector<double> bare;
        QVector<double> listed;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer timer;
            timer.start();
            const int rows = bareFetch(connection, sql);
            bare << msSince(timer);
            timer.restart();
            window.listAll();
            paintNow(&window);
            listed << msSince(timer);
            if (orders->count() != rows)
                throw da::DbError(QStringLiteral("the register lists %1 orders, the bare fetch %2")
                                      .arg(orders->count())
                                      .arg(rows),
                                  sql);
        }
        const double ratio = median(listed) / median(bare);
        std::printf("  %-46s %8.1f ms  (median of 3, %d orders, %d columns, lines of the first order "
                    "included)\n",
                    "\"Tous les Fiches\" until painted", median(listed), orders->count(),
                    int(orders->fieldNames().size()));
        std::printf("  %-46s %8.1f ms  (median of 3)\n", "bare fetch of its SQL", median(bare));
        std::printf("  %-46s %8.3f       target <= 1.05  %s\n", "ratio", ratio, verdict(ratio <= 1.05));

        // Moving the cursor: the arrow key in the order grid, and jumps across the list.
        kit::Grid* grid = window.findChild<kit::Grid*>(QStringLiteral("cxGrid1"));
        QTableView* view = grid->view();
        view->setFocus();
        QVector<double> moves;
        int lineRows = 0;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(view, Qt::Key_Down);
            paintNow(&window);
            moves << msSince(timer);
            lineRows += lines->count();
        }
        for (int i = 1; i <= 20; ++i) {
            const int row = int(qint64(orders->count()) * i / 21);
            QElapsedTimer timer;
            timer.start();
            orders->setCurrentRow(row);
            paintNow(&window);
            moves << msSince(timer);
            lineRows += lines->count();
        }
        report("cursor to another order, its lines painted", moves, 50);
        QVector<double> reads;
        for (int i = 0; i < 20; ++i) {
            QElapsedTimer timer;
            timer.start();
            // The outside-work lines follow the lines they are taken from.
            lines->refresh();
            reads << msSince(timer);
        }
        std::printf(
            "    of which reading the order's lines and its outside-work lines %.1f ms (median of %d)\n",
            median(reads), int(reads.size()));
        std::printf("    %.1f lines per order shown on average\n", double(lineRows) / moves.size());

        // One order saved elsewhere, then read again alone; one line likewise.
        QVector<double> orderRefresh;
        QVector<double> lineRefresh;
        bool seen = true;
        for (int i = 0; i < 10; ++i) {
            const QVariant order = orders->field(QStringLiteral("ID_REPARATION"));
            const QString remark = QStringLiteral("Revue n° %1").arg(i);
            connection.execute(QStringLiteral("update REPARATION set OBSERVATION_REPARATION = :o where "
                                              "ID_REPARATION = :id"),
                               {{QStringLiteral("o"), remark}, {QStringLiteral("id"), order}});
            QElapsedTimer timer;
            timer.start();
            window.refreshCurrentOrder();
            paintNow(&window);
            orderRefresh << msSince(timer);
            seen = seen && orders->text(QStringLiteral("OBSERVATION_REPARATION")) == remark;

            if (lines->currentRow() < 0)
                continue;
            connection.execute(
                QStringLiteral("update REPARATION_PIECES set OBSERVATION_PIECES = :o where ID_RP = :id"),
                {{QStringLiteral("o"), remark},
                 {QStringLiteral("id"), lines->field(QStringLiteral("ID_RP"))}});
            timer.restart();
            window.refreshCurrentLine();
            paintNow(&window);
            lineRefresh << msSince(timer);
            seen = seen && lines->text(QStringLiteral("OBSERVATION_PIECES")) == remark;
        }
        report("one order read again after a save", orderRefresh, 50);
        report("one line read again after a save", lineRefresh, 50);
        std::printf("    saved values shown: %s\n", seen ? "yes" : "NO");
    } catch (const da::DbError& error) {
        std::fprintf(stderr, "bench_register: %s\n%s\n", qPrintable(error.message()),
                     qPrintable(error.statement().left(500)));
        return 1;
    }
    return 0;
}
