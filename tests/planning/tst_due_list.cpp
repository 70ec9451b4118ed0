// The due list worked out from plans and histories written as the program writes them: orders
// and their lines through the order store (readings and completions in the order's
// transaction), readings alone, plans marked done by hand, orders deleted. Each case gives the
// expected next due date and meter, what remains, and the status.
#include "PlanningFixture.h"
#include "dataaccess/DbError.h"
#include "planning/DueList.h"

#include <QtTest>

namespace {

// A plan written as "scope key=value ...": scope "kind", "sub" or "veh"; keys km, h, d (the
// intervals), mkm, mh, md (the margins), part (P: the plan's part, none: no part).
planning::Plan planFrom(const QString& text, PlanningFixture& f, const QVariant& vehicle, const QString& kind,
                        const QVariant& part) {
    // A plan without a recognised scope word falls through to the kind scope, so "kind" is only a
    // convention; the label is fixed so every plan of a row shares one label.
    planning::Plan plan;
    plan.label = QStringLiteral("Vidange");
    const QStringList words = text.split(' ', Qt::SkipEmptyParts);
    const QString scope = words.value(0);
    if (scope == QLatin1String("sub")) {
        plan.scope = planning::PlanScope::Subdivision;
        plan.subdivision = f.subdivision;
    } else if (scope == QLatin1String("veh")) {
        plan.scope = planning::PlanScope::Vehicle;
        plan.vehicle = vehicle;
    } else {
        plan.kind = kind;
    }
    // The part is set before the keys are read so that "part=none" further on can clear it again.
    plan.part = part;
    // Unknown keys are skipped, and a value that is not a number becomes 0 through toInt.
    for (const QString& word : words.mid(1)) {
        const QString key = word.section('=', 0, 0);
        // The value is everything after the first '=', so a value may itself hold '='.
        const QString value = word.section('=', 1);
        if (key == QLatin1String("km"))
            plan.kilometres = value.toInt();
        else if (key == QLatin1String("h"))
            plan.hours = value.toInt();
        else if (key == QLatin1String("d"))
            plan.days = value.toInt();
        else if (key == QLatin1String("mkm"))
            plan.marginKilometres = value.toInt();
        else if (key == QLatin1String("mh"))
            plan.marginHours = value.toInt();
        else if (key == QLatin1String("md"))
            plan.marginDays = value.toInt();
        else if (key == QLatin1String("part") && value == QLatin1String("none"))
            plan.part = QVariant();
    }
    return plan;
}

// "-" in a history stands for an order or a hand completion entered with no meter; any other word
// is read as a number.
std::optional<double> meterOf(const QString& word) {
    if (word == QLatin1String("-"))
        return std::nullopt;
    return word.toDouble();
}

// No decimals, so 2315.0 prints as "2315"; a missing value gives an empty string, which is what
// the empty expected columns compare against.
QString text(const std::optional<double>& value) {
    return value ? QString::number(*value, 'f', 0) : QString();
}

QString text(const std::optional<qint64>& value) {
    return value ? QString::number(*value) : QString();
}

// An invalid date, as for a plan with no day interval, also prints as empty.
QString text(const QDate& date) {
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

} // namespace

// Drives the due list through the same stores the program writes with, then checks the computed
// rows, the start-up counts, how plans pick up past order lines, and that an order and its reading
// are written together or not at all.
class TestDueList : public QObject {
    Q_OBJECT

private slots:
    // Each row is one vehicle of one kind under one plan label; every expected value is given as
    // text so that an empty string can stand for "no value".
    void dueOfEachHistory_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("plans");   // plans of the label "Vidange", separated by '|'
        // Events are "o date meter part" (an order, with part P for the plan's part and anything
        // else for another part), "r date value" (a reading), "R date value" (a reading on a
        // replaced meter), "h date meter" (done by hand) and "del" (deletes the last order).
        QTest::addColumn<QString>("history"); // events in order, separated by ';'
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("dueDate");
        QTest::addColumn<QString>("dueMeter");
        QTest::addColumn<QString>("remainingDays");
        QTest::addColumn<QString>("remainingMeter");
        QTest::addColumn<QString>("forecast");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("remark");

        // The kind decides the meter unit through unitOfKind; "L'Engin" further down counts hours.
        const QString car = QStringLiteral("Le Vehicule");
        // Distance only: 60,000 due; 58,000 read on 10 June at 8,000 km in 151 days (53 a day),
        // so the 2,000 left are reached on 18 July, within the 30 days' margin.
        QTest::newRow("distance only, due soon by the vehicle's pace")
            << car << "kind km=10000 mkm=1000 md=30"
            << "o 2026-01-10 50000 P; r 2026-06-10 58000" << QDate(2026, 7, 1) << ""
            << "60000"
            << ""
            << "2000"
            << "2026-07-18"
            << "bientôt"
            << "";
        // 50,000 + 10,000 gives 60,000 and 60,000 − 52,100 leaves 7,900; at about 14 km a day
        // (2,100 in 151 days) that is well beyond the 10 days' margin, hence à jour.
        QTest::newRow("distance only, up to date")
            << car << "kind km=10000 mkm=1000 md=10"
            << "o 2026-01-10 50000 P; r 2026-06-10 52100" << QDate(2026, 6, 15) << ""
            << "60000"
            << ""
            << "7900"
            << "2027-12-31"
            << "à jour"
            << "";
        // 2025-05-01 + 365 days is 2026-05-01, 16 days after 15 April, inside the 30 days' margin;
        // with no km interval, no meter value is expected.
        QTest::newRow("days only, within the margin")
            << car << "kind d=365 md=30"
            << "o 2025-05-01 - P" << QDate(2026, 4, 15) << "2026-05-01"
            << ""
            << "16"
            << ""
            << ""
            << "bientôt"
            << "";
        // 2025-05-01 + 180 days is 2025-10-28, and 1 January 2026 is 65 days past it, hence −65
        // and en retard.
        QTest::newRow("days only, late") << car << "kind d=180 md=15"
                                         << "o 2025-05-01 - P" << QDate(2026, 1, 1) << "2025-10-28"
                                         << ""
                                         << "-65"
                                         << ""
                                         << ""
                                         << "en retard"
                                         << "";
        // Due at 50,000 or on 2026-09-01: the 51,000 read is 1,000 past the meter though 78 days
        // remain, and either limit passed makes the row late.
        QTest::newRow("whichever first: the meter before the date")
            << car << "kind km=10000 d=365 mkm=500 md=30"
            << "o 2025-09-01 40000 P; r 2026-06-01 51000" << QDate(2026, 6, 15) << "2026-09-01"
            << "50000"
            << "78"
            << "-1000"
            << "2026-05-08"
            << "en retard"
            << "";
        // Due on 2026-06-01 or at 50,000: 15 June is 14 days past the date while 7,000 km remain,
        // so the date alone makes it late.
        QTest::newRow("whichever first: the date before the meter")
            << car << "kind km=10000 d=365 mkm=500 md=30"
            << "o 2025-06-01 40000 P; r 2026-05-01 43000" << QDate(2026, 6, 15) << "2026-06-01"
            << "50000"
            << "-14"
            << "7000"
            << "2028-06-19"
            << "en retard"
            << "";
        // The order with part X does not count as the plan done, so 50,000 still comes from the
        // order of 40,000 with part P, and 50,000 − 46,100 leaves 3,900.
        QTest::newRow("another part leaves the plan undone")
            << car << "kind km=10000 mkm=500"
            << "o 2025-06-01 40000 P; o 2026-01-05 45000 X; r 2026-02-01 46100" << QDate(2026, 2, 2) << ""
            << "50000"
            << ""
            << "3900"
            << "2026-05-08"
            << "à jour"
            << "";
        // The meter was replaced at 95,000 + whatever it did since the order; the new one starts
        // at 100: 4,100 on it is 99,000 in all, 6,000 before 105,000 (10,100 on the new meter).
        QTest::newRow("a replaced meter counts on")
            << car << "kind km=10000 mkm=500"
            << "o 2026-01-01 95000 P; R 2026-03-01 100; r 2026-05-01 4100" << QDate(2026, 5, 2) << ""
            << "10100"
            << ""
            << "6000"
            << "2026-08-01"
            << "à jour"
            << "";
        // With the order's meter missing and no reading at all, only the day interval gives a due:
        // 2026-03-01 + 180 days is 2026-08-28, 149 days after 1 April.
        QTest::newRow("no reading yet: the days still count")
            << car << "kind km=10000 d=180 mkm=500 md=30"
            << "o 2026-03-01 - P" << QDate(2026, 4, 1) << "2026-08-28"
            << ""
            << "149"
            << ""
            << ""
            << "à jour"
            << "aucun relevé du compteur";
        // Nothing done and nothing read: every value is empty and the row is late with the remark
        // that it was never done.
        QTest::newRow("no reading, never done") << car << "kind km=10000 mkm=500"
                                                << "" << QDate(2026, 4, 1) << ""
                                                << ""
                                                << ""
                                                << ""
                                                << ""
                                                << "en retard"
                                                << "jamais fait";
        // The first reading, 12,000 on 1 January, stands in for a last completion: 12,000 + 10,000
        // is 22,000 and 2027-01-01 is 305 days after 2 March; 22,000 − 15,000 leaves 7,000.
        QTest::newRow("never done: counted from the first reading")
            << car << "kind km=10000 d=365 mkm=500 md=30"
            << "r 2026-01-01 12000; r 2026-03-01 15000" << QDate(2026, 3, 2) << "2027-01-01"
            << "22000"
            << "305"
            << "7000"
            << "2026-07-17"
            << "à jour"
            << "jamais fait";
        // The hand completion on 2026-02-01 at 21,500 replaces the older order: 31,500 and
        // 2027-02-01 follow, and its meter is also a reading, so 10,000 remain.
        QTest::newRow("done by hand after the order")
            << car << "kind km=10000 d=365 mkm=500 md=30"
            << "o 2025-01-01 10000 P; h 2026-02-01 21500" << QDate(2026, 3, 1) << "2027-02-01"
            << "31500"
            << "337"
            << "10000"
            << "2027-01-12"
            << "à jour"
            << "fait à la main";
        // With no part, only the hand completion counts; its missing meter is estimated halfway
        // between 10,000 and 12,000 read ten days either side, so 11,000 + 10,000 gives 21,000 and
        // 21,000 − 12,000 leaves 9,000.
        QTest::newRow("done by hand without a meter: estimated between readings")
            << car << "kind km=10000 mkm=500 part=none"
            << "r 2026-01-01 10000; h 2026-01-11 -; r 2026-01-21 12000" << QDate(2026, 1, 22) << ""
            << "21000"
            << ""
            << "9000"
            << "2026-04-21"
            << "à jour"
            << "compteur estimé";
        // The last order goes: its reading and its completion with it, the one before counts again.
        QTest::newRow("an order deleted reopens the one before")
            << car << "kind km=10000 mkm=500"
            << "o 2025-06-01 30000 P; o 2026-01-01 40000 P; r 2026-02-01 41000; del" << QDate(2026, 2, 2)
            << ""
            << "40000"
            << ""
            << "-1000"
            << "2026-01-10"
            << "en retard"
            << "";
        // The kind's plan would give 50,000; the vehicle's gives 45,000, so 1,000 remain; at about
        // 68 km a day (4,000 in 59 days) that is 16 March, within 30 days, hence bientôt though
        // 1,000 exceeds the 500 km margin.
        QTest::newRow("a vehicle's own plan overrides its kind's")
            << car << "kind km=10000 mkm=500 md=30|veh km=5000 mkm=500 md=30"
            << "o 2026-01-01 40000 P; r 2026-03-01 44000" << QDate(2026, 3, 2) << ""
            << "45000"
            << ""
            << "1000"
            << "2026-03-16"
            << "bientôt"
            << "";
        // The subdivision's 20,000 replaces the kind's 10,000: 40,000 + 20,000 gives 60,000,
        // leaving 16,000 after 44,000.
        QTest::newRow("a subdivision's plan overrides the kind's")
            << car << "kind km=10000 mkm=500|sub km=20000 mkm=500"
            << "o 2026-01-01 40000 P; r 2026-03-01 44000" << QDate(2026, 3, 2) << ""
            << "60000"
            << ""
            << "16000"
            << "2026-10-23"
            << "à jour"
            << "";
        // The expected 3,500 comes from h=500 and not from km: 3,000 + 500, 200 hours left after
        // 3,300; at about 5 hours a day that is 10 April, within 45 days, hence bientôt though 200
        // exceeds the 50 hours' margin.
        QTest::newRow("a machine counts hours")
            << QStringLiteral("L'Engin") << "kind km=10000 h=500 mh=50 md=45"
            << "o 2026-01-01 3000 P; r 2026-03-01 3300" << QDate(2026, 3, 2) << ""
            << "3500"
            << ""
            << "200"
            << "2026-04-10"
            << "bientôt"
            << "";
    }

    // Builds a fresh database per row, writes the plans and replays the history in order, then
    // keeps only the rows of the vehicle under test.
    void dueOfEachHistory() {
        QFETCH(QString, kind);
        QFETCH(QString, plans);
        QFETCH(QString, history);
        QFETCH(QDate, today);
        QFETCH(QString, dueDate);
        QFETCH(QString, dueMeter);
        QFETCH(QString, remainingDays);
        QFETCH(QString, remainingMeter);
        QFETCH(QString, forecast);
        QFETCH(QString, status);
        QFETCH(QString, remark);

        PlanningFixture f;
        // The part and the other part are added after the vehicle, and every "o" event picks one
        // of the two.
        const QVariant vehicle = f.addVehicle(kind);
        const QVariant part = f.addPart(QStringLiteral("Vidange moteur"));
        const QVariant other = f.addPart(QStringLiteral("Plaquettes"));
        // Another vehicle of the same kind with its own history, which must not leak into this one.
        const QVariant neighbour = f.addVehicle(kind, QStringLiteral("Voisin"));
        // The neighbour's order carries the plan's part and an extreme meter three days before
        // today, so any leak would show as a wrong last meter or a just-done plan on the vehicle
        // under test.
        f.addOrder(neighbour, today.addDays(-3), 999999, {part});

        // Holds the id of the plan added last; "h" events mark that plan done, which in the
        // override rows is the vehicle's or subdivision's plan.
        QVariant plan;
        for (const QString& text : plans.split('|'))
            plan = planning::Plans(f.connection()).add(planFrom(text, f, vehicle, kind, part));
        // Only the latest order is kept, so "del" removes the most recent "o" before it.
        QVariant lastOrder;
        for (const QString& event : history.split(';', Qt::SkipEmptyParts)) {
            // simplified drops the space left after each ';' so that the first word is the event
            // letter.
            const QStringList words = event.simplified().split(' ');
            const QDate day = QDate::fromString(words.value(1), Qt::ISODate);
            const QString what = words.value(0);
            if (what == QLatin1String("r") || what == QLatin1String("R")) {
                // The flag is true only for "R", which records the reading as the first one on a
                // replaced meter.
                f.addReading(vehicle, day, words.value(2).toDouble(), what == QLatin1String("R"),
                             planning::unitOfKind(kind));
            } else if (what == QLatin1String("o")) {
                // The fourth word picks the line's part: P gives the plan's part, anything else
                // the other part.
                lastOrder = f.addOrder(vehicle, day, meterOf(words.value(2)),
                                       {words.value(3) == QLatin1String("P") ? part : other});
            } else if (what == QLatin1String("h")) {
                const std::optional<double> meter = meterOf(words.value(2));
                // The extra arguments are left empty; the date and optional meter are what the due
                // list reads back.
                planning::Completions(f.connection()).markDone(vehicle, plan, day, meter, {}, {});
                // A hand completion with a meter also writes a reading, so the vehicle's last
                // meter moves with it.
                if (meter)
                    f.addReading(vehicle, day, *meter, false, planning::unitOfKind(kind));
            } else if (what == QLatin1String("del")) {
                // The two counts that follow check that the order's own reading and completions
                // went with it, which is what lets the earlier order count again.
                f.deleteOrder(lastOrder);
                QCOMPARE(f.count("select count(*) from RELEVE_COMPTEUR where ID_REPARATION = :O",
                                 {{"O", lastOrder}}),
                         0);
                QCOMPARE(f.count("select count(*) from ENTRETIEN_EFFECTUE where ID_REPARATION = :O",
                                 {{"O", lastOrder}}),
                         0);
            }
        }

        // The list holds every vehicle, the neighbour included, so rows are filtered by the
        // vehicle's id.
        QVector<planning::DueRow> mine;
        for (const planning::DueRow& row : planning::DueList(f.connection()).compute(today))
            if (row.vehicle == vehicle)
                mine << row;
        // Exactly one row, so a kind plan overridden by a vehicle or subdivision plan of the same
        // label yields no row of its own.
        QCOMPARE(mine.size(), 1);
        const planning::DueRow& row = mine.first();
        QCOMPARE(text(row.dueDate), dueDate);
        QCOMPARE(text(row.dueMeter), dueMeter);
        QCOMPARE(text(row.remainingDays), remainingDays);
        QCOMPARE(text(row.remainingMeter), remainingMeter);
        QCOMPARE(text(row.forecastDate), forecast);
        QCOMPARE(planning::statusText(row.status), status);
        // Containment rather than equality, so the remark may hold more than the expected phrase;
        // the remark is printed when it fails.
        QVERIFY2(row.remark.contains(remark), qPrintable(row.remark));
    }

    // The notice counts what is late, and what is not late but expected within 30 days.
    void noticeCounts() {
        // An empty fixture, with one plan of 100 days and a 10 days' margin for the kind.
        PlanningFixture f;
        const QVariant part = f.addPart(QStringLiteral("Vidange moteur"));
        planning::Plan plan;
        plan.label = QStringLiteral("Vidange");
        plan.kind = QStringLiteral("Le Vehicule");
        plan.days = 100;
        plan.marginDays = 10;
        plan.part = part;
        planning::Plans(f.connection()).add(plan);
        const QDate today(2026, 6, 1);
        // Late, due in 20 days ("bientôt" only within 10 days but expected within 30), due in 60.
        for (const int daysAgo : {120, 80, 40}) {
            const QVariant vehicle = f.addVehicle(QStringLiteral("Le Vehicule"));
            f.addOrder(vehicle, today.addDays(-daysAgo), std::nullopt, {part});
        }
        // The late vehicle is 20 days past due, the second is due in 20 days and counts as soon by
        // the 30 days of the notice, and the third, due in 60, counts in neither.
        const planning::DueCounts counts =
            planning::countDue(planning::DueList(f.connection()).compute(today), today);
        QCOMPARE(counts.overdue, 1);
        QCOMPARE(counts.soon, 1);
        QCOMPARE(planning::noticeText(counts),
                 QStringLiteral("1 entretiens en retard, 1 à prévoir sous 30 jours"));
    }

    // A plan made after the orders takes the lines of its part already there; a plan that changes
    // its part leaves the old part's lines, and its deletion its completions by hand.
    void plansTakeTheirPartsHistory() {
        // The two orders are written before any plan exists, so no completion is there yet.
        PlanningFixture f;
        const QVariant vehicle = f.addVehicle(QStringLiteral("Le Camion"));
        const QVariant oil = f.addPart(QStringLiteral("Huile"));
        const QVariant filter = f.addPart(QStringLiteral("Filtre"));
        f.addOrder(vehicle, QDate(2025, 3, 1), 100000, {oil});
        f.addOrder(vehicle, QDate(2025, 9, 1), 120000, {oil, filter});
        QCOMPARE(f.count("select count(*) from ENTRETIEN_EFFECTUE"), 0);

        planning::Plan plan;
        plan.label = QStringLiteral("Vidange");
        plan.kind = QStringLiteral("Le Camion");
        plan.kilometres = 20000;
        plan.part = oil;
        const planning::Plans plans(f.connection());
        // Adding the plan turns both earlier oil lines into completions; the highest meter shows
        // the later order at 120,000 among them.
        plan.id = plans.add(plan);
        QCOMPARE(f.count("select count(*) from ENTRETIEN_EFFECTUE where ID_PIECES = :P", {{"P", oil}}), 2);
        QCOMPARE(f.count("select max(COMPTEUR_EFFECTUE) from ENTRETIEN_EFFECTUE"), 120000);

        // A completion by hand without a meter, made before the part changes, to show it survives
        // the change but not the removal.
        planning::Completions(f.connection())
            .markDone(vehicle, plan.id, QDate(2025, 10, 1), std::nullopt, {}, {});
        // Switching the part to the filter drops both oil lines and takes the filter line of the
        // second order, the only order that has one.
        plan.part = filter;
        plans.change(plan);
        QCOMPARE(f.count("select count(*) from ENTRETIEN_EFFECTUE where ID_PIECES = :P", {{"P", oil}}), 0);
        QCOMPARE(f.count("select count(*) from ENTRETIEN_EFFECTUE where ID_PIECES = :P", {{"P", filter}}), 1);

        // Removing the plan takes every completion with it, the one marked by hand included.
        plans.remove(plan.id);
        QCOMPARE(f.count("select count(*) from ENTRETIEN_EFFECTUE"), 0);
        QCOMPARE(f.count("select count(*) from PLAN_ENTRETIEN"), 0);
    }

    // An order that changes vehicle or date takes its reading and its completions along.
    void anOrderChangedMovesItsReadingAndCompletions() {
        // The two vehicles are of different kinds, so moving the order also changes the unit its
        // reading is kept in.
        PlanningFixture f;
        const QVariant first = f.addVehicle(QStringLiteral("Le Vehicule"), QStringLiteral("Premier"));
        const QVariant second = f.addVehicle(QStringLiteral("L'Engin"), QStringLiteral("Second"));
        const QVariant part = f.addPart(QStringLiteral("Vidange"));
        planning::Plan plan;
        plan.label = QStringLiteral("Vidange");
        plan.kind = QStringLiteral("Le Vehicule");
        plan.kilometres = 10000;
        plan.part = part;
        planning::Plans(f.connection()).add(plan);
        const QVariant order = f.addOrder(first, QDate(2026, 1, 5), 5000, {part});

        // The order's header is read back whole and altered, as the order screen would pass it to
        // changeOrder.
        QVariantHash header = f.connection().execute(
            QStringLiteral("select * from REPARATION where ID_REPARATION = :O"), {{"O", order}});
        // The key is removed and inserted again so the header keeps the same order id under that
        // name.
        header.remove(QStringLiteral("ID_REPARATION"));
        header.insert(QStringLiteral("ID_REPARATION"), order);
        header.insert(QStringLiteral("ID_VEHICULE"), second);
        header.insert(QStringLiteral("DATE_ACHEVEMENT"), QDate(2026, 2, 7));
        header.insert(QStringLiteral("NUM_REPARATION"), QStringLiteral("B-77"));
        // A new vehicle, completion date and number are written through the order store, which
        // must carry them to the order's reading and completions.
        orders::OrderStore::of(f.connection()).changeOrder(header);

        const QVariantHash reading = f.check->execute(
            QStringLiteral(
                "select ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE from RELEVE_COMPTEUR "
                "where ID_REPARATION = :O"),
            {{"O", order}});
        QCOMPARE(reading.value("ID_VEHICULE").toInt(), second.toInt());
        QCOMPARE(reading.value("DATE_RELEVE").toDate(), QDate(2026, 2, 7));
        QCOMPARE(reading.value("VALEUR_RELEVE").toDouble(), 5000.0);
        // The reading now belongs to the second vehicle, of kind "L'Engin", and is kept in hours.
        QCOMPARE(reading.value("UNITE_RELEVE").toString(), QStringLiteral("h"));
        const QVariantHash done = f.check->execute(
            QStringLiteral("select ID_VEHICULE, DATE_EFFECTUE, NUM_REPARATION from ENTRETIEN_EFFECTUE "
                           "where ID_REPARATION = :O"),
            {{"O", order}});
        QCOMPARE(done.value("ID_VEHICULE").toInt(), second.toInt());
        QCOMPARE(done.value("DATE_EFFECTUE").toDate(), QDate(2026, 2, 7));
        // The due list names the order by its number as it now stands.
        QCOMPARE(done.value("NUM_REPARATION").toString(), QStringLiteral("B-77"));
    }

    // A reading that the database refuses with the order calls the whole order off: nothing of it
    // is written, neither the order nor its reading.
    void theOrderAndItsReadingLandTogether() {
        // The trigger throws on every reading insert, so any order written with a meter must fail.
        PlanningFixture f;
        const QVariant vehicle = f.addVehicle(QStringLiteral("Le Vehicule"));
        // Created through the checking connection with Firebird's exception and trigger
        // statements.
        f.check->execute(QStringLiteral("create exception REFUS 'Relevé refusé par le test'"));
        f.check->execute(QStringLiteral("create trigger REFUS_RELEVE for RELEVE_COMPTEUR before insert as "
                                        "begin exception REFUS; end"));
        // The program's connection is closed and opened again after the trigger exists, so it
        // works against the changed database.
        f.dm->connection().close();
        f.dm->openDatabase(f.site.site().workingFolderPath(QStringLiteral("ATELIER.TRV")));
        const int orders = f.count("select count(*) from REPARATION");
        // No lines and a meter of 1,000, so the only extra row the order would bring is its
        // reading.
        const auto addWithReading = [&] { f.addOrder(vehicle, QDate(2026, 1, 1), 1000, QVariantList()); };
        // The refused reading surfaces as a DbError, and the counts after it show the order row
        // was not kept either.
        QVERIFY_THROWS_EXCEPTION(da::DbError, addWithReading());
        QCOMPARE(f.count("select count(*) from REPARATION"), orders);
        QCOMPARE(f.count("select count(*) from RELEVE_COMPTEUR"), 0);
    }
};

QTEST_MAIN(TestDueList)
#include "tst_due_list.moc"
