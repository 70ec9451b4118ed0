// Times the upgrade of a large working folder made by the program before folders had a version,
// as an opening does it: the engine-made backup, then the missing steps in one transaction.
// Prints the backup's time and size and the steps' time, and checks that the folder ends at the
// program's version with all its rows.
// Usage: bench_upgrade FOLDER.TRV (a version-0 folder; it is copied, never changed)
#include "core/SchemaUpgrade.h"
#include "core/SchemaVersion.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

qlonglong rows(const QString& path) {
    da::Connection connection;
    connection.open(path);
    return connection.scalar(QStringLiteral("select count(*) from REPARATION")).toLongLong() +
           connection.scalar(QStringLiteral("select count(*) from REPARATION_PIECES")).toLongLong();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_upgrade FOLDER.TRV\n");
        return 2;
    }
    QTemporaryDir site;
    QDir(site.path()).mkpath(QStringLiteral("data"));
    const QString folder = QDir(site.path()).filePath(QStringLiteral("data/GRAND.TRV"));
    if (!QFile::copy(QString::fromLocal8Bit(argv[1]), folder)) {
        std::fprintf(stderr, "bench_upgrade: cannot copy %s\n", argv[1]);
        return 1;
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner);
    try {
        const qlonglong before = rows(folder);
        QElapsedTimer clock;
        qint64 backupStart = 0;
        qint64 stepsStart = 0;
        SchemaUpgrade upgrade(folder, QStringLiteral("masterkey"));
        SchemaUpgrade::Listener listener;
        listener.backingUp = [&] { backupStart = clock.elapsed(); };
        listener.applying = [&](int done, int) {
            if (done == 0)
                stepsStart = clock.elapsed();
        };
        upgrade.setListener(listener);
        clock.start();
        const SchemaUpgrade::Outcome outcome = upgrade.run();
        const qint64 total = clock.elapsed();
        if (outcome.result != SchemaUpgrade::Result::Upgraded) {
            std::fprintf(stderr, "bench_upgrade: not upgraded: %s\n", qPrintable(outcome.detail));
            return 1;
        }
        const qlonglong after = rows(folder);
        da::Connection connection;
        connection.open(folder);
        const int version = SchemaVersion::read(connection);
        std::printf("folder              %8.1f MB, %lld orders and lines\n",
                    QFileInfo(folder).size() / 1048576.0, before);
        std::printf("backup              %8lld ms  (%.1f MB)\n", stepsStart - backupStart,
                    QFileInfo(outcome.backupFile).size() / 1048576.0);
        std::printf("steps and commit    %8lld ms  (version %d to %d)\n", total - stepsStart, outcome.found,
                    outcome.version);
        std::printf("whole upgrade       %8lld ms\n", total);
        if (after != before || version != outcome.version) {
            std::fprintf(stderr, "bench_upgrade: rows or version wrong after the upgrade\n");
            return 1;
        }
    } catch (const da::DbError& error) {
        std::fprintf(stderr, "bench_upgrade: %s\n", qPrintable(error.message()));
        return 1;
    }
    return 0;
}
