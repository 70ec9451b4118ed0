// The rules of the checks over a folder seeded with one mistake (or a near miss) each, the
// checks window: accepting a finding, a finding that changes, opening its record.
#include "CheckFixture.h"
#include "checks/AcceptedFindings.h"
#include "checks/CheckRun.h"
#include "checks/Rules.h"
#include "checks/U_Controles.h"
#include "dataaccess/Dataset.h"
#include "kit/DateBox.h"
#include "kit/Grid.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

using Setup = std::function<void(CheckFixture&)>;
// Lets a std::function be a data column, so each row of ruleFindsItsMistake carries the code that
// seeds its own mistake.
Q_DECLARE_METATYPE(Setup)

namespace {

// Ten days before the fixture's today, so orders on it are neither in the future nor older than
// rule 3's default delay of 30 days.
const QDate day{2024, 3, 1};

// Fields of an external order. The provider name is GARAGE whatever the key, and the rows that use
// key 0 rely on that name being there.
QVariantHash externe(const QVariant& provider, const QString& invoice) {
    return {{QStringLiteral("INT_EXT"), QStringLiteral("externe")},
            {QStringLiteral("ID_ENTRETIEN"), provider},
            {QStringLiteral("NOM_ENTRETIEN"), QStringLiteral("GARAGE")},
            {QStringLiteral("NUM_FACTURE"), invoice}};
}

// An order that copied its subdivision, vehicle and driver as they are now.
QVariantHash copied(CheckFixture& f, const QVariant& subdivision, const QVariant& vehicle,
                    const QVariant& driver) {
    // Reads the vehicle's name and plate as they are at this moment. A later rename or delete is
    // what makes the order's copy differ.
    const QVariantHash v = f.check->execute("select NOM_VEHICULE, IMATRTICULE_VEHICULE from VEHICULE where "
                                            "ID_VEHICULE = :V",
                                            {{"V", vehicle}});
    return {{"ID_SUBDIVISION", subdivision},
            {"LEB_SUBDIVISION",
             f.check->scalar("select LEB_SUBDIVISION from SUBDIVISION where ID_SUBDIVISION = :S",
                             {{"S", subdivision}})},
            {"ID_VEHICULE", vehicle},
            {"NOM_VEHICULE", v.value("NOM_VEHICULE")},
            {"IMATRTICULE_VEHICULE", v.value("IMATRTICULE_VEHICULE")},
            {"ID_CHAUFFEUR", driver},
            {"NOM_CHAUFFEUR", f.check->scalar("select NOM_CHAUFFEUR from CHAUFFEUR where ID_CHAUFFEUR = :C",
                                              {{"C", driver}})}};
}

// Seeds one part and one order per price, each with a line of quantity 1. For {10, 11, 12, 10,
// 110} the median is 11, and 110 is ten times it. For {10, 11, 12, 10, 50}, 50 stays under 5 × 11
// = 55.
void partPrices(CheckFixture& f, const QList<double>& prices) {
    const QVariant part = f.addPart("Plaquettes de frein");
    for (const double price : prices)
        f.addLine(f.addOrder(day), price, 1, part);
}

} // namespace

// Each test gets a fresh fixture, built in init and dropped in cleanup.
class TestChecks : public QObject {
    Q_OBJECT

    std::unique_ptr<CheckFixture> f;

    // Runs every rule with a scope that sets only today, using the settings stored in the folder.
    // Acceptances are not marked on the result; aChangedFindingShowsAgain calls mark() for that.
    QList<checks::Finding> runAll() const {
        checks::CheckScope scope;
        scope.today = f->today;
        return *checks::CheckRun(f->connection(), checks::CheckSettings::read(f->connection())).run(scope);
    }

private slots:
    // Qt Test calls init before each test function and before each data row, so every row starts
    // from an empty folder.
    void init() { f = std::make_unique<CheckFixture>(); }
    // The record opener and user name provider are process-wide hooks. Clearing them keeps one
    // test's hooks out of the next, and the fixture goes last.
    void cleanup() {
        checks::setRecordOpener({});
        checks::setUserNameProvider({});
        f.reset();
    }

    // Each rule finds its mistake, and leaves alone what only looks like one.
    void ruleFindsItsMistake_data() {
        // Each row names the rule under test, the code that seeds the folder, how many findings
        // that rule must give, and text each finding must contain.
        QTest::addColumn<int>("rule");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("problem");

        // The lines total 500 before tax and 595 with tax, and 1000 matches neither.
        QTest::newRow("1 amount differs from its lines") << 1 << Setup([](CheckFixture& f) {
            f.addLine(f.addOrder(day, {{"MONTANT_REPARATION", 1000.0}}), 100, 5);
        }) << 1 << "ne correspond pas";
        // 500.01 is within a cent of the 500 before tax, so it counts as equal.
        QTest::newRow("1 amount is the lines before tax within a cent") << 1 << Setup([](CheckFixture& f) {
            f.addLine(f.addOrder(day, {{"MONTANT_REPARATION", 500.01}}), 100, 5);
        }) << 0 << "";
        // The total with tax is accepted as well: 595 is 100 × 5 at 19 %.
        QTest::newRow("1 amount is the lines with tax") << 1 << Setup([](CheckFixture& f) {
            f.addLine(f.addOrder(day, {{"MONTANT_REPARATION", 595.0}}), 100, 5);
        }) << 0 << "";
        // The amount keeps addOrder's 0, which reads as never typed, so it is not compared with
        // the lines.
        QTest::newRow("1 amount never typed")
            << 1 << Setup([](CheckFixture& f) { f.addLine(f.addOrder(day), 100, 5); }) << 0 << "";

        // Same provider, with numbers that differ only by case and a trailing space. Both orders
        // are reported, hence two findings.
        QTest::newRow("2 invoice twice at one provider") << 2 << Setup([](CheckFixture& f) {
            const QVariant provider = f.addProvider("GARAGE");
            f.addOrder(day, externe(provider, "F-12"));
            f.addOrder(day.addDays(-20), externe(provider, "f-12 "));
        }) << 2 << "Même n° de facture";
        // Invoice numbers are only compared within one provider.
        QTest::newRow("2 one invoice number at two providers") << 2 << Setup([](CheckFixture& f) {
            f.addOrder(day, externe(f.addProvider("GARAGE"), "F-12"));
            f.addOrder(day, externe(f.addProvider("AUTRE"), "F-12"));
        }) << 0 << "";
        QTest::newRow("2 purchase order twice in a year") << 2 << Setup([](CheckFixture& f) {
            // Lines are added so the older order, 66 days before today, does not also trip rule 3.
            f.addLine(f.addOrder(QDate(2024, 1, 5), {{"NUM_BON_COMMANDE", "BC-7"}}), 10, 1);
            f.addLine(f.addOrder(QDate(2024, 2, 20), {{"NUM_BON_COMMANDE", "BC-7"}}), 10, 1);
        }) << 2 << "Même n° de bon de commande";
        // Only 40 days apart but in two calendar years, so not a duplicate: the year counts, not
        // the gap.
        QTest::newRow("2 purchase order again the next year") << 2 << Setup([](CheckFixture& f) {
            f.addLine(f.addOrder(QDate(2023, 12, 1), {{"NUM_BON_COMMANDE", "BC-7"}}), 10, 1);
            f.addLine(f.addOrder(QDate(2024, 1, 10), {{"NUM_BON_COMMANDE", "BC-7"}}), 10, 1);
        }) << 0 << "";

        // 100 days old, against the default delay of 30.
        QTest::newRow("3 old order without lines")
            << 3 << Setup([](CheckFixture& f) { f.addOrder(f.today.addDays(-100)); }) << 1
            << "sans aucune ligne";
        // 10 days old, still within the delay.
        QTest::newRow("3 recent order without lines")
            << 3 << Setup([](CheckFixture& f) { f.addOrder(f.today.addDays(-10)); }) << 0 << "";
        QTest::newRow("3 old order with a line")
            << 3 << Setup([](CheckFixture& f) { f.addLine(f.addOrder(f.today.addDays(-100)), 10, 1); }) << 0
            << "";

        // Quantity 0 makes both totals 0, and the amount left at 0 keeps rule 1 quiet.
        QTest::newRow("4 quantity zero")
            << 4 << Setup([](CheckFixture& f) { f.addLine(f.addOrder(day), 10, 0); }) << 1
            << "Quantité nulle";
        QTest::newRow("4 negative price")
            << 4 << Setup([](CheckFixture& f) { f.addLine(f.addOrder(day), -5, 1); }) << 1
            << "Prix nul ou négatif";
        QTest::newRow("4 price ten times the part's median") << 4 << Setup([](CheckFixture& f) {
            // Only the 110 line is reported; the four lines near the median are left alone.
            partPrices(f, {10, 11, 12, 10, 110});
        }) << 1 << "au-dessus du prix habituel";
        QTest::newRow("4 price under five times the median") << 4 << Setup([](CheckFixture& f) {
            partPrices(f, {10, 11, 12, 10, 50});
        }) << 0 << "";

        QTest::newRow("5 invoice before the purchase order") << 5 << Setup([](CheckFixture& f) {
            // Only the invoice date is set; the order and completion dates stay on day.
            f.addOrder(day, {{"DATE_FACTURE", day.addDays(-3)}});
        }) << 1 << "Facture datée avant la commande";
        QTest::newRow("5 maintenance before the purchase order") << 5 << Setup([](CheckFixture& f) {
            f.addOrder(day, {{"DATE_ACHEVEMENT", day.addDays(-1)}});
        }) << 1 << "Maintenance datée avant";
        QTest::newRow("5 payment due before the invoice") << 5 << Setup([](CheckFixture& f) {
            // The invoice is two days after the order but payment is due one day after, so payment
            // comes before the invoice.
            f.addOrder(day, {{"DATE_FACTURE", day.addDays(2)}, {"DATE_PAIMENT", day.addDays(1)}});
        }) << 1 << "Échéance de paiement avant la facture";
        QTest::newRow("5 a date in the future") << 5 << Setup([](CheckFixture& f) {
            // Five days past the fixture's today, which runAll gives the run.
            f.addOrder(day, {{"DATE_PAIMENT", f.today.addDays(5)}});
        }) << 1 << "dans le futur";
        QTest::newRow("5 dates before 1990")
            << 5 << Setup([](CheckFixture& f) { f.addLine(f.addOrder(QDate(1989, 5, 1)), 10, 1); }) << 2
            << "avant 1990";
        QTest::newRow("5 dates in order, payment due today") << 5 << Setup([](CheckFixture& f) {
            // Payment due on today itself does not count as future.
            f.addOrder(day, {{"DATE_FACTURE", day.addDays(3)}, {"DATE_PAIMENT", f.today}});
        }) << 0 << "";

        QTest::newRow("6 vehicle renamed since") << 6 << Setup([](CheckFixture& f) {
            const QVariant s = f.addSubdivision("ANNEXE NORD");
            const QVariant v = f.addVehicle("CAMION A", "123-45", s);
            f.addOrder(day, copied(f, s, v, f.addDriver("ALI", s)));
            // The rename comes after copied() read the name, so the order holds CAMION A while the
            // vehicle is now CAMION B.
            f.run("update VEHICULE set NOM_VEHICULE = 'CAMION B' where ID_VEHICULE = :V", {{"V", v}});
        }) << 1 << "Véhicule renommé";
        QTest::newRow("6 driver deleted since") << 6 << Setup([](CheckFixture& f) {
            const QVariant s = f.addSubdivision("ANNEXE NORD");
            const QVariant c = f.addDriver("ALI", s);
            f.addOrder(day, copied(f, s, f.addVehicle("CAMION A", "123-45", s), c));
            // Deleted through its procedure after the order copied the driver's name.
            f.run("execute procedure CHAUFFEUR_DEL(:C)", {{"C", c}});
        }) << 1 << "Chauffeur supprimé";
        QTest::newRow("6 copies as the records are") << 6 << Setup([](CheckFixture& f) {
            const QVariant s = f.addSubdivision("ANNEXE NORD");
            f.addOrder(day, copied(f, s, f.addVehicle("CAMION A", "123-45", s), f.addDriver("ALI", s)));
        }) << 0 << "";
        // No order at all here: rule 6 also reports a reference record left pointing at a deleted
        // subdivision.
        QTest::newRow("6 vehicle of a deleted subdivision") << 6 << Setup([](CheckFixture& f) {
            const QVariant s = f.addSubdivision("ANNEXE SUD");
            f.addVehicle("CAMION A", "123-45", s);
            f.run("execute procedure SUBDIVISION_DEL(:S)", {{"S", s}});
        }) << 1 << "annexe supprimée";
        QTest::newRow("6 part of a deleted family") << 6 << Setup([](CheckFixture& f) {
            // Seeds through insert directly, so the family key can reach the part.
            const QVariant family = f.insert("FAMILLIES_PIECES_INS", {{"FAMILLIE_PIECES", "FREINAGE"}});
            f.insert("BIB_PIECES_INS", {{"LIBELLE_PIECES", "Disque"}, {"ID_FAMILLIE_PIECES", family}});
            f.run("execute procedure FAMILLIES_PIECES_DEL(:F)", {{"F", family}});
        }) << 1 << "famille supprimée";

        QTest::newRow("7 vehicle of another subdivision") << 7 << Setup([](CheckFixture& f) {
            const QVariant north = f.addSubdivision("ANNEXE NORD");
            const QVariant south = f.addSubdivision("ANNEXE SUD");
            // The order's subdivision is north but the vehicle belongs to south. The driver
            // matches, so there is one finding.
            f.addOrder(
                day, copied(f, north, f.addVehicle("CAMION A", "123-45", south), f.addDriver("ALI", north)));
        }) << 1 << "Véhicule d'une autre annexe";
        QTest::newRow("7 driver of another subdivision") << 7 << Setup([](CheckFixture& f) {
            const QVariant north = f.addSubdivision("ANNEXE NORD");
            const QVariant south = f.addSubdivision("ANNEXE SUD");
            f.addOrder(
                day, copied(f, north, f.addVehicle("CAMION A", "123-45", north), f.addDriver("ALI", south)));
        }) << 1 << "Chauffeur d'une autre annexe";
        QTest::newRow("7 all of one subdivision") << 7 << Setup([](CheckFixture& f) {
            const QVariant north = f.addSubdivision("ANNEXE NORD");
            f.addOrder(
                day, copied(f, north, f.addVehicle("CAMION A", "123-45", north), f.addDriver("ALI", north)));
        }) << 0 << "";

        QTest::newRow("8 interne with a provider") << 8 << Setup([](CheckFixture& f) {
            // Starts from an external order with a real provider, then turns it back to interne.
            QVariantHash order = externe(f.addProvider("GARAGE"), "");
            order.insert("INT_EXT", "interne");
            f.addOrder(day, order);
        }) << 1 << "« interne » avec un prestataire";
        QTest::newRow("8 externe without a provider") << 8 << Setup([](CheckFixture& f) {
            f.addOrder(day, externe(0, ""));
            // Key 0 and then an empty provider name. The update has no where clause and touches
            // every order; this is the only one.
            f.run("update REPARATION set NOM_ENTRETIEN = ''");
        }) << 1 << "« externe » sans prestataire";
        QTest::newRow("8 provider key 0 with a name")
            << 8 << Setup([](CheckFixture& f) { f.addOrder(day, externe(0, "")); }) << 1 << "sans clé";
        QTest::newRow("8 externe with its provider")
            << 8 << Setup([](CheckFixture& f) { f.addOrder(day, externe(f.addProvider("GARAGE"), "F-1")); })
            << 0 << "";

        QTest::newRow("9 meter going back") << 9 << Setup([](CheckFixture& f) {
            const QVariant v = f.addVehicle("CAMION A", "123-45", f.addSubdivision("NORD"));
            f.addReading(v, day, 10000);
            // 9000 ten days after 10000.
            f.addReading(v, day.addDays(10), 9000);
        }) << 1 << "Compteur en baisse";
        QTest::newRow("9 implausible jump") << 9 << Setup([](CheckFixture& f) {
            const QVariant v = f.addVehicle("CAMION A", "123-45", f.addSubdivision("NORD"));
            f.addReading(v, day, 10000);
            // 30000 km in two days is found, while 2000 km in two days below is not.
            f.addReading(v, day.addDays(2), 40000);
        }) << 1 << "Saut de compteur";
        QTest::newRow("9 plausible use") << 9 << Setup([](CheckFixture& f) {
            const QVariant v = f.addVehicle("CAMION A", "123-45", f.addSubdivision("NORD"));
            f.addReading(v, day, 10000);
            f.addReading(v, day.addDays(2), 12000);
        }) << 0 << "";
        QTest::newRow("9 meter replaced") << 9 << Setup([](CheckFixture& f) {
            const QVariant v = f.addVehicle("CAMION A", "123-45", f.addSubdivision("NORD"));
            f.addReading(v, day, 10000);
            // The reading of 50 is marked as a meter replacement, so the drop from 10000 is not a
            // going back. The 2000 later counts on from 50.
            f.addReading(v, day.addDays(2), 50, true);
            f.addReading(v, day.addDays(20), 2000);
        }) << 0 << "";

        QTest::newRow("10 words spell the amount") << 10 << Setup([](CheckFixture& f) {
            // The words read 49250, the same as the amount.
            f.addOrder(day, {{"MONTANT_REPARATION", 49250.0},
                             {"LETTRE_FACTURE", "Quarante-neuf mille deux cent cinquante dinars"}});
        }) << 0 << "";
        QTest::newRow("10 words spell another amount") << 10 << Setup([](CheckFixture& f) {
            // The amount's digits are swapped while the words still say 49250.
            f.addOrder(day, {{"MONTANT_REPARATION", 49205.0},
                             {"LETTRE_FACTURE", "Quarante-neuf mille deux cent cinquante dinars"}});
        }) << 1 << "ne dit pas le Montant HT";
        QTest::newRow("10 words that are no amount") << 10 << Setup([](CheckFixture& f) {
            // Text that does not read as a number at all.
            f.addOrder(day, {{"MONTANT_REPARATION", 100.0}, {"LETTRE_FACTURE", "voir facture jointe"}});
        }) << 1 << "ne se lit pas";
    }
    void ruleFindsItsMistake() {
        QFETCH(int, rule);
        QFETCH(Setup, setup);
        QFETCH(int, expected);
        QFETCH(QString, problem);
        setup(*f);
        // Each finding must come from the row's rule and contain its text, and it counts down
        // `expected`. A finding of any other rule fails the row at once.
        for (const checks::Finding& finding : runAll()) {
            if (finding.rule == rule) {
                --expected;
                // With an empty problem text, contains() is always true. Rows expecting nothing
                // rely on the final count instead: one stray finding leaves it at -1.
                QVERIFY2(finding.problem.contains(problem), qPrintable(finding.problem));
            } else {
                // One mistake, one rule: the others stay quiet on it.
                QVERIFY2(false, qPrintable(QStringLiteral("rule %1 also found: %2 (%3)")
                                               .arg(finding.rule)
                                               .arg(finding.problem, finding.figures)));
            }
        }
        // Zero means the rule gave exactly the expected number, neither fewer nor more.
        QCOMPARE(expected, 0);
    }

    // The period and the subdivision chosen narrow the orders looked at; a duplicate is still
    // found when its twin lies outside them.
    void scopeNarrowsTheOrders() {
        const QVariant north = f->addSubdivision("NORD");
        const QVariant south = f->addSubdivision("SUD");
        // B-1 dated 2024-01-05 in north and B-2 dated 2024-02-20 in south share a purchase order
        // in one year. They have no lines, but only the duplicate rule runs.
        f->addOrder(QDate(2024, 1, 5), {{"NUM_BON_COMMANDE", "BC-7"}, {"ID_SUBDIVISION", north}});
        f->addOrder(QDate(2024, 2, 20), {{"NUM_BON_COMMANDE", "BC-7"}, {"ID_SUBDIVISION", south}});
        checks::CheckScope scope;
        scope.today = f->today;
        scope.rules = {checks::rule::duplicate};
        // From 1 February only B-2 is in scope, yet its finding still names its twin B-1.
        scope.from = QDate(2024, 2, 1);
        const checks::CheckRun run(f->connection(), checks::CheckSettings::read(f->connection()));
        QList<checks::Finding> found = run.runRule(checks::rule::duplicate, scope);
        QCOMPARE(found.size(), 1);
        QVERIFY(found.first().figures.contains("B-1"));
        scope.from = {};
        // With no start date but only north in scope, B-1 is the order looked at and its finding
        // names B-2.
        scope.subdivision = north;
        found = run.runRule(checks::rule::duplicate, scope);
        QCOMPARE(found.size(), 1);
        QVERIFY(found.first().figures.contains("B-2"));
    }

    // Accepting hides the finding on the next run and names who accepted it and why; asked
    // for, it shows with them.
    void acceptingHidesTheFindingAndNamesWhoAccepted() {
        f->addLine(f->addOrder(day, {{"MONTANT_REPARATION", 1000.0}}), 100, 5);
        // Whatever this returns is recorded as the person who accepted.
        checks::setUserNameProvider([] { return QStringLiteral("KARIM"); });
        TF_Controles window(f->connection());
        // Watches the list's model stay consistent as the accepted row is removed and later shown
        // again.
        QAbstractItemModelTester tester(window.list());
        window.setRunInline(true);
        window.dateFrom->setDate({});
        // Only rule 1 runs, so the one row is the amount finding.
        window.chooseRules({checks::rule::amount});
        QVERIFY(window.run());
        QCOMPARE(window.list()->rowCount(), 1);
        window.list()->setCurrentRow(0);
        // Queued before accepting, since acceptCurrent asks for the reason through the dialog
        // service.
        f->dialogs->answerInput("Remise accordée par le garage");
        QVERIFY(window.acceptCurrent());
        // The accepted row leaves the list at once, without a new run.
        QCOMPARE(window.list()->rowCount(), 0);

        // A second window shows the acceptance was stored in the folder, not only held by the
        // first window.
        TF_Controles again(f->connection());
        again.setRunInline(true);
        again.dateFrom->setDate({});
        QVERIFY(again.run());
        QCOMPARE(again.list()->rowCount(), 0);
        // Showing accepted findings needs no new run: the row comes back with who, why and when.
        again.showAccepted->setChecked(true);
        QCOMPARE(again.list()->rowCount(), 1);
        QCOMPARE(again.list()->value(0, "ACCEPTE_PAR").toString(), QString("KARIM"));
        QCOMPARE(again.list()->value(0, "MOTIF").toString(), QString("Remise accordée par le garage"));
        // Compared with the clock's date, not the fixture's today.
        QCOMPARE(again.list()->value(0, "ACCEPTE_LE").toDate(), QDate::currentDate());
    }

    // A cancelled or empty reason records nothing.
    void acceptingWithoutAReasonRecordsNothing() {
        // An old order without lines, so rule 3 gives a row to accept.
        f->addOrder(f->today.addDays(-100));
        TF_Controles window(f->connection());
        window.setRunInline(true);
        window.dateFrom->setDate({});
        QVERIFY(window.run());
        window.list()->setCurrentRow(0);
        // Cancel first, then a reason of only spaces; neither may record anything.
        f->dialogs->cancelInput();
        QVERIFY(!window.acceptCurrent());
        f->dialogs->answerInput("   ");
        QVERIFY(!window.acceptCurrent());
        // Counted straight from the table through the raw connection.
        QCOMPARE(f->check->scalar("select count(*) from CONTROLE_ACCEPTE").toInt(), 0);
    }

    // An accepted finding whose figures change is a new finding: it shows again.
    void aChangedFindingShowsAgain() {
        const QVariant order = f->addOrder(day, {{"MONTANT_REPARATION", 1000.0}});
        f->addLine(order, 100, 5);
        QList<checks::Finding> found = runAll();
        QCOMPARE(found.size(), 1);
        // Accepts directly, without the window, in the name of ADMIN.
        checks::AcceptedFindings(f->connection()).accept(found.first(), "vu", "ADMIN");
        found = runAll();
        // A run does not apply acceptances itself; mark() sets them on the findings.
        checks::AcceptedFindings(f->connection()).mark(found);
        QVERIFY(found.first().isAccepted());
        // 900 still matches neither 500 nor 595, so the same rule fires, but with other figures.
        f->run("update REPARATION set MONTANT_REPARATION = 900 where ID_REPARATION = :O", {{"O", order}});
        found = runAll();
        checks::AcceptedFindings(f->connection()).mark(found);
        QCOMPARE(found.size(), 1);
        // The stored acceptance no longer matches these figures, so the finding is open again.
        QVERIFY(!found.first().isAccepted());
    }

    // A double click on a finding opens its record: the order, or the reference record.
    void doubleClickOpensTheRecord() {
        // Two findings come from this: rule 3 on this order, and rule 6 on the vehicle left with a
        // deleted subdivision.
        const QVariant order = f->addOrder(f->today.addDays(-100));
        const QVariant s = f->addSubdivision("SUD");
        const QVariant vehicle = f->addVehicle("CAMION A", "123-45", s);
        f->run("execute procedure SUBDIVISION_DEL(:S)", {{"S", s}});
        QList<QPair<QString, QVariant>> opened;
        // Records each open instead of opening a window. It keeps the table and the order key, or
        // the record key when the finding has no order.
        checks::setRecordOpener([&](da::Connection&, const checks::Finding& finding, QWidget*) {
            opened << qMakePair(finding.table, finding.order.isNull() ? finding.key : finding.order);
            return true;
        });
        TF_Controles window(f->connection());
        window.setRunInline(true);
        window.dateFrom->setDate({});
        // Shown and exposed so the mouse events reach the view's viewport.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.run());
        QCOMPARE(window.list()->rowCount(), 2);
        QTableView* view = window.grid()->view();
        for (int row = 0; row < 2; ++row) {
            // Each click lands in the middle of one row, taken in turn.
            const QRect cell = window.grid()->rowRect(row);
            QVERIFY(cell.isValid());
            // A double click comes after the press of its first click.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        }
        // The order finding must come first in the list, then the vehicle.
        const QList<QPair<QString, QVariant>> expected{{"REPARATION", order}, {"VEHICULE", vehicle}};
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(0).first, expected.at(0).first);
        // Keys are compared as ints, so the same number held in different QVariant types still
        // matches.
        QCOMPARE(opened.at(0).second.toInt(), order.toInt());
        QCOMPARE(opened.at(1).first, expected.at(1).first);
        QCOMPARE(opened.at(1).second.toInt(), vehicle.toInt());
    }

    // The delay of an order without lines is the folder's setting, kept for the next run.
    void theDelayWithoutLinesIsKept() {
        // Dated from the clock rather than the fixture's today, since the window is given only the
        // connection.
        f->addOrder(QDate::currentDate().addDays(-100));
        TF_Controles window(f->connection());
        window.setRunInline(true);
        window.dateFrom->setDate({});
        window.chooseRules({checks::rule::noLines});
        // The folder's default delay is 30 days, so the 100-day-old order is found.
        QCOMPARE(window.daysBox->value(), 30);
        QVERIFY(window.run());
        QCOMPARE(window.list()->rowCount(), 1);
        // With a 200-day delay the same order is too recent to be found.
        window.daysBox->setValue(200);
        QVERIFY(window.run());
        QCOMPARE(window.list()->rowCount(), 0);
        TF_Controles again(f->connection());
        // A new window reads 200 back from the folder, so the setting was stored.
        QCOMPARE(again.daysBox->value(), 200);
    }

    // The findings print grouped by rule through their template.
    void theFindingsPrint() {
        // The report template sits in a separate database added to the site.
        f->site.addTemplateDatabase();
        const QString previous = QDir::currentPath();
        // The report is prepared with the site's folder as the current directory.
        QDir::setCurrent(f->site.path());
        f->addOrder(f->today.addDays(-100));
        TF_Controles window(f->connection());
        window.setRunInline(true);
        window.dateFrom->setDate({});
        QVERIFY(window.run());
        const bool prepared = window.prepareReport();
        // Restored before the check, because a failing QVERIFY returns at once and would otherwise
        // leave the directory changed.
        QDir::setCurrent(previous);
        QVERIFY(prepared);
    }
};

QTEST_MAIN(TestChecks)
#include "tst_checks.moc"
