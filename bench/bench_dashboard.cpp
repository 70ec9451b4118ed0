// Times the cost dashboard (TF_Tableau_Bord) on a large working folder, upgraded first when it is
// older than the program (give it a copy):
// - the first refresh of the monthly totals after the upgrade (every month made from the lines),
//   and a refresh after one saved line (its month made again);
// - the figures alone (every chart's query, one after the other, on one connection) for this
//   year, the last twelve months and the whole ten years, each with the year before, the totals
//   fresh; the ten years again from the lines alone, as when the totals cannot be refreshed;
// - the window itself: a change of filter until the new figures are painted, computed on its
//   worker thread while the window's own thread stays free.
// Every figure is printed beside its target (300 ms for the whole dashboard).
//
// Usage: bench_dashboard FOLDER.TRV [runs]

#include "BenchTiming.h"
#include "core/SchemaUpgrade.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"
#include "reports/CostFigures.h"
#include "reports/MonthlyCostTotals.h"
#include "reports/U_Tableau_Bord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <cstdio>
#include <ctime>

namespace {

using bench::maximum;
using bench::median;
using bench::msSince;
using bench::verdict;

constexpr double kTarget = 300;

// The processor time of the whole program, the embedded engine's included, in milliseconds: on a
// machine shared with other work the clock also counts the time spent waiting for a core.
double processorMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The verdict is on processor time, as the listing benches give it.
void report(const char* what, const QVector<double>& times, const QVector<double>& processor, double target) {
    std::printf("  %-46s %7.1f ms elapsed, %7.1f ms processor (median of %d)   target <= %.0f ms  %s\n", what,
                median(times), median(processor), int(times.size()), target,
                verdict(median(processor) <= target));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_dashboard FOLDER.TRV [runs]\n");
        return 2;
    }
    const int runs = args.size() > 2 ? args[2].toInt() : 7;
    try {
        const SchemaUpgrade::Outcome upgraded = SchemaUpgrade(args[1], QStringLiteral("masterkey")).run();
        if (upgraded.result != SchemaUpgrade::Result::Upgraded &&
            upgraded.result != SchemaUpgrade::Result::UpToDate) {
            std::fprintf(stderr, "bench_dashboard: upgrade failed: %s\n", qPrintable(upgraded.detail));
            return 1;
        }
        da::Connection connection;
        connection.open(args[1]);
        std::printf("Cost dashboard on %s (version %d -> %d)\n", qPrintable(args[1]), upgraded.found,
                    upgraded.version);
        {
            QElapsedTimer clock;
            clock.start();
            const double cpu = processorMs();
            const bool refreshed = reports::monthlyTotals::refresh(connection);
            std::printf("  %-46s %7.1f ms elapsed, %7.1f ms processor%s\n", "first refresh of the totals",
                        msSince(clock), processorMs() - cpu, refreshed ? "" : "  FAILED");
        }
        {
            QVector<double> times;
            QVector<double> processor;
            for (int run = 0; run < runs; ++run) {
                // One cent more, then less again: the month of the last line is marked.
                connection.execute(
                    QStringLiteral("update REPARATION_PIECES set MONTANT_TTC_PIECES = "
                                   "MONTANT_TTC_PIECES + :CENT where ID_RP = (select max(ID_RP) "
                                   "from REPARATION_PIECES)"),
                    {{QStringLiteral("CENT"), run % 2 ? -0.01 : 0.01}});
                QElapsedTimer clock;
                clock.start();
                const double cpu = processorMs();
                reports::monthlyTotals::refresh(connection);
                processor << processorMs() - cpu;
                times << msSince(clock);
            }
            std::printf("  %-46s %7.1f ms elapsed, %7.1f ms processor (median of %d)\n",
                        "refresh after one line saved", median(times), median(processor), int(times.size()));
        }
        const QDate today = QDate::currentDate();
        struct Case {
            const char* name;
            reports::CostRequest request;
            reports::FigureSource source = reports::FigureSource::MonthlyTotals;
        };
        const auto [yearFrom, yearTo] =
            TF_Tableau_Bord::periodRange(TF_Tableau_Bord::Period::ThisYear, today);
        const auto [monthsFrom, monthsTo] =
            TF_Tableau_Bord::periodRange(TF_Tableau_Bord::Period::LastTwelveMonths, today);
        const QList<Case> cases{
            {"figures, this year (default)", {yearFrom, yearTo, {}, reports::AmountBasis::WithVat}},
            {"figures, last 12 months", {monthsFrom, monthsTo, {}, reports::AmountBasis::WithVat}},
            {"figures, last 12 months, one subdivision",
             {monthsFrom, monthsTo, 3, reports::AmountBasis::WithVat}},
            {"figures, all ten years", {today.addYears(-11), today, {}, reports::AmountBasis::WithVat}},
            {"figures, all ten years, from the lines alone",
             {today.addYears(-11), today, {}, reports::AmountBasis::WithVat},
             reports::FigureSource::Lines},
        };
        const reports::FolderMeterUsage meters; // the program's own readings query
        for (const Case& test : cases) {
            QVector<double> times;
            QVector<double> processor;
            reports::CostFigures figures;
            for (int run = 0; run < runs; ++run) {
                QElapsedTimer clock;
                clock.start();
                const double cpu = processorMs();
                figures = reports::computeCostFigures(connection, test.request, meters, test.source);
                processor << processorMs() - cpu;
                times << msSince(clock);
            }
            report(test.name, times, processor, kTarget);
            std::printf("    %d orders, %lld cents, %d months, %d vehicles\n", figures.orders,
                        static_cast<long long>(figures.total), int(figures.months.size()),
                        int(figures.vehicles.size()));
        }

        // The window: a change of subdivision until the new figures are painted.
        TF_Tableau_Bord window(connection);
        window.resize(1360, 1400);
        window.show();
        QSignalSpy shown(&window, &TF_Tableau_Bord::figuresShown);
        shown.wait(60000);
        QVector<double> times;
        QVector<double> processor;
        for (int run = 0; run < runs; ++run) {
            shown.clear();
            QElapsedTimer clock;
            clock.start();
            const double cpu = processorMs();
            window.setSubdivision(run % 2 ? QVariant() : QVariant(1 + run % 5));
            while (shown.isEmpty())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            window.repaint();
            processor << processorMs() - cpu;
            times << msSince(clock);
        }
        report("window: filter changed until painted", times, processor, kTarget);
    } catch (const da::DbError& error) {
        std::fprintf(stderr, "bench_dashboard: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
