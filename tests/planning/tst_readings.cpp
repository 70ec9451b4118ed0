// Meter readings: what a typed meter may be, the checks that ask for confirmation and mark a
// reading, the readings window of a vehicle driven by its object names, and the "Compteur" of
// the order entry and modification written with the order, in its transaction.
#include "PlanningFixture.h"
#include "kit/DateBox.h"
#include "kit/Grid.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "orders/U_Bon_Suivi_Auto.h"
#include "orders/U_Choix_Operation_entretion.h"
#include "orders/U_Modifier_Bon.h"
#include "planning/MeterBox.h"
#include "planning/ReadingCheck.h"
#include "planning/U_Releves_Compteur.h"

#include <QChart>
#include <QCheckBox>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QtTest>

using planning::Anomaly;
using planning::MeterText;
using planning::MeterUnit;

// Registers Status and Anomaly with the meta-type system so that QTest::addColumn and QFETCH can
// carry them as data columns.
Q_DECLARE_METATYPE(planning::MeterText::Status)
Q_DECLARE_METATYPE(planning::Anomaly)

namespace {

// The one locale of the tests: initTestCase sets it as the default, and readMeterText and
// checkReading receive it. That is why "45 230" and "1234,5" parse and why the questions give
// dates as 01/02/2026.
const QLocale french(QLocale::French, QLocale::France);

// Turns "date value [R]" items separated by ';' into ReadingPoints numbered from 1 in order, with
// the third word "R" marking a replaced meter. "2026-01-01 90000; 2026-02-01 20 R" gives {1, 1
// Jan, 90000, false} and {2, 1 Feb, 20, true}. An empty string gives no points because empty parts
// are skipped.
QVector<planning::ReadingPoint> history(const QString& text) {
    QVector<planning::ReadingPoint> points;
    int id = 1;
    for (const QString& item : text.split(';', Qt::SkipEmptyParts)) {
        // simplified() trims and collapses spaces so the split gives clean words; words[0] and
        // words[1] must exist, while words.value(2) is empty when no "R" follows.
        const QStringList words = item.simplified().split(' ');
        points.append({id++, QDate::fromString(words[0], Qt::ISODate), words[1].toDouble(),
                       words.value(2) == QLatin1String("R")});
    }
    return points;
}

} // namespace

class TestReadings : public QObject {
    Q_OBJECT

private slots:
    // Runs before every other slot, so the boxes of the window tests also read grouped and
    // comma-decimal text the French way.
    void initTestCase() { QLocale::setDefault(french); }

    // A meter typed in a box: a number of the locale, never negative nor beyond the column.
    void typedMeters_data() {
        // Blank and refused rows expect a value of 0. An empty problem fragment matches any
        // message, because contains("") is true.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<MeterText::Status>("status");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("problem");
        QTest::newRow("plain") << "45230" << MeterText::Status::Valid << 45230.0 << "";
        QTest::newRow("grouped as the locale groups")
            << "45 230" << MeterText::Status::Valid << 45230.0 << "";
        QTest::newRow("hours with a decimal comma") << "1234,5" << MeterText::Status::Valid << 1234.5 << "";
        QTest::newRow("the keypad's point") << "1234.5" << MeterText::Status::Valid << 1234.5 << "";
        QTest::newRow("blank") << "   " << MeterText::Status::Blank << 0.0 << "";
        QTest::newRow("zero, a new meter") << "0" << MeterText::Status::Valid << 0.0 << "";
        // Together with the next row this pins the bound: 99999999 is kept and 100000000 is
        // refused.
        QTest::newRow("the greatest meter") << "99999999" << MeterText::Status::Valid << 99999999.0 << "";
        QTest::newRow("letters") << "45km" << MeterText::Status::Refused << 0.0 << "n'est pas un nombre";
        QTest::newRow("words") << "environ mille" << MeterText::Status::Refused << 0.0
                               << "n'est pas un nombre";
        QTest::newRow("negative") << "-120" << MeterText::Status::Refused << 0.0 << "négatif";
        QTest::newRow("beyond the column") << "100000000" << MeterText::Status::Refused << 0.0 << "dépasser";
        QTest::newRow("more digits than are kept")
            << "1234567890123456789" << MeterText::Status::Refused << 0.0 << "trop de chiffres";
    }
    void typedMeters() {
        QFETCH(QString, typed);
        QFETCH(MeterText::Status, status);
        QFETCH(double, value);
        QFETCH(QString, problem);
        // Every row is read as kilometres in the French locale, whatever the default.
        const MeterText read = planning::readMeterText(typed, MeterUnit::Kilometres, french);
        QCOMPARE(read.status, status);
        QCOMPARE(read.value, value);
        // The actual problem text is printed on failure, so a reworded message shows at once.
        QVERIFY2(read.problem.contains(problem), qPrintable(read.problem));
    }

    // A reading against the others of its vehicle: lower than the one before (or higher than the
    // one after), or more use a day than plausible, asks; a replaced meter never does.
    void checks_data() {
        QTest::addColumn<QString>("others"); // "date value [R]" separated by ';'
        QTest::addColumn<QDate>("date");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("replacement");
        QTest::addColumn<Anomaly>("anomaly");
        QTest::addColumn<QString>("question");
        // The base history for most rows: 10000 on 1 January and 12000 on 1 February.
        const QString two = QStringLiteral("2026-01-01 10000; 2026-02-01 12000");
        QTest::newRow("the next reading")
            << two << QDate(2026, 3, 1) << 14000.0 << false << Anomaly::None << "";
        QTest::newRow("the same as before")
            << two << QDate(2026, 3, 1) << 12000.0 << false << Anomaly::None << "";
        // 11000 after the 12000 of 1 February is lower; the question names that reading's date in
        // the locale's short format.
        QTest::newRow("lower than the one before") << two << QDate(2026, 3, 1) << 11000.0 << false
                                                   << Anomaly::Lower << "inférieur au relevé du 01/02/2026";
        QTest::newRow("a new meter starts low")
            << two << QDate(2026, 3, 1) << 15.0 << true << Anomaly::None << "";
        // Dated 15 January, between the two readings, 13000 exceeds the 12000 that follows. It is
        // reported as Lower too, with a question about the following reading.
        QTest::newRow("higher than the one after it")
            << two << QDate(2026, 1, 15) << 13000.0 << false << Anomaly::Lower << "qui le suit";
        // 11000 on 15 January lies between 10000 and 12000, so nothing is asked.
        QTest::newRow("backdated between the two")
            << two << QDate(2026, 1, 15) << 11000.0 << false << Anomaly::None << "";
        // 28 days after 12,000: 1,500 a day is 54,000; 1,600 a day is too much.
        QTest::newRow("plausible use") << two << QDate(2026, 3, 1) << 54000.0 << false << Anomaly::None << "";
        // 56800 − 12000 = 44800 over the 28 days from 1 February, which is 1600 a day. That
        // exceeds the limit of 1500 passed to checkReading.
        QTest::newRow("implausible use")
            << two << QDate(2026, 3, 1) << 56800.0 << false << Anomaly::Implausible << "1 600 km par jour";
        // On the day of the 12000 reading, 14000 adds 2000 over zero days. Counted as one day,
        // that is 2000 a day, above 1500.
        QTest::newRow("the same day counts as one day")
            << two << QDate(2026, 2, 1) << 14000.0 << false << Anomaly::Implausible << "2 000 km par jour";
        // After the replacement at 20 on 1 February, 1500 is compared with 20, not 90000: 1480
        // over 28 days is about 53 a day.
        QTest::newRow("after a replaced meter, its own values count")
            << "2026-01-01 90000; 2026-02-01 20 R" << QDate(2026, 3, 1) << 1500.0 << false << Anomaly::None
            << "";
        // With no other reading there is nothing to compare, so no anomaly.
        QTest::newRow("the first reading")
            << "" << QDate(2026, 3, 1) << 500.0 << false << Anomaly::None << "";
    }
    void checks() {
        QFETCH(QString, others);
        QFETCH(QDate, date);
        QFETCH(double, value);
        QFETCH(bool, replacement);
        QFETCH(Anomaly, anomaly);
        QFETCH(QString, question);
        // The checked reading has a null id, like one not yet saved; 1500 is the daily limit in
        // kilometres.
        const planning::ReadingVerdict verdict = planning::checkReading(
            history(others), {QVariant(), date, value, replacement}, MeterUnit::Kilometres, 1500, french);
        QCOMPARE(verdict.anomaly, anomaly);
        // The locale groups thousands with a no-break space.
        QString asked = verdict.question;
        // Both U+00A0 and U+202F become plain spaces, so the expected texts written with ordinary
        // spaces match whichever space the locale emits.
        asked.replace(QChar(0x00A0), ' ').replace(QChar(0x202F), ' ');
        QVERIFY2(asked.contains(question), qPrintable(asked));
    }

    // The readings window: a reading typed and saved, one refused for its text, one confirmed
    // and marked, a replaced meter, a deletion; the grid and the chart follow.
    void readingsWindow() {
        // One vehicle with one reading of 10000 on 1 January; every count below starts from it.
        PlanningFixture f;
        const QVariant vehicle = f.addVehicle(QStringLiteral("Le Vehicule"), QStringLiteral("Kangoo"));
        f.addReading(vehicle, QDate(2026, 1, 1), 10000);
        TF_Releves_Compteur window(f.connection(), vehicle);
        // The model testers check the dataset and the grid model for consistency through every
        // insert and deletion below.
        QAbstractItemModelTester datasetTester(window.readings());
        QAbstractItemModelTester gridTester(window.grid()->model());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.readings()->count(), 1);
        auto* date = child<kit::DateBox>(&window, "DateReleve");
        auto* meter = child<planning::MeterBox>(&window, "EditCompteur");
        auto* replaced = child<QCheckBox>(&window, "CheckRemplacement");
        auto* save = child<QPushButton>(&window, "cxButtonValider");
        // Starts a new reading, fills date, meter and replacement box, then saves. The meter is
        // cleared first because typeText adds to what is there.
        const auto enter = [&](const QDate& day, const QString& typed, bool replacement) {
            QTest::mouseClick(child<QPushButton>(&window, "cxButtonNouveau"), Qt::LeftButton);
            date->setDate(day);
            meter->clear();
            typeText(meter, typed);
            replaced->setChecked(replacement);
            QTest::mouseClick(save, Qt::LeftButton);
        };

        // 12500 a month after 10000 raises no anomaly. It is stored with a null ANOMALIE and the
        // user ADMIN.
        enter(QDate(2026, 2, 1), QStringLiteral("12 500"), false);
        QCOMPARE(
            f.count("select count(*) from RELEVE_COMPTEUR where VALEUR_RELEVE = 12500 and ANOMALIE is null "
                    "and UTILISATEUR = 'ADMIN'"),
            1);
        QCOMPARE(window.readings()->count(), 2);

        // Refused text shows the message and leaves the window in the New state; cancelling
        // returns it to browsing before the next entry.
        enter(QDate(2026, 3, 1), QStringLiteral("douze mille"), false);
        QVERIFY(f.dialogs->lastMessage().contains("n'est pas un nombre"));
        QCOMPARE(window.state(), kit::EntryController::State::New);
        QTest::mouseClick(child<QPushButton>(&window, "cxButtonAnnuler"), Qt::LeftButton);

        // The answer is queued before the question appears. No declines, so the count stays at 2.
        f.dialogs->answer(QMessageBox::No);
        enter(QDate(2026, 3, 1), QStringLiteral("9000"), false);
        QVERIFY(f.dialogs->lastMessage().contains("inférieur"));
        QCOMPARE(f.count("select count(*) from RELEVE_COMPTEUR"), 2);
        // The window still holds the typed 9000, so saving again with Yes queued stores it marked
        // BAISSE.
        f.dialogs->answer(QMessageBox::Yes);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(
            f.count(
                "select count(*) from RELEVE_COMPTEUR where VALEUR_RELEVE = 9000 and ANOMALIE = 'BAISSE'"),
            1);

        const int messages = f.dialogs->messages().size();
        // A replaced meter at 30, although lower than 9000, adds no message to the list counted
        // just before.
        enter(QDate(2026, 4, 1), QStringLiteral("30"), true);
        QCOMPARE(f.dialogs->messages().size(), messages); // a replaced meter asks nothing
        QCOMPARE(f.count("select count(*) from RELEVE_COMPTEUR where REMPLACEMENT = 'True'"), 1);
        QCOMPARE(window.readings()->count(), 4);
        // The chart: one line before the replacement, one after, and the marked reading.
        int lines = 0;
        // Counts the line series, leaving out the scatter series that shows the marked reading.
        // Two lines means the history was split at the replacement.
        for (QAbstractSeries* series : window.chart()->series())
            lines += qobject_cast<QLineSeries*>(series) && !qobject_cast<QScatterSeries*>(series) ? 1 : 0;
        QCOMPARE(lines, 2);

        // Deleting asks for the password, then for confirmation.
        window.readings()->locate(QStringLiteral("VALEUR_RELEVE"), 9000.0);
        // Both answers are queued before the click: the input answers the password prompt, and Yes
        // answers the confirmation.
        f.dialogs->answerInput(QStringLiteral("0"));
        f.dialogs->answer(QMessageBox::Yes);
        QTest::mouseClick(child<QPushButton>(&window, "cxButtonSupprimer"), Qt::LeftButton);
        // Only the located row, the 9000 one, is gone, leaving 3 readings.
        QCOMPARE(f.count("select count(*) from RELEVE_COMPTEUR where VALEUR_RELEVE = 9000"), 0);
        QCOMPARE(window.readings()->count(), 3);
    }

    // The order entry's "Compteur": refused when it is no meter, asked about when lower than the
    // vehicle's last reading, written with the order; the modification dialog shows it, changes
    // it and, emptied, removes it.
    void orderMeter() {
        // The sample data gives vehicle 1 five readings, the last 84300 on 20 October 2026.
        PlanningFixture f(true);
        QCOMPARE(f.count("select count(*) from RELEVE_COMPTEUR where ID_VEHICULE = 1"), 5);
        TF_Bon_Suivi_Auto screen(f.connection());
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.newOrder();
        child<kit::LookupCombo>(&screen, "E3")->setKeyValue(1);
        child<kit::LookupCombo>(&screen, "E4")->setKeyValue(1);
        child<kit::TextBox>(&screen, "E1")->setText(QStringLiteral("T-COMPTEUR"));
        auto* meter = child<planning::MeterBox>(&screen, "EditCompteur");
        // The meter box takes the unit of the chosen vehicle, here kilometres.
        QCOMPARE(meter->unit(), MeterUnit::Kilometres);
        // The order count before the attempts proves that refused headers write nothing.
        const int orders = f.count("select count(*) from REPARATION");

        // The unit letters make the text refused; writeHeader returns false before writing the
        // order.
        typeText(meter, QStringLiteral("85 000 km"));
        QVERIFY(!screen.writeHeader());
        QVERIFY(f.dialogs->lastMessage().contains("n'est pas un nombre"));
        QCOMPARE(f.count("select count(*) from REPARATION"), orders);

        // Lower than the 84,300 of 20 October 2026: asked, refused, nothing written.
        meter->clear();
        typeText(meter, QStringLiteral("80000"));
        // The order date of 1 December falls after the last reading, so 80000 is compared with
        // 84300.
        child<kit::DateBox>(&screen, "E10")->setDate(QDate(2026, 12, 1));
        f.dialogs->answer(QMessageBox::No);
        QVERIFY(!screen.writeHeader());
        QVERIFY(f.dialogs->lastMessage().contains("inférieur au relevé du 20/10/2026"));
        QCOMPARE(f.count("select count(*) from REPARATION"), orders);

        meter->clear();
        typeText(meter, QStringLiteral("85200"));
        // Clicking "Valider" saves the header and opens the picking window, closed here.
        whenModal<TF_Choix_Operation_entretion>(
            [](TF_Choix_Operation_entretion* picking) { picking->close(); });
        QTest::mouseClick(child<QPushButton>(&screen, "B2"), Qt::LeftButton);
        // After the click the screen holds the saved order's id; its reading is found through
        // ID_REPARATION.
        const QVariant order = screen.currentOrderId();
        QVERIFY(!order.isNull());
        // 85200 is above 84300, so the reading written with the order carries no anomaly, the
        // order date and the unit "km".
        const QVariantHash reading = f.check->execute(
            "select ID_VEHICULE, DATE_RELEVE, VALEUR_RELEVE, UNITE_RELEVE, ANOMALIE from RELEVE_COMPTEUR "
            "where ID_REPARATION = :O",
            {{"O", order}});
        QCOMPARE(reading.value("ID_VEHICULE").toInt(), 1);
        QCOMPARE(reading.value("DATE_RELEVE").toDate(), QDate(2026, 12, 1));
        QCOMPARE(reading.value("VALEUR_RELEVE").toDouble(), 85200.0);
        QCOMPARE(reading.value("UNITE_RELEVE").toString(), QStringLiteral("km"));
        QVERIFY(reading.value("ANOMALIE").isNull());

        // The modification dialog over that order.
        da::Dataset listed(&f.connection(), "BON_SUIVI", "select * from REPARATION where ID_REPARATION = :O");
        listed.setParam("O", order);
        listed.open();
        {
            TF_Modifier_Bon dialog(f.connection(), listed);
            auto* box = child<planning::MeterBox>(&dialog, "EditCompteur");
            // The dialog loads the value of the reading linked to the order.
            QCOMPARE(box->value(), std::optional<double>(85200));
            box->clear();
            typeText(box, QStringLiteral("85 250"));
            QVERIFY(dialog.save());
        }
        // Here count returns the scalar of the query, which is the stored value, 85250.
        QCOMPARE(
            f.count("select VALEUR_RELEVE from RELEVE_COMPTEUR where ID_REPARATION = :O", {{"O", order}}),
            85250);
        {
            TF_Modifier_Bon dialog(f.connection(), listed);
            // Saving with the meter emptied deletes the order's reading instead of writing a blank
            // one.
            child<planning::MeterBox>(&dialog, "EditCompteur")->clear();
            QVERIFY(dialog.save());
        }
        QCOMPARE(f.count("select count(*) from RELEVE_COMPTEUR where ID_REPARATION = :O", {{"O", order}}), 0);
    }

    // A machine's meter counts hours, as its kind says.
    void machinesCountHours() {
        PlanningFixture f(true);
        TF_Bon_Suivi_Auto screen(f.connection());
        screen.newOrder();
        child<kit::LookupCombo>(&screen, "E3")->setKeyValue(1);
        child<kit::LookupCombo>(&screen, "E4")->setKeyValue(5); // the loader, "L'Engin"
        // The kind of vehicle 5 makes the order's meter box count hours.
        QCOMPARE(child<planning::MeterBox>(&screen, "EditCompteur")->unit(), MeterUnit::Hours);
        // The readings window over vehicle 5 takes the same unit, independently of the order
        // screen.
        TF_Releves_Compteur window(f.connection(), 5);
        QCOMPARE(window.unit(), MeterUnit::Hours);
    }
};

QTEST_MAIN(TestReadings)
#include "tst_readings.moc"
