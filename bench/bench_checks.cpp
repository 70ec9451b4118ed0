// Times the checks on a copy of the large working folder (50,000 orders, 200,000 lines),
// upgraded to this program's version and given 20,000 meter readings:
//   - every rule over the whole folder, as the checks window runs them (target <= 5 s);
//   - every rule over one year and one subdivision;
//   - each rule alone over the whole folder, to see which costs what;
//   - the checks of one order before its save, on orders spread over the folder (target <= 50 ms).
// Times are elapsed and processor (the embedded engine's included); the verdict is on processor
// time, which the other work of a shared machine does not lengthen: the median for a run, the
// slowest for the checks of one order.
//
// Usage: bench_checks LARGE_FOLDER.TRV [runs]   (the folder is copied, never changed)
#include "BenchTiming.h"
#include "checks/CheckRun.h"
#include "checks/OrderCheck.h"
#include "checks/Rules.h"
#include "core/SchemaUpgrade.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

namespace {

using bench::maximum;
using bench::median;
using bench::msSince;
using bench::verdict;

double processorMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// 40 readings a vehicle over ten years, one vehicle in 25 with a reading typed low and one in 30
// with a jump, so that the meter rule has something to find.
const char* readingsBlock = R"(
EXECUTE BLOCK AS
    DECLARE VEH INTEGER;
    DECLARE N INTEGER;
    DECLARE METER DOUBLE PRECISION;
BEGIN
    FOR SELECT FIRST 500 ID_VEHICULE FROM VEHICULE ORDER BY ID_VEHICULE INTO :VEH DO BEGIN
        METER = 20000 + MOD(VEH * 7919, 50000);
        N = 0;
        WHILE (N < 40) DO BEGIN
            METER = METER + 40 * 91 + MOD(VEH * 37, 121) * 91;
            INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, REMPLACEMENT)
            VALUES (:VEH, DATEADD((:N - 40) * 91 DAY TO CURRENT_DATE),
                    IIF(MOD(:VEH, 25) = 0 AND :N = 20, :METER - 5000,
                        IIF(MOD(:VEH, 30) = 0 AND :N = 30, :METER + 900000, :METER)), 'km', 'False');
            N = N + 1;
        END
    END
END)";

void report(const char* what, const QVector<double>& times, const QVector<double>& processor, double target,
            bool onMaximum = false) {
    const double judged = onMaximum ? maximum(processor) : median(processor);
    std::printf(
        "  %-48s %8.1f ms elapsed (max %8.1f), %8.1f ms processor (max %8.1f)   target <= %.0f ms  %s\n",
        what, median(times), maximum(times), median(processor), maximum(processor), target,
        verdict(judged <= target));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_checks LARGE_FOLDER.TRV [runs]\n");
        return 2;
    }
    const int runs = args.size() > 2 ? args[2].toInt() : 5;
    QTemporaryDir work;
    const QString path = QDir(work.path()).filePath(QStringLiteral("CONTROLES.TRV"));
    if (!QFile::copy(args[1], path)) {
        std::fprintf(stderr, "bench_checks: cannot copy %s\n", qPrintable(args[1]));
        return 1;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    try {
        const SchemaUpgrade::Outcome upgraded = SchemaUpgrade(path, QStringLiteral("masterkey")).run();
        if (upgraded.result != SchemaUpgrade::Result::Upgraded &&
            upgraded.result != SchemaUpgrade::Result::UpToDate) {
            std::fprintf(stderr, "bench_checks: upgrade failed: %s\n", qPrintable(upgraded.detail));
            return 1;
        }
        da::Connection connection;
        connection.open(path);
        if (connection.scalar(QStringLiteral("select count(*) from RELEVE_COMPTEUR")).toInt() == 0)
            connection.execute(QString::fromLatin1(readingsBlock));
        std::printf("Checks on %s: %d orders, %d lines, %d readings\n", qPrintable(args[1]),
                    connection.scalar(QStringLiteral("select count(*) from REPARATION")).toInt(),
                    connection.scalar(QStringLiteral("select count(*) from REPARATION_PIECES")).toInt(),
                    connection.scalar(QStringLiteral("select count(*) from RELEVE_COMPTEUR")).toInt());
        const checks::CheckSettings settings = checks::CheckSettings::read(connection);
        const checks::CheckRun run(connection, settings);

        const auto timeRun = [&](const char* name, const checks::CheckScope& scope, double target) {
            QVector<double> times;
            QVector<double> processor;
            int found = 0;
            for (int round = 0; round < runs; ++round) {
                QElapsedTimer clock;
                clock.start();
                const double cpu = processorMs();
                found = int(run.run(scope)->size());
                processor << processorMs() - cpu;
                times << msSince(clock);
            }
            report(name, times, processor, target);
            std::printf("    %d findings\n", found);
        };
        timeRun("every rule, whole folder", {}, 5000);
        checks::CheckScope year;
        year.from = QDate::currentDate().addYears(-1);
        year.to = QDate::currentDate();
        year.subdivision = 1;
        timeRun("every rule, last year, one subdivision", year, 5000);

        for (const checks::Rule& rule : checks::rules()) {
            QVector<double> times;
            QVector<double> processor;
            int found = 0;
            for (int round = 0; round < runs; ++round) {
                QElapsedTimer clock;
                clock.start();
                const double cpu = processorMs();
                found = int(run.runRule(rule.code, {}).size());
                processor << processorMs() - cpu;
                times << msSince(clock);
            }
            const QByteArray name = QStringLiteral("rule %1 alone").arg(rule.code).toUtf8();
            report(name.constData(), times, processor, 5000);
            std::printf("    %d findings (%s)\n", found, qPrintable(rule.title));
        }

        // One order before its save: the header as the window gives it, here read from the row.
        const checks::OrderCheck orderCheck(connection, settings);
        QVector<double> times;
        QVector<double> processor;
        const da::ResultSet sample = connection.select(QStringLiteral(
            "select * from REPARATION where mod(ID_REPARATION, 1000) = 7 order by ID_REPARATION"));
        int found = 0;
        for (const da::Row& row : sample.rows) {
            QVariantHash header;
            for (int field = 0; field < sample.fields.size(); ++field)
                header.insert(sample.fields.at(field), row.at(field));
            QElapsedTimer clock;
            clock.start();
            const double cpu = processorMs();
            found += int(orderCheck.check(header).size());
            processor << processorMs() - cpu;
            times << msSince(clock);
        }
        report("one order before its save (slowest)", times, processor, 50, true);
        std::printf("    %d orders checked, %d findings\n", int(times.size()), found);
    } catch (const da::DbError& error) {
        std::fprintf(stderr, "bench_checks: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
