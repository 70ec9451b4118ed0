// Times the part search as the user types in the picking window, on a catalogue of many parts:
// the time each keystroke takes on the typing path, and the time from the last keystroke to
// the rows shown, against the bare query of the same text.
// Usage: bench_picking [parts] [rounds]

#include "BenchTiming.h"
#include "core/SiteFolder.h"
#include "dataaccess/DatabaseCreator.h"
#include "kit/Grid.h"
#include "kit/TextBox.h"
#include "orders/PartSearch.h"
#include "orders/U_Choix_Operation_entretion.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

using bench::median;

// Designations made of a kind, a place, a make and a number, so that a typed fragment
// matches a realistic share of the catalogue.
const char* fillSql = R"(EXECUTE BLOCK AS
DECLARE I INTEGER = 0;
DECLARE KIND VARCHAR(30);
DECLARE PLACE VARCHAR(30);
DECLARE MAKE VARCHAR(30);
DECLARE NEW_KEY INTEGER;
BEGIN
  WHILE (I < %1) DO BEGIN
    KIND = DECODE(MOD(I, 8), 0, 'Filtre', 1, 'Plaquette', 2, 'Disque', 3, 'Courroie', 4, 'Joint',
                  5, 'Roulement', 6, 'Ampoule', 'Durite');
    PLACE = DECODE(MOD(I / 8, 5), 0, 'avant', 1, 'arrière', 2, 'moteur', 3, 'boîte', 'pont');
    MAKE = DECODE(MOD(I / 40, 6), 0, 'Renault', 1, 'Toyota', 2, 'Mercedes', 3, 'Caterpillar', 4, 'Komatsu', 'SDMO');
    EXECUTE PROCEDURE BIB_PIECES_INS(NULL, KIND || ' ' || PLACE || ' ' || MAKE || ' ' || (I * 7919 - (I * 7919 / 100000) * 100000),
                                     '', 'R-' || I, 1, 'U') RETURNING_VALUES :NEW_KEY;
    I = I + 1;
  END
END)";

double percentile(QVector<double> values, double share) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[qMin(values.size() - 1, qsizetype(values.size() * share))];
}

// Time the calling thread itself ran: on a busy machine the wall clock also counts the
// time the thread waited for a core.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void typeKey(QWidget* box, QChar c) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int parts = argc > 1 ? QString(argv[1]).toInt() : 100000;
    const int rounds = argc > 2 ? QString(argv[2]).toInt() : 5;

    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("BENCH.TRV"));
    QElapsedTimer clock;
    clock.start();
    da::DatabaseCreator::create(path, {SiteFolder::schemaScript()});
    da::Connection connection;
    connection.open(path);
    connection.select(QString::fromLatin1(fillSql).arg(parts));
    std::printf("catalogue of %d parts made in %.1f s\n",
                connection.scalar(QStringLiteral("select count(*) from BIB_PIECES")).toInt(),
                clock.elapsed() / 1000.0);

    TF_Choix_Operation_entretion window(connection, {});
    window.show();
    QApplication::processEvents();
    kit::TextBox* box = window.searchBox();
    orders::PartSearch* search = window.search();

    const QStringList texts = {QStringLiteral("plaquette avant toyota 4"), QStringLiteral("filtre moteur"),
                               QStringLiteral("roulement pont sdmo 12"), QStringLiteral("courroie boîte 7"),
                               QStringLiteral("joint arrière komatsu")};
    QVector<double> keystrokes, keystrokeCpu, shown, bare, ratios;
    int rows = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString text = texts[round % texts.size()];
        box->clear();
        QApplication::processEvents();
        QVector<double> roundKeys;
        QElapsedTimer typing;
        for (QChar c : text) {
            typing.start();
            const double cpu = threadCpuMs();
            typeKey(box, c);
            roundKeys << typing.nsecsElapsed() / 1e6;
            keystrokeCpu << threadCpuMs() - cpu;
            // A quick typist: a key every 40 ms, the event loop waiting for events meanwhile as
            // the program's own does (a loop polling without pause would take a core from the
            // worker).
            QEventLoop gap;
            QTimer::singleShot(40, &gap, &QEventLoop::quit);
            gap.exec();
        }
        // The typing path also serves the rows that arrive meanwhile: measure a last key alone.
        QElapsedTimer toRows;
        toRows.start();
        typeKey(box, QLatin1Char(' '));
        roundKeys << toRows.nsecsElapsed() / 1e6;
        QEventLoop waiting;
        QObject::connect(search, &orders::PartSearch::resultsShown, &waiting, &QEventLoop::quit);
        QObject::connect(search, &orders::PartSearch::failed, &waiting, &QEventLoop::quit);
        while (search->isPending())
            waiting.exec();
        const double lastToShown = toRows.nsecsElapsed() / 1e6;
        rows = search->results()->count();

        QElapsedTimer query;
        query.start();
        const da::ResultSet result =
            connection.select(orders::PartSearch::sql(), {{QStringLiteral("p"), box->text()}});
        const double bareMs = query.nsecsElapsed() / 1e6;
        if (result.rows.size() != rows)
            std::printf("row counts differ: %lld shown, %lld bare\n", qint64(rows),
                        qint64(result.rows.size()));

        keystrokes << roundKeys;
        shown << lastToShown;
        bare << bareMs;
        ratios << lastToShown / bareMs;
        std::printf("\"%s\": %d rows, keystroke median %.2f ms max %.2f ms, last key to rows %.1f ms, "
                    "bare query %.1f ms, ratio %.2f\n",
                    qPrintable(box->text()), rows, median(roundKeys), bench::maximum(roundKeys), lastToShown,
                    bareMs, lastToShown / bareMs);
    }
    std::printf("\npicking search on %d parts (%d rounds)\n", parts, rounds);
    std::printf("  per keystroke on the typing path: median %.2f ms, 95th percentile %.2f ms, max %.2f ms "
                "(target <= 5 ms); the GUI thread's own time at most %.2f ms\n",
                median(keystrokes), percentile(keystrokes, 0.95), bench::maximum(keystrokes),
                bench::maximum(keystrokeCpu));
    std::printf(
        "  last keystroke to rows shown: median %.1f ms; bare query median %.1f ms; ratio median %.2f "
        "(target <= 1.2)\n",
        median(shown), median(bare), median(ratios));
    return 0;
}
