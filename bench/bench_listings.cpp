// Times the listings of the order and report screens on a large working folder, in one run:
// - per listing, the engine's own fetch (Firebird's object-oriented client API fetching every
//   row and copying nothing out: the floor) beside the Dataset open of the same SQL, their
//   ratio, the rows and the heap held per row; beside them, for comparison, the fetch through
//   Qt's QIBASE driver that the program once used (when Qt's SQL module and that driver are
//   installed);
// - the save of an order (its header and three lines through their insert procedures, each
//   statement committed as it runs), against the same statements through the QIBASE driver;
// - on the statistics set (one row per part line, 42 columns) in a Grid with its filter row
//   and a footer of one count and three sums: the first filter keystroke after a load (a
//   second after the rows showed; at once, the filter cell entered first or focused through
//   the load), the later keystrokes, the footer recompute
//   and the refresh of one row after a save, each until painted; then its export to Excel
//   with all 42 columns shown.
// Every figure is printed beside its target.
//
// Usage: bench_listings FOLDER.TRV [orders lines parts]   (the counts the folder was made with)
// Environment: BENCH_RUNS rounds of runs per listing (default 7); BENCH_ONLY a part of the
// listings' names (the others, the save and the grid are skipped), e.g. BENCH_ONLY="order
// list", or BENCH_ONLY=save, BENCH_ONLY=grid for the save or the grid alone.

#include "BenchTiming.h"
#include "EngineFloor.h"
#include "dataaccess/Connection.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "dataaccess/PlainArray.h"
#include "dataaccess/StoredProc.h"
#include "kit/Grid.h"
#include "kit/GridExport.h"
#include "kit/ProgressDisplay.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#ifdef BENCH_WITH_QIBASE
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#endif

namespace {

using bench::maximum;
using bench::median;
using bench::msSince;
using bench::paintNow;
using bench::verdict;

// The order list "Tous les Fiches" of TF_Liste_Bon_Suivi (BON_SUIVI): the order columns, then
// the provider's current data read by one scalar subquery per column.
const QString kOrderListSql = QStringLiteral(
    "select ID_REPARATION, NUM_BON_COMMANDE, DATE_BON_COMMANDE, DATE_ACHEVEMENT, TYPE_REPARATION, "
    "NOM_ENTRETIEN, MONTANT_REPARATION, OBSERVATION_REPARATION, NUM_REPARATION, LEB_SUBDIVISION, "
    "IMATRTICULE_VEHICULE, NOM_VEHICULE, NOM_CHAUFFEUR, ID_ENTRETIEN, INTERNE, EXTERNE, MODE_PAIMENT, "
    "DATE_PAIMENT, NUM_CHEQUE, NUM_FACTURE, LETTRE_FACTURE, DATE_FACTURE, TYPE_VEHICULE, INT_EXT, "
    "NOM_ENTRETIEN_INTERNE, MAT_SERIE, "
    "(select NOM_ENTRETIEN from ENTRETIEN where REPARATION.ID_ENTRETIEN = ENTRETIEN.ID_ENTRETIEN ), "
    "(select ADRESSE_ENTRETIEN from ENTRETIEN where REPARATION.ID_ENTRETIEN = ENTRETIEN.ID_ENTRETIEN ), "
    "(select TEL_ENTRETIEN from ENTRETIEN where REPARATION.ID_ENTRETIEN = ENTRETIEN.ID_ENTRETIEN ), "
    "(select FAX_ENTRETIEN from ENTRETIEN where REPARATION.ID_ENTRETIEN = ENTRETIEN.ID_ENTRETIEN ), "
    "(select ACTIVITE_ENTRETIEN from ENTRETIEN where REPARATION.ID_ENTRETIEN = ENTRETIEN.ID_ENTRETIEN ), "
    "(select RC_ENTRETIEN from ENTRETIEN where REPARATION.ID_ENTRETIEN = ENTRETIEN.ID_ENTRETIEN ), "
    "(select NIF_ENTRETIEN from ENTRETIEN where REPARATION.ID_ENTRETIEN = ENTRETIEN.ID_ENTRETIEN ), "
    "(select NIS_ENTRETIEN from ENTRETIEN where REPARATION.ID_ENTRETIEN = ENTRETIEN.ID_ENTRETIEN ), "
    "(select ART_ENTRETIEN from ENTRETIEN where REPARATION.ID_ENTRETIEN = ENTRETIEN.ID_ENTRETIEN ), "
    "(select NATURE_ENTRETIEN from ENTRETIEN where REPARATION.ID_ENTRETIEN = ENTRETIEN.ID_ENTRETIEN ), "
    "(select RIB_ENTRETIEN from ENTRETIEN where REPARATION.ID_ENTRETIEN = ENTRETIEN.ID_ENTRETIEN ), "
    "(select BANQUE_ENTRETIEN from ENTRETIEN where REPARATION.ID_ENTRETIEN = ENTRETIEN.ID_ENTRETIEN ) "
    "from REPARATION Order by DATE_BON_COMMANDE");

// The order list "Periode" of the same screen: the same columns for a range of order dates.
QString orderPeriodSql() {
    QString sql = kOrderListSql;
    return sql.replace(
        QStringLiteral("from REPARATION Order by"),
        QStringLiteral("from REPARATION where (DATE_BON_COMMANDE between :d and :d1) Order by"));
}

// The statistics listing "Tous" of TF_Fiches_Suivi (Liste_operation): every part line with its order.
const QString kStatisticsSql =
    QStringLiteral("select * from REPARATION,reparation_pieces where (reparation.ID_REPARATION = "
                   "reparation_pieces.ID_REPARATION) order by DATE_ACHEVEMENT ASC");

// One line of that listing again, by its key (for the one-row refresh).
const QString kStatisticsRowSql =
    QStringLiteral("select * from REPARATION,reparation_pieces where (reparation.ID_REPARATION = "
                   "reparation_pieces.ID_REPARATION) and (reparation_pieces.ID_RP = :ID_RP)");

// The consumption list of TF_Fiches_Suivi2 (Liste_operation): total quantity per catalogue part.
const QString kConsumptionSql = QStringLiteral(
    "select ID_PIECES,sum(QTE_PIECES)as tot_qte,(select LIBELLE_PIECES from BIB_PIECES where "
    "BIB_PIECES.ID_PIECES = REPARATION_PIECES.ID_PIECES )from REPARATION_PIECES group by ID_PIECES");

// The part search of the part-picking windows (TF_Choix_Operation_entretion and its siblings).
const QString kPartSearchSql =
    QStringLiteral("select * from BIB_PIECES Where upper(LIBELLE_PIECES) like '%'||UPPER(:p)||'%'");

// Heap held by the program: small blocks, the large ones malloc maps on its own, and the
// column arrays the data layer maps itself.
qint64 heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd) + da::mappedArrayBytes();
}

// Processor time of the whole program (the embedded engine's threads included): unlike the
// wall clock, it does not count the time other programs of a shared machine take.
double processorMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

#ifdef BENCH_WITH_QIBASE
// The fetch through Qt's QIBASE driver, as the program once read its listings: the same SQL and
// parameters, forward-only, every value copied out as the driver gives it.
class QibaseFetch {
public:
    explicit QibaseFetch(const QString& databaseName) {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QIBASE")))
            return;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), kName);
        db.setDatabaseName(databaseName);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(QStringLiteral("masterkey"));
        available_ = db.open();
    }
    ~QibaseFetch() { QSqlDatabase::removeDatabase(kName); }
    bool available() const { return available_; }

    QVector<QVector<QVariant>> fetch(const QString& sql, const QVariantHash& params) const {
        QVector<QVector<QVariant>> rows;
        QSqlQuery query(QSqlDatabase::database(kName, false));
        query.setForwardOnly(true);
        bool ran = false;
        if (params.isEmpty()) {
            ran = query.exec(sql);
        } else {
            ran = query.prepare(sql);
            for (auto it = params.cbegin(); ran && it != params.cend(); ++it)
                query.bindValue(':' + it.key(), it.value());
            ran = ran && query.exec();
        }
        if (!ran)
            throw da::DbError(query.lastError().databaseText(), sql);
        const int columns = query.record().count();
        while (query.next()) {
            QVector<QVariant> row(columns);
            for (int i = 0; i < columns; ++i)
                row[i] = query.value(i);
            rows.append(std::move(row));
        }
        if (query.lastError().isValid())
            throw da::DbError(query.lastError().databaseText(), sql);
        return rows;
    }

    // Runs one statement as the program once did through the driver: prepared, bound, run,
    // its output row read, committed on its own.
    QVariant run(const QString& sql, const QVariantHash& params) const {
        QSqlQuery query(QSqlDatabase::database(kName, false));
        query.setForwardOnly(true);
        bool ran = query.prepare(sql);
        for (auto it = params.cbegin(); ran && it != params.cend(); ++it)
            query.bindValue(':' + it.key(), it.value());
        ran = ran && query.exec();
        if (!ran)
            throw da::DbError(query.lastError().databaseText(), sql);
        return query.next() ? query.value(0) : QVariant();
    }

private:
    static inline const QString kName = QStringLiteral("bench-qibase");
    bool available_ = false;
};
#else
// Qt's SQL module is not installed: nothing to compare with.
class QibaseFetch {
public:
    explicit QibaseFetch(const QString&) {}
    bool available() const { return false; }
    QVector<QVector<QVariant>> fetch(const QString&, const QVariantHash&) const { return {}; }
    QVariant run(const QString&, const QVariantHash&) const { return {}; }
};
#endif

struct Listing {
    const char* name;
    QString sql;
    QVariantHash params;
    qint64 expectedRows; // -1: not checked
};

struct ListingResult {
    int runs = 0;
    int rows = 0;
    int columns = 0;
    double floorMs = 0; // medians
    double datasetMs = 0;
    double qibaseMs = 0;
    double pairRatio = 0;    // median of the ratios of each round, wall clock
    double cpuPairRatio = 0; // the same in processor time of the whole program
    double qibaseCpuRatio = 0;
    double datasetBytesPerRow = 0;
    double qibaseBytesPerRow = 0;
};

// The machine is shared and its load drifts within seconds: each run of the floor is paired
// with a run of the Dataset (and of the QIBASE fetch) right beside it, which goes first
// rotating, and the ratio is the median of the rounds' ratios.
ListingResult measureListing(da::Connection& connection, bench::EngineFloor& floor, const QibaseFetch& qibase,
                             const Listing& listing, int runs) {
    ListingResult result;
    // Once before timing: the engine's page cache.
    floor.fetch(listing.sql, listing.params);
    result.runs = runs;
    QVector<double> floorTimes;
    QVector<double> dataset;
    QVector<double> driver;
    QVector<double> ratios;
    QVector<double> cpuRatios;
    QVector<double> qibaseCpuRatios;
    double floorCpu = 0;
    double datasetCpu = 0;
    double qibaseCpu = 0;
    int held = 0; // the Dataset's rows, kept no longer than its run
    // Each run starts on a heap given back to the system: what the other run freed must not
    // be gathered up during this one.
    const auto runFloor = [&] {
        malloc_trim(0);
        QElapsedTimer timer;
        timer.start();
        const double cpu = processorMs();
        result.rows = floor.fetch(listing.sql, listing.params);
        floorCpu = processorMs() - cpu;
        floorTimes << msSince(timer);
    };
    const auto runDataset = [&] {
        malloc_trim(0);
        const qint64 before = heapInUse();
        da::Dataset set(&connection, QStringLiteral("bench"), listing.sql);
        for (auto it = listing.params.cbegin(); it != listing.params.cend(); ++it)
            set.setParam(it.key(), it.value());
        QElapsedTimer timer;
        timer.start();
        const double cpu = processorMs();
        set.open();
        datasetCpu = processorMs() - cpu;
        dataset << msSince(timer);
        result.datasetBytesPerRow = set.isEmpty() ? 0 : double(heapInUse() - before) / set.count();
        result.columns = int(set.fieldNames().size());
        held = set.count();
    };
    const auto runQibase = [&] {
        malloc_trim(0);
        const qint64 before = heapInUse();
        QElapsedTimer timer;
        timer.start();
        const double cpu = processorMs();
        const auto rows = qibase.fetch(listing.sql, listing.params);
        qibaseCpu = processorMs() - cpu;
        driver << msSince(timer);
        result.qibaseBytesPerRow = rows.isEmpty() ? 0 : double(heapInUse() - before) / rows.size();
    };
    QVector<std::function<void()>> ways{runFloor, runDataset};
    if (qibase.available())
        ways << runQibase;
    for (int i = 0; i < runs; ++i) {
        for (int w = 0; w < ways.size(); ++w)
            ways[(i + w) % ways.size()]();
        if (held != result.rows)
            throw da::DbError(QStringLiteral("%1: Dataset holds %2 rows, the engine fetched %3")
                                  .arg(listing.name)
                                  .arg(held)
                                  .arg(result.rows));
        ratios << (floorTimes.last() > 0 ? dataset.last() / floorTimes.last() : 0);
        cpuRatios << (floorCpu > 0 ? datasetCpu / floorCpu : 0);
        if (qibase.available())
            qibaseCpuRatios << (floorCpu > 0 ? qibaseCpu / floorCpu : 0);
    }
    result.floorMs = median(floorTimes);
    result.datasetMs = median(dataset);
    result.qibaseMs = median(driver);
    result.pairRatio = median(ratios);
    result.cpuPairRatio = median(cpuRatios);
    result.qibaseCpuRatio = median(qibaseCpuRatios);
    return result;
}

// Checks that the folder holds what the generator was asked for; false (and why) otherwise.
bool checkFolder(const da::Connection& connection, int orders, int lines, int parts) {
    bool ok = true;
    const auto expect = [&](const char* what, const QString& sql, qint64 wanted) {
        const qint64 have = connection.scalar(sql).toLongLong();
        std::printf("  %-34s %8lld%s\n", what, have,
                    wanted < 0 || have == wanted ? ""
                                                 : qPrintable(QStringLiteral("  expected %1").arg(wanted)));
        ok = ok && (wanted < 0 || have == wanted);
    };
    expect("orders (REPARATION)", "select count(*) from REPARATION", orders);
    expect("order lines (REPARATION_PIECES)", "select count(*) from REPARATION_PIECES", lines);
    expect("catalogue parts (BIB_PIECES)", "select count(*) from BIB_PIECES", parts);
    expect("vehicles", "select count(*) from VEHICULE", -1);
    expect("lines without their order",
           "select count(*) from REPARATION_PIECES p where not exists "
           "(select 1 from REPARATION r where r.ID_REPARATION = p.ID_REPARATION)",
           0);
    expect("maintenance types", "select count(distinct INT_EXT) from REPARATION", 3);
    const double years = connection
                             .scalar(QStringLiteral("select datediff(day from min(DATE_BON_COMMANDE) to "
                                                    "max(DATE_BON_COMMANDE)) from REPARATION"))
                             .toDouble() /
                         365.25;
    std::printf("  %-34s %8.1f\n", "years of order dates", years);
    ok = ok && years >= 9.5;
    return ok;
}

// The statistics screen's grid: its columns, one count and three sums in the footer, a filter row.
QList<kit::GridColumn> statisticsColumns() {
    return {{"ID_REPARATION", "n°", 60},
            {"DATE_ACHEVEMENT", "Date Maintenance", 90},
            {"LIB_PIECES", "Pieces", 220},
            {"OBSERVATION_PIECES", "Observation", 120},
            {"UNITE_PIECES", "Unite", 45},
            {"INT_EXT", "Opération", 100},
            {"QTE_PIECES", "Qte", 60, true, false, "0.00"},
            {"PRIX_U_PIECES", "Prix. U", 80, true, false, "0.00"},
            {"MONTANT_TTC_PIECES", "Montant", 90, true, false, "0.00"},
            {"DATE_BON_COMMANDE", "Date Commande", 90, false},
            {"NOM_ENTRETIEN", "Entretien externe", 140},
            {"NOM_ENTRETIEN_INTERNE", "Entretien interne", 140},
            {"NUM_REPARATION", "n° Réparation", 80},
            {"LEB_SUBDIVISION", "Annexes", 130},
            {"NOM_VEHICULE", "Véhicule", 130},
            {"IMATRTICULE_VEHICULE", "Matricule", 100},
            {"NOM_CHAUFFEUR", "Chauffeur", 130},
            {"TVA_PIECES", "TVA", 40, false},
            {"MONTANT_REPARATION", "Montant", 90, false, false, "0.00"},
            {"MONTANT_HT_PIECES", "Montant HT", 90, false, false, "0.00"},
            {"NUM_BON_COMMANDE", "Commande n°", 90}};
}

const QList<kit::GridSummary> kStatisticsFooter = {{"ID_REPARATION", kit::GridSummary::Count, {}},
                                                   {"QTE_PIECES", kit::GridSummary::Sum, "0.00"},
                                                   {"MONTANT_HT_PIECES", kit::GridSummary::Sum, "0.00"},
                                                   {"MONTANT_TTC_PIECES", kit::GridSummary::Sum, "0.00"}};

// Lets the event loop run as a user would between a load and the first key: waiting in it as
// the program does, not spinning, which would take a core from the threads that build the
// search text meanwhile.
void idle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The statistics window filters column by column; the bench types in the parts column.
const QString kFilterField = QStringLiteral("LIB_PIECES");

// Keys into the filter cell, each timed until the grid shows its result: the event loop
// delivers what the key caused, as the program's own loop does, so only what the key made
// dirty is painted. Paints of the rows are counted to be sure each timing includes one.
class Keyboard : public QObject {
public:
    Keyboard(kit::Grid& grid, QVector<double>& times) : grid_(grid), times_(times) {
        grid_.view()->viewport()->installEventFilter(this);
    }
    ~Keyboard() override { grid_.view()->viewport()->removeEventFilter(this); }

    void type(const QString& text) {
        for (const QChar c : text)
            press([&] { QTest::keyClicks(grid_.columnFilterEdit(kFilterField), QString(c)); });
    }
    void backspace(int count) {
        for (int i = 0; i < count; ++i)
            press([&] { QTest::keyClick(grid_.columnFilterEdit(kFilterField), Qt::Key_Backspace); });
    }
    // Keys whose rows changed, and how many of those the clock saw painted.
    int changed() const { return changed_; }
    int painted() const { return painted_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints_;
        return false;
    }

private:
    void press(const std::function<void()>& key) {
        const int before = paints_;
        const int rowsBefore = grid_.visibleRowCount();
        QElapsedTimer timer;
        timer.start();
        key();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents(); // what the first round posted (delayed layouts)
        times_ << msSince(timer);
        if (grid_.visibleRowCount() != rowsBefore) {
            ++changed_;
            painted_ += paints_ > before ? 1 : 0;
        }
    }

    kit::Grid& grid_;
    QVector<double>& times_;
    int paints_ = 0;
    int changed_ = 0;
    int painted_ = 0;
};

// Peak resident memory of the process so far.
double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// "Exporter vers Excel…" of the whole listing with every column of the query shown, through
// the progress display the user gets.
void benchExport(kit::Grid& grid, QWidget* window) {
    QList<kit::GridColumn> every;
    for (const QString& field : grid.dataset()->fieldNames())
        every.append({.field = field, .caption = field, .width = 80});
    for (const kit::GridColumn& shown : statisticsColumns())
        for (kit::GridColumn& column : every)
            if (column.field.compare(shown.field, Qt::CaseInsensitive) == 0)
                column = {.field = column.field,
                          .caption = shown.caption,
                          .width = shown.width,
                          .format = shown.format};
    grid.setColumns(every);
    paintNow(window);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("statistiques.xlsx"));
    const double peakBefore = peakMegabytes();
    QElapsedTimer timer;
    timer.start();
    kit::GridExportResult result;
    {
        const int rows = grid.visibleRowCount();
        kit::ProgressDisplay progress(window, QStringLiteral("Exportation vers Excel…"),
                                      rows + kit::exportCompressionShare(rows));
        result = kit::exportGrid(grid, file, QStringLiteral("Statistiques"), &progress);
    }
    const double ms = msSince(timer);
    if (result.status != kit::GridExportResult::Status::Written) {
        std::printf("  export to Excel failed: %s\n", qPrintable(result.error));
        return;
    }
    std::printf("  %-44s %8.0f ms  (%d rows x %d columns, %.2f us per cell; file %.1f MB; peak memory "
                "+%.0f MB)\n",
                "export to Excel of the whole listing", ms, result.rows, int(every.size()),
                ms * 1000.0 / (double(result.rows) * double(every.size())),
                QFileInfo(file).size() / 1048576.0, peakMegabytes() - peakBefore);
}

void benchGrid(da::Connection& connection, bench::EngineFloor& floor, int expectedRows, int repetitions) {
    std::printf("\nStatistics grid (TF_Fiches_Suivi, all time): filter row, footer of one count and "
                "three sums, one-row refresh\n");
    QWidget window;
    window.resize(1280, 800);
    auto* layout = new QVBoxLayout(&window);
    auto* grid = new kit::Grid(&window);
    layout->addWidget(grid);
    da::Dataset rows(&connection, QStringLiteral("Liste_operation"), kStatisticsSql);
    rows.setKeyFields({QStringLiteral("ID_RP")});
    grid->setColumns(statisticsColumns());
    grid->setDataset(&rows);
    grid->setFilterMode(kit::Grid::FilterMode::PerColumn);
    grid->setFilterRowVisible(true);
    grid->setFilterPrompt(QStringLiteral("Recherche ici..."));
    grid->setSummaries(kStatisticsFooter);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::printf("  warning: the window did not become active; focus changes are not delivered\n");
    paintNow(&window);

    QElapsedTimer timer;
    timer.start();
    rows.open();
    paintNow(&window);
    const double loadMs = msSince(timer);
    std::printf("  load and first paint: %d rows in %.0f ms; footer: %s rows, Qte %s, HT %s, Montant %s\n",
                rows.count(), loadMs, qPrintable(grid->summaryText("ID_REPARATION")),
                qPrintable(grid->summaryText("QTE_PIECES")),
                qPrintable(grid->summaryText("MONTANT_HT_PIECES")),
                qPrintable(grid->summaryText("MONTANT_TTC_PIECES")));
    if (rows.count() != expectedRows)
        std::printf("  warning: %d rows listed, %d expected\n", rows.count(), expectedRows);

    // The first keystroke after a load: the user having waited a second after the rows
    // showed, and the user typing at once.
    const QString word = QStringLiteral("plaquette");
    QLineEdit* cell = grid->columnFilterEdit(kFilterField);
    enum Moment { FocusedThroughLoad, SecondAfter, EnteredAtOnce };
    QVector<double> first[3];
    QVector<double> entering;
    QVector<double> readyAfter;
    int changed = 0;
    int painted = 0;
    for (int i = 0; i < 3 * repetitions; ++i) {
        // The first one on a grid that never held search text.
        const Moment moment = Moment(i % 3);
        grid->setColumnFilterText(kFilterField, QString());
        if (moment == FocusedThroughLoad)
            cell->setFocus(Qt::MouseFocusReason);
        else
            grid->view()->setFocus(Qt::MouseFocusReason);
        rows.open();
        paintNow(&window);
        timer.restart();
        if (moment == SecondAfter) {
            QEventLoop loop;
            QObject::connect(grid->model(), &kit::GridModel::searchTextBuilt, &loop, &QEventLoop::quit);
            QTimer::singleShot(1000, &loop, &QEventLoop::quit);
            if (!grid->model()->searchTextReady())
                loop.exec();
            readyAfter << (grid->model()->searchTextReady() ? msSince(timer) : -1);
            idle(qMax(0, 1000 - int(timer.elapsed())));
        } else {
            idle(0);
        }
        if (moment == EnteredAtOnce) {
            timer.restart();
            QTest::mouseClick(cell, Qt::LeftButton);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            entering << msSince(timer);
        }
        Keyboard keys(*grid, first[moment]);
        keys.type(word.left(1));
        changed += keys.changed();
        painted += keys.painted();
    }
    const int afterFirst = grid->visibleRowCount();

    // The keystrokes that follow, narrowing then widening again.
    QVector<double> later;
    int narrowed = 0;
    {
        Keyboard keys(*grid, later);
        keys.type(word.mid(1));
        narrowed = grid->visibleRowCount();
        keys.backspace(4);
        keys.type(word.mid(5) + QStringLiteral(" de frein av"));
        changed += keys.changed();
        painted += keys.painted();
    }
    const int finalRows = grid->visibleRowCount();

    std::printf("  %-44s %8.0f ms  (median of %d; max %.0f; -1: not within a second)\n",
                "search text ready after the rows showed", median(readyAfter), int(readyAfter.size()),
                maximum(readyAfter));
    const auto report = [](const char* what, const QVector<double>& times) {
        std::printf("  %-44s %8.1f ms  (median of %d; max %.1f)   target <= 30 ms  %s\n", what, median(times),
                    int(times.size()), maximum(times), verdict(maximum(times) <= 30));
    };
    report("first filter keystroke, a second after a load", first[SecondAfter]);
    report("entering the filter cell at once after a load", entering);
    report("  then its first keystroke", first[EnteredAtOnce]);
    report("first keystroke at once, cell focused already", first[FocusedThroughLoad]);
    std::printf("  %-44s %8.1f ms  (median of %d; max %.1f)   target <= 30 ms  %s\n",
                "later keystrokes (narrowing and widening)", median(later), int(later.size()), maximum(later),
                verdict(maximum(later) <= 30));
    std::printf("    rows shown: \"p\" %d, \"%s\" %d, \"%s\" %d; keystrokes that changed the rows: %d, "
                "painted within their timing: %d\n",
                afterFirst, qPrintable(word), narrowed, qPrintable(grid->columnFilterText(kFilterField)),
                finalRows, changed, painted);

    // Footer: every count and sum again over the rows shown, then painted.
    grid->setColumnFilterText(kFilterField, QString());
    paintNow(&window);
    QVector<double> footer;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        grid->setSummaries(kStatisticsFooter);
        paintNow(&window);
        footer << msSince(timer);
    }
    std::printf("  %-44s %8.1f ms  (median of %d over %d rows; one count and three sums)\n",
                "footer recompute", median(footer), int(footer.size()), grid->visibleRowCount());

    // One row saved elsewhere, then read again: the filter, the selection and the scroll stay.
    grid->setColumnFilterText(kFilterField, QStringLiteral("plaquette"));
    paintNow(&window);
    const int pick = grid->model()->sourceRow(grid->visibleRowCount() / 2);
    rows.setCurrentRow(pick);
    paintNow(&window);
    const QVariant key = rows.field(QStringLiteral("ID_RP"));
    const int scroll = grid->view()->verticalScrollBar()->value();
    const QString filter = grid->columnFilterText(kFilterField);
    int saves = 0;
    const auto measureRefresh = [&](const char* what) {
        QVector<double> refresh;
        QVector<double> read;
        bool kept = true;
        bool changed = true;
        for (int i = 0; i < repetitions; ++i) {
            const QString remark = QStringLiteral("Contrôle n° %1").arg(++saves);
            da::StoredProc update(connection, QStringLiteral("REPARATION_PIECES_UPD"));
            for (const QString& field : update.inputNames())
                update.set(field, rows.field(field));
            update.set(QStringLiteral("OBSERVATION_PIECES"), remark);
            update.execute();
            timer.restart();
            rows.refreshRow(rows.currentRow());
            read << msSince(timer);
            paintNow(&window);
            refresh << msSince(timer);
            changed = changed && rows.text(QStringLiteral("OBSERVATION_PIECES")) == remark;
            kept = kept && rows.currentRow() == pick && rows.field(QStringLiteral("ID_RP")) == key &&
                   grid->columnFilterText(kFilterField) == filter && grid->selectedSourceRow() == pick &&
                   grid->view()->verticalScrollBar()->value() == scroll;
        }
        std::printf("  %-44s %8.1f ms  (median of %d; max %.1f)   target <= 20 ms  %s\n", what,
                    median(refresh), int(refresh.size()), maximum(refresh), verdict(maximum(refresh) <= 20));
        std::printf(
            "    of which refreshRow() with the handlers of its change signal %.1f ms; row re-read: %s; "
            "filter, selection and scroll position kept: %s\n",
            median(read), changed ? "yes" : "NO", kept ? "yes" : "NO");
    };
    // Through the listing's own SQL filtered on the key, then through a statement that reads
    // the line by its key.
    QVector<double> bareRead;
    for (int i = 0; i < repetitions; ++i) {
        timer.restart();
        floor.fetch(kStatisticsRowSql, {{QStringLiteral("ID_RP"), key}});
        bareRead << msSince(timer);
    }
    std::printf("  %-44s %8.1f ms  (median of %d)\n", "engine's fetch of that line by its key",
                median(bareRead), int(bareRead.size()));
    measureRefresh("one-row refresh after a save, listing SQL");
    rows.setRowSql(kStatisticsRowSql);
    measureRefresh("one-row refresh after a save, by-key SQL");

    benchExport(*grid, &window);
}

// An order as an entry screen saves it: the header through REPARATION_INS, then three lines
// through REPARATION_PIECES_INS, each statement committed as it runs.
QVariantHash orderHeader(int i) {
    return {{QStringLiteral("ID_SUBDIVISION"), 1},
            {QStringLiteral("LEB_SUBDIVISION"), QStringLiteral("Annexe Centre")},
            {QStringLiteral("ID_VEHICULE"), 1},
            {QStringLiteral("NOM_VEHICULE"), QStringLiteral("Camion benne")},
            {QStringLiteral("IMATRTICULE_VEHICULE"), QStringLiteral("01234-116-16")},
            {QStringLiteral("ID_CHAUFFEUR"), 1},
            {QStringLiteral("NOM_CHAUFFEUR"), QStringLiteral("Karim Belkacem")},
            {QStringLiteral("NUM_REPARATION"), QStringLiteral("BENCH-%1").arg(i)},
            {QStringLiteral("NUM_BON_COMMANDE"), QStringLiteral("BC-%1").arg(i)},
            {QStringLiteral("DATE_BON_COMMANDE"), QDate(2024, 5, 14)},
            {QStringLiteral("DATE_ACHEVEMENT"), QDate(2024, 5, 20)},
            {QStringLiteral("INT_EXT"), QStringLiteral("interne et externe")},
            {QStringLiteral("INTERNE"), QStringLiteral("1")},
            {QStringLiteral("EXTERNE"), QStringLiteral("1")},
            {QStringLiteral("ID_ENTRETIEN"), 1},
            {QStringLiteral("NOM_ENTRETIEN"), QStringLiteral("Garage du Centre")},
            {QStringLiteral("ID_ENTRETIEN_INTERNE"), 1},
            {QStringLiteral("NOM_ENTRETIEN_INTERNE"), QStringLiteral("Atelier mécanique")},
            {QStringLiteral("MONTANT_REPARATION"), 45230.5},
            {QStringLiteral("MODE_PAIMENT"), QStringLiteral("Virement")},
            {QStringLiteral("OBSERVATION_REPARATION"), QStringLiteral("Révision des 100 000 km — صيانة")},
            {QStringLiteral("TYPE_VEHICULE"), QStringLiteral("Camion")},
            {QStringLiteral("MAT_SERIE"), QStringLiteral("VF1234567")}};
}

QVariantHash orderLine(int order, int line) {
    const double price = 1250.0 + line;
    const double quantity = 2.0 + line;
    return {{QStringLiteral("ID_REPARATION"), order},
            {QStringLiteral("ID_PIECES"), 1 + line},
            {QStringLiteral("LIB_PIECES"), QStringLiteral("Plaquette de frein avant %1").arg(line)},
            {QStringLiteral("PRIX_U_PIECES"), price},
            {QStringLiteral("QTE_PIECES"), quantity},
            {QStringLiteral("TVA_PIECES"), 19},
            {QStringLiteral("MONTANT_HT_PIECES"), price * quantity},
            {QStringLiteral("MONTANT_TTC_PIECES"), price * quantity * 1.19},
            {QStringLiteral("OBSERVATION_PIECES"), QStringLiteral("Changées")},
            {QStringLiteral("UNITE_PIECES"), QStringLiteral("U")},
            {QStringLiteral("TYPE_REP"), line % 2 ? QStringLiteral("Externe") : QStringLiteral("Interne")}};
}

int saveThroughDataLayer(const da::Connection& connection, int i) {
    da::StoredProc header(connection, QStringLiteral("REPARATION_INS"));
    const QVariantHash values = orderHeader(i);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        header.set(it.key(), it.value());
    const int order = header.execute().value(QStringLiteral("NOUVELLE_CLE")).toInt();
    for (int line = 0; line < 3; ++line) {
        da::StoredProc insert(connection, QStringLiteral("REPARATION_PIECES_INS"));
        const QVariantHash lineValues = orderLine(order, line);
        for (auto it = lineValues.cbegin(); it != lineValues.cend(); ++it)
            insert.set(it.key(), it.value());
        insert.execute();
    }
    return order;
}

// The same calls as the program once made them through the driver: every input parameter of
// the procedure bound by name, those not given as null.
int saveThroughQibase(const da::Connection& connection, const QibaseFetch& qibase, int i) {
    const auto call = [&](const QString& procedure, const QVariantHash& values) {
        QStringList placeholders;
        QVariantHash bound;
        for (const QString& input : da::StoredProc(connection, procedure).inputNames()) {
            placeholders << ':' + input;
            bound.insert(input, values.value(input));
        }
        return qibase.run(QStringLiteral("EXECUTE PROCEDURE %1(%2)")
                              .arg(procedure, placeholders.join(QStringLiteral(", "))),
                          bound);
    };
    const int order = call(QStringLiteral("REPARATION_INS"), orderHeader(i)).toInt();
    for (int line = 0; line < 3; ++line)
        call(QStringLiteral("REPARATION_PIECES_INS"), orderLine(order, line));
    return order;
}

void benchSave(const da::Connection& connection, const QibaseFetch& qibase, int rounds) {
    std::printf(
        "\nSaving an order (REPARATION_INS and three REPARATION_PIECES_INS, each committed as it runs), "
        "%d rounds, which goes first alternating\n",
        rounds);
    QVector<int> saved;
    QVector<double> mine;
    QVector<double> driver;
    QVector<double> ratios;
    // Once each before timing: the procedures' parameters and the engine's caches.
    saved << saveThroughDataLayer(connection, 0);
    if (qibase.available())
        saved << saveThroughQibase(connection, qibase, 0);
    for (int i = 1; i <= rounds; ++i) {
        const auto timeDataLayer = [&] {
            QElapsedTimer timer;
            timer.start();
            saved << saveThroughDataLayer(connection, i);
            mine << msSince(timer);
        };
        const auto timeQibase = [&] {
            QElapsedTimer timer;
            timer.start();
            saved << saveThroughQibase(connection, qibase, i);
            driver << msSince(timer);
        };
        if (!qibase.available()) {
            timeDataLayer();
            continue;
        }
        if (i % 2) {
            timeDataLayer();
            timeQibase();
        } else {
            timeQibase();
            timeDataLayer();
        }
        ratios << mine.last() / driver.last();
    }
    std::printf("  %-44s %8.2f ms  (median of %d; max %.2f)\n", "save through the data layer", median(mine),
                int(mine.size()), maximum(mine));
    if (qibase.available()) {
        std::printf("  %-44s %8.2f ms  (median of %d; max %.2f)\n", "the same through the QIBASE driver",
                    median(driver), int(driver.size()), maximum(driver));
        std::printf("  %-44s %8.3f       target <= 1.00  %s\n", "ratio (median of the rounds' ratios)",
                    median(ratios), verdict(median(ratios) <= 1.0));
    }
    // The folder goes back to what the generator made.
    for (const int order : saved) {
        connection.execute(QStringLiteral("delete from REPARATION_PIECES where ID_REPARATION = :K"),
                           {{QStringLiteral("K"), order}});
        connection.execute(QStringLiteral("delete from REPARATION where ID_REPARATION = :K"),
                           {{QStringLiteral("K"), order}});
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows through a pipe too
    const QStringList args = app.arguments();
    if (args.size() != 2 && args.size() != 5) {
        std::fprintf(stderr, "usage: bench_listings FOLDER.TRV [orders lines parts]\n");
        return 2;
    }
    const int orders = args.size() == 5 ? args[2].toInt() : 50000;
    const int lines = args.size() == 5 ? args[3].toInt() : 200000;
    const int parts = args.size() == 5 ? args[4].toInt() : 100000;

    try {
        da::Connection connection;
        connection.open(args[1]);
        std::printf("Folder %s\n", qPrintable(args[1]));
        if (!checkFolder(connection, orders, lines, parts)) {
            std::printf("The folder does not hold what was asked of the generator.\n");
            return 1;
        }

        const QDate lastYear = QDate::currentDate().addYears(-1);
        const qint64 distinctParts =
            connection.scalar(QStringLiteral("select count(distinct ID_PIECES) from REPARATION_PIECES"))
                .toLongLong();
        const QList<Listing> listings = {
            {"order list, all orders", kOrderListSql, {}, orders},
            {"order list, last twelve months",
             orderPeriodSql(),
             {{QStringLiteral("d"), lastYear}, {QStringLiteral("d1"), QDate::currentDate()}},
             -1},
            {"statistics listing, all time", kStatisticsSql, {}, lines},
            {"consumption list", kConsumptionSql, {}, distinctParts},
            {"part search \"plaq\"", kPartSearchSql, {{QStringLiteral("p"), QStringLiteral("plaq")}}, -1},
            {"part search \"filtre a\"",
             kPartSearchSql,
             {{QStringLiteral("p"), QStringLiteral("filtre a")}},
             -1},
            {"part search, empty text (whole catalogue)",
             kPartSearchSql,
             {{QStringLiteral("p"), QStringLiteral("")}},
             parts},
        };

        const int runs = qMax(1, qEnvironmentVariableIntValue("BENCH_RUNS") > 0
                                     ? qEnvironmentVariableIntValue("BENCH_RUNS")
                                     : 7);
        const QString only = qEnvironmentVariable("BENCH_ONLY");
        bench::EngineFloor floor(args[1]);
        const QibaseFetch qibase(args[1]);
        std::printf(
            "\nListings: the engine's own fetch (the floor: Firebird's client API fetching every row, "
            "copying nothing) against Dataset open%s, in %d rounds of runs side by side (which goes "
            "first rotating); ms: medians of the wall clock; ratios to the floor: medians of the "
            "rounds' ratios, in wall clock and in processor time (the verdict, as other programs' "
            "load does not count in it); heap held per row\n",
            qibase.available() ? " and the QIBASE driver's fetch" : "", runs);
        std::printf("  %-42s %7s %4s %9s %10s %6s %6s %12s %13s", "listing", "rows", "cols", "engine ms",
                    "Dataset ms", "wall", "cpu", "target", "Dataset B/row");
        if (qibase.available())
            std::printf(" %10s %6s %11s", "QIBASE ms", "cpu", "QIBASE B/row");
        std::printf("\n");
        for (const Listing& listing : listings) {
            if (!only.isEmpty() && !QString::fromUtf8(listing.name).contains(only))
                continue;
            const ListingResult r = measureListing(connection, floor, qibase, listing, runs);
            std::printf("  %-42s %7d %4d %9.1f %10.1f %6.3f %6.3f %7s %4s %13.0f", listing.name, r.rows,
                        r.columns, r.floorMs, r.datasetMs, r.pairRatio, r.cpuPairRatio, "<=1.10",
                        verdict(r.cpuPairRatio <= 1.10), r.datasetBytesPerRow);
            if (qibase.available())
                std::printf(" %10.1f %6.3f %11.0f", r.qibaseMs, r.qibaseCpuRatio, r.qibaseBytesPerRow);
            std::printf("\n");
            if (listing.expectedRows >= 0 && r.rows != listing.expectedRows) {
                std::printf("  %s: %d rows, %lld expected\n", listing.name, r.rows, listing.expectedRows);
                return 1;
            }
            if (r.columns == 42)
                std::printf("  %-42s Dataset holds %.0f B per 42-column row, aim <= 512 B  %s\n", "",
                            r.datasetBytesPerRow, verdict(r.datasetBytesPerRow <= 512));
        }

        if (only.isEmpty() || only == QLatin1String("save"))
            benchSave(connection, qibase, 60);
        if (only.isEmpty() || only == QLatin1String("grid"))
            benchGrid(connection, floor, lines, 3);
    } catch (const da::DbError& error) {
        std::fprintf(stderr, "bench_listings: %s\n%s\n", qPrintable(error.message()),
                     qPrintable(error.statement().left(500)));
        return 1;
    }
    return 0;
}
