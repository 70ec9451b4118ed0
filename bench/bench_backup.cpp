// Times the backups on a large working folder, as the server workstation makes them:
// - the engine's own backup alone (the services API writing the backup file), against a backup
//   of the program with its verification (backup, restore into a scratch file, the engine's
//   validation, every table read through, the copy into the site's backup folder), in pairs
//   one after the other; target: backup + verification <= 3 x the engine's backup;
// - the main window's longest frozen period while the program's backup runs, the window's
//   event loop ticking every 10 ms and the user's own connection reading the next page of orders
//   every 100 ms meanwhile; target <= 200 ms.
// Elapsed and processor time are both given; the engine runs in this process, so the processor
// time counts its threads too. The verdict is on the elapsed time: the program's check runs
// beside the engine's backup, on the machine's second core, which processor time cannot show.
//
// Usage: bench_backup FOLDER.TRV [pairs]

#include "BenchTiming.h"
#include "backups/BackupDesk.h"
#include "backups/BackupJournal.h"
#include "core/Base_agence.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseService.h"
#include "dataaccess/DbError.h"
#include "shell/NC.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

using bench::median;
using bench::msSince;
using bench::verdict;
using Phase = backups::BackupProgress::Phase;

double processorMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Timing {
    double elapsed = 0;
    double processor = 0;
};

const char* phaseName(Phase phase) {
    switch (phase) {
    case Phase::Preparing:
        return "preparing";
    case Phase::Backup:
        return "engine backup";
    case Phase::Hash:
        return "checksum";
    case Phase::Restore:
        return "restore";
    case Phase::Validation:
        return "validation";
    case Phase::ReadThrough:
        return "read-through";
    case Phase::Places:
        return "copy into place";
    case Phase::Finished:
        return "finished";
    }
    return "";
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (app.arguments().size() < 2) {
        std::fprintf(stderr, "usage: bench_backup FOLDER.TRV [pairs]\n");
        return 2;
    }
    const int pairs = app.arguments().size() > 2 ? app.arguments().at(2).toInt() : 3;
    QTemporaryDir site;
    const QString label = QStringLiteral("GRAND.TRV");
    QDir(site.path()).mkpath(QStringLiteral("data"));
    const QString folder = QDir(site.path()).filePath(QStringLiteral("data/") + label);
    if (!QFile::copy(app.arguments().at(1), folder)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(app.arguments().at(1)));
        return 1;
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner);
    QDir::setCurrent(site.path());
    try {
        MainWindowOptions options;
        options.showSplash = false;
        options.armLoginTimer = false;
        TMenu_principale window(options);
        window.resize(1280, 800);
        window.show();
        if (!window.dataModule()->openWorkingFolder(label))
            return 1;
        window.setPanelText(TMenu_principale::FolderPanel, label);
        backups::BackupDesk& desk = *window.backupDesk();
        desk.setSiteRoot(site.path());
        da::Connection& user = window.dataModule()->connection();
        std::printf("Backups of %s (%.1f MB), %d pairs\n", qPrintable(app.arguments().at(1)),
                    QFileInfo(folder).size() / 1048576.0, pairs);

        // One backup of the program, waited for while the window's event loop turns; the window's
        // longest frozen period meanwhile, and the time of each step.
        QMap<Phase, QVector<double>> phases;
        const auto programBackup = [&](bool userWorks, double* longest) -> Timing {
            QElapsedTimer tick;
            QTimer ticker;
            ticker.setInterval(10);
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                *longest = std::max(*longest, msSince(tick));
                tick.start();
            });
            // The user's own work meanwhile: the next page of orders, every 100 ms.
            QTimer reader;
            reader.setInterval(100);
            int page = 0;
            QObject::connect(&reader, &QTimer::timeout, [&] {
                user.select(QStringLiteral("select first 50 * from REPARATION where ID_REPARATION > :K "
                                           "order by ID_REPARATION"),
                            {{QStringLiteral("K"), (page++ * 50) % 50000}});
            });
            QElapsedTimer phaseClock;
            Phase current = Phase::Preparing;
            QMap<Phase, double> spent;
            const auto watching = QObject::connect(
                &desk.runner(), &backups::BackupRunner::progressed, &desk.runner(),
                [&](const backups::BackupProgress& progress) {
                    if (progress.phase == current)
                        return;
                    spent[current] += msSince(phaseClock);
                    current = progress.phase;
                    phaseClock.start();
                },
                Qt::DirectConnection);
            QSignalSpy finished(&desk, &backups::BackupDesk::finished);
            QElapsedTimer clock;
            const double processor = processorMs();
            clock.start();
            phaseClock.start();
            tick.start();
            ticker.start();
            if (userWorks)
                reader.start();
            if (!desk.backUp(backups::BackupRequest::manualOccasion()) || !finished.wait(30 * 60 * 1000))
                throw da::DbError(QStringLiteral("the backup did not run"));
            const Timing timing{msSince(clock), processorMs() - processor};
            QObject::disconnect(watching);
            const auto result = finished.first().first().value<backups::BackupResult>();
            if (!result.isVerified())
                throw da::DbError(QStringLiteral("backup failed: ") + result.message);
            if (!userWorks)
                for (auto it = spent.cbegin(); it != spent.cend(); ++it)
                    phases[it.key()] << it.value();
            QDir(backups::BackupJournal::folderFor(site.path(), label)).removeRecursively();
            return timing;
        };

        QVector<double> alone, alonePc, checked, checkedPc, ratios, ratiosPc;
        qint64 backupBytes = 0;
        for (int pair = 0; pair < pairs; ++pair) {
            // The engine's backup alone, then the program's backup with its verification.
            const QString file = QDir(site.path()).filePath(QStringLiteral("seul.fbk"));
            QElapsedTimer clock;
            const double processor = processorMs();
            clock.start();
            da::DatabaseService::backup(folder, file);
            const Timing engine{msSince(clock), processorMs() - processor};
            backupBytes = QFileInfo(file).size();
            QFile::remove(file);
            double longest = 0;
            const Timing program = programBackup(false, &longest);
            alone << engine.elapsed;
            alonePc << engine.processor;
            checked << program.elapsed;
            checkedPc << program.processor;
            ratios << program.elapsed / engine.elapsed;
            ratiosPc << program.processor / engine.processor;
            std::printf("  pair %d: engine backup %.0f ms (processor %.0f), backup + verification %.0f ms "
                        "(processor %.0f)\n",
                        pair + 1, engine.elapsed, engine.processor, program.elapsed, program.processor);
        }
        std::printf("  backup file: %.1f MB\n", backupBytes / 1048576.0);
        std::printf("  engine's backup alone                       %8.0f ms  (processor %.0f ms)\n",
                    median(alone), median(alonePc));
        std::printf("  backup + verification                       %8.0f ms  (processor %.0f ms)\n",
                    median(checked), median(checkedPc));
        for (auto it = phases.cbegin(); it != phases.cend(); ++it)
            std::printf("    %-20s %8.0f ms\n", phaseName(it.key()), median(it.value()));
        std::printf("  ratio (median of pairs)   elapsed %.2f   processor %.2f   target <= 3   %s\n",
                    median(ratios), median(ratiosPc), verdict(median(ratios) <= 3.0));

        // The window while a backup runs and the user goes through the orders.
        double idle = 0;
        {
            QElapsedTimer tick;
            QTimer ticker;
            ticker.setInterval(10);
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                idle = std::max(idle, msSince(tick));
                tick.start();
            });
            tick.start();
            ticker.start();
            QTest::qWait(3000);
        }
        double longest = 0;
        programBackup(true, &longest);
        std::printf("  longest frozen period of the window, a backup running and the user paging through the "
                    "orders: %.0f ms (the same window idle: %.0f ms)   target <= 200 ms  %s\n",
                    longest, idle, verdict(longest <= 200));
        window.dataModule()->connection().close();
    } catch (const da::DbError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    QDir::setCurrent(QDir::tempPath());
    return 0;
}
