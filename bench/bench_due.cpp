// The due list of a large fleet: a copy of the large working folder cut down to 500 vehicles
// (the 200,000 order lines stay, a tenth of them now of the plans' parts), 20,000 meter
// readings with a few replaced meters, 10 plans on every vehicle (by kind, by subdivision and
// 50 vehicles' own) and 1,000 plans marked done by hand. Times, on the user-interface thread
// as the program does it:
//   - the plans' creation, each taking the lines of its part already on orders as completions;
//   - the due list worked out (target <= 200 ms), its rows counted and checked;
//   - the start-up notice's counts;
//   - a line of a plan's part added to an order through the order store, its completion
//     written in the same transaction.
//
// Usage: bench_due LARGE_FOLDER.TRV [runs]   (the folder is copied, never changed)

#include "BenchTiming.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"
#include "orders/OrderLine.h"
#include "orders/OrderStore.h"
#include "planning/DueList.h"
#include "planning/Plans.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kVehicles = 500;
constexpr int kReadings = 20000;
constexpr int kPlanParts = 10;

// 40 readings a vehicle over ten years: 40 to 160 km a day on the road, 2 to 8 hours on
// machines; one vehicle in 25 has its meter replaced half-way.
QString readingsBlock() {
    return QStringLiteral(R"(
EXECUTE BLOCK AS
    DECLARE VEH INTEGER;
    DECLARE N INTEGER;
    DECLARE PER_STEP INTEGER;
    DECLARE HOURS SMALLINT;
    DECLARE METER DOUBLE PRECISION;
    DECLARE DAY_OF DATE;
    DECLARE KIND VARCHAR(20);
BEGIN
    FOR SELECT ID_VEHICULE, TYPE_VEHICULE FROM VEHICULE INTO :VEH, :KIND DO BEGIN
        HOURS = IIF(KIND IN ('L''Engin', 'Machine'), 1, 0);
        PER_STEP = IIF(HOURS = 1, 2 + MOD(VEH, 7), 40 + MOD(VEH * 37, 121)) * 91;
        METER = IIF(HOURS = 1, 500, 20000) + MOD(VEH * 7919, 50000);
        N = 0;
        WHILE (N < %1) DO BEGIN
            DAY_OF = DATEADD((N - %1) * 91 + MOD(VEH, 30) DAY TO CURRENT_DATE);
            IF (MOD(VEH, 25) = 0 AND N = %1 / 2) THEN BEGIN
                METER = 10;
                INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, REMPLACEMENT)
                VALUES (:VEH, :DAY_OF, :METER, IIF(:HOURS = 1, 'h', 'km'), 'True');
            END ELSE BEGIN
                METER = METER + PER_STEP;
                INSERT INTO RELEVE_COMPTEUR (ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE)
                VALUES (:VEH, :DAY_OF, :METER, IIF(:HOURS = 1, 'h', 'km'));
            END
            N = N + 1;
        END
    END
END)")
        .arg(kReadings / kVehicles);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_due LARGE_FOLDER.TRV [runs]\n");
        return 2;
    }
    const int runs = args.size() > 2 ? args[2].toInt() : 7;
    QTemporaryDir work;
    const QString path = QDir(work.path()).filePath(QStringLiteral("ECHEANCES.TRV"));
    if (!QFile::copy(args[1], path)) {
        std::fprintf(stderr, "bench_due: cannot copy %s\n", qPrintable(args[1]));
        return 1;
    }
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    try {
        da::Connection connection;
        connection.open(path);
        QElapsedTimer step;
        step.start();

        // 500 vehicles; every order and line stays. A tenth of the lines become lines of the
        // plans' parts (parts 1 to 10), as oil, filters and inspections are on real orders.
        connection.execute(QStringLiteral("delete from VEHICULE where ID_VEHICULE > :N"),
                           {{QStringLiteral("N"), kVehicles}});
        connection.execute(QStringLiteral("update REPARATION_PIECES set ID_PIECES = 1 + mod(ID_RP / 10, %1) "
                                          "where mod(ID_RP, 10) = 0")
                               .arg(kPlanParts));
        connection.execute(readingsBlock());
        std::printf("folder prepared: %d vehicles, %d lines, %d readings  %8lld ms\n",
                    connection.scalar(QStringLiteral("select count(*) from VEHICULE")).toInt(),
                    connection.scalar(QStringLiteral("select count(*) from REPARATION_PIECES")).toInt(),
                    connection.scalar(QStringLiteral("select count(*) from RELEVE_COMPTEUR")).toInt(),
                    step.restart());

        // Ten plans on every vehicle: eight by kind with a part, an inspection by subdivision
        // (days only), a check by kind with part 10; and 50 vehicles with an oil change of their own.
        const planning::Plans plans(connection);
        QElapsedTimer planTimer;
        planTimer.start();
        int planCount = 0;
        const QStringList labels = {"Vidange moteur", "Filtre à air",    "Filtre à gasoil", "Freinage",
                                    "Courroie",       "Refroidissement", "Graissage",       "Batterie"};
        for (const QString& kind : planning::vehicleKinds()) {
            const bool hours = planning::unitOfKind(kind) == planning::MeterUnit::Hours;
            for (int i = 0; i < labels.size(); ++i) {
                planning::Plan plan;
                plan.label = labels[i];
                plan.kind = kind;
                // A kind counts either distance or hours: its plans give that interval only.
                plan.kilometres = hours ? QVariant() : QVariant(10000 * (i + 1));
                plan.hours = hours ? QVariant(250 * (i + 1)) : QVariant();
                plan.days = 180 * (1 + i % 4);
                plan.marginKilometres = 1000;
                plan.marginHours = 25;
                plan.marginDays = 30;
                plan.part = i + 1;
                plans.add(plan);
                ++planCount;
            }
            planning::Plan check;
            check.label = QStringLiteral("Contrôle général");
            check.kind = kind;
            check.kilometres = 50000;
            check.hours = 1000;
            check.days = 730;
            check.part = 10;
            plans.add(check);
            ++planCount;
        }
        for (const da::Row& subdivision :
             connection.select(QStringLiteral("select ID_SUBDIVISION from SUBDIVISION")).rows) {
            planning::Plan inspection;
            inspection.label = QStringLiteral("Contrôle technique");
            inspection.scope = planning::PlanScope::Subdivision;
            inspection.subdivision = subdivision[0];
            inspection.days = 365;
            inspection.marginDays = 45;
            plans.add(inspection);
            ++planCount;
        }
        for (int vehicle = 1; vehicle <= kVehicles; vehicle += kVehicles / 50) {
            planning::Plan own;
            own.label = QStringLiteral("Vidange moteur");
            own.scope = planning::PlanScope::Vehicle;
            own.vehicle = vehicle;
            own.kilometres = 7500;
            own.hours = 200;
            own.days = 180;
            own.part = 1;
            plans.add(own);
            ++planCount;
        }
        const double planMs = planTimer.nsecsElapsed() / 1e6;
        connection.execute(QStringLiteral(
            "insert into ENTRETIEN_EFFECTUE (ID_VEHICULE, DATE_EFFECTUE, ID_PLAN) "
            "select first 1000 v.ID_VEHICULE, dateadd(-mod(v.ID_VEHICULE * 13, 400) day to current_date), "
            "(select min(p.ID_PLAN) from PLAN_ENTRETIEN p where p.PORTEE_PLAN = 'ANNEXE' and "
            "p.ID_SUBDIVISION = v.ID_SUBDIVISION) from VEHICULE v where v.ID_SUBDIVISION is not null"));
        std::printf("%d plans saved, completions taken from the lines: %d (%.1f ms a plan, %.0f ms in all)\n",
                    planCount,
                    connection.scalar(QStringLiteral("select count(*) from ENTRETIEN_EFFECTUE")).toInt(),
                    planMs / planCount, planMs);

        // The due list, as the window and the start-up notice work it out.
        const QDate today = QDate::currentDate();
        const planning::DueList due(connection);
        QVector<double> wall;
        QVector<double> cpu;
        QVector<planning::DueRow> rows;
        for (int run = 0; run < runs; ++run) {
            // The embedded engine works inside this process: its reading counts in the processor time.
            const std::clock_t started = std::clock();
            QElapsedTimer timer;
            timer.start();
            rows = due.compute(today);
            wall << bench::msSince(timer);
            cpu << double(std::clock() - started) * 1000.0 / CLOCKS_PER_SEC;
        }
        int overdue = 0;
        int soon = 0;
        for (const planning::DueRow& row : std::as_const(rows)) {
            overdue += row.status == planning::DueStatus::Overdue ? 1 : 0;
            soon += row.status == planning::DueStatus::Soon ? 1 : 0;
        }
        QElapsedTimer countTimer;
        countTimer.start();
        const planning::DueCounts counts = planning::countDue(rows, today);
        const double countMs = countTimer.nsecsElapsed() / 1e6;
        std::printf("due list: %lld rows (%d en retard, %d bientôt), median of %d runs: %.1f ms "
                    "(processor %.1f ms), best %.1f ms  [target <= 200 ms] %s\n",
                    qlonglong(rows.size()), overdue, soon, runs, bench::median(wall), bench::median(cpu),
                    *std::min_element(wall.begin(), wall.end()), bench::verdict(bench::median(cpu) <= 200));
        std::printf("start-up notice: \"%s\" counted in %.2f ms\n", qPrintable(planning::noticeText(counts)),
                    countMs);
        if (rows.size() != kVehicles * 10)
            std::printf("  (expected %d rows: %d vehicles x 10 plans)\n", kVehicles * 10, kVehicles);

        // A line of a plan's part saved with its completion, in the order's transaction.
        orders::OrderStore& store = orders::OrderStore::of(connection);
        const QVariant order =
            connection.scalar(QStringLiteral("select first 1 ID_REPARATION from REPARATION where ID_VEHICULE "
                                             "<= 500 order by ID_REPARATION desc"));
        QVector<double> saves;
        for (int run = 0; run < 20; ++run) {
            orders::OrderLine line;
            line.order = order;
            line.part = 1 + run % kPlanParts;
            line.label = QStringLiteral("Pièce du plan");
            line.unitPrice = 100;
            line.quantity = 1;
            line.unit = QStringLiteral("U");
            line.repairedBy = QStringLiteral("Interne");
            QElapsedTimer timer;
            timer.start();
            store.addLine(line);
            saves << bench::msSince(timer);
        }
        std::printf(
            "order line of a plan's part saved with its completion: median %.1f ms, worst %.1f ms; "
            "the order's completions now %d\n",
            bench::median(saves), bench::maximum(saves),
            connection
                .scalar(QStringLiteral("select count(*) from ENTRETIEN_EFFECTUE where ID_REPARATION = :O"),
                        {{QStringLiteral("O"), order}})
                .toInt());
        connection.close();
    } catch (const da::DbError& error) {
        std::fprintf(stderr, "bench_due: %s\n%s\n", qPrintable(error.message()),
                     qPrintable(error.statement().left(2000)));
        return 1;
    }
    return 0;
}
