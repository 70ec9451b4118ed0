// Amounts to the cent: a stored double rounded half away from zero as the decimal amount it
// stands for, exact sums of cents, and the list formats that show them.
#include "kit/Money.h"
#include "kit/NumberFormat.h"

#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>

using kit::Money;

namespace {

// The double `steps` representable values away from `value` (binary noise either way).
double nudged(double value, int steps) {
    // Stepping toward minus infinity moves down one representable value at a time, and toward plus
    // infinity moves up; with zero steps the loop never runs and the value comes back unchanged.
    const double direction =
        steps < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // std::abs makes the count the same in either direction, so nudged(5800.205, -3) takes three
    // downward steps.
    for (int i = 0; i < std::abs(steps); ++i)
        value = std::nextafter(value, direction);
    return value;
}

} // namespace

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    // Every expected text below, such as "5804,20", relies on this French default locale writing a
    // comma before the decimals.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    // Each row gives a double, the decimals to keep and the expected count of units. Several rows
    // surround one decimal half with its binary neighbours, so rounding must not depend on which
    // side of the half the noise falls.
    void roundsAsTheDecimalAmountTyped_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<qint64>("units");
        // 5800.205 is held as 5800.20499999999992724: rounding that binary value gives ,20.
        QTest::newRow("typed half cent held below") << 5800.205 << 2 << qint64(580021);
        QTest::newRow("negative half cent") << -5800.205 << 2 << qint64(-580021);
        QTest::newRow("1.005") << 1.005 << 2 << qint64(101);
        QTest::newRow("2.675") << 2.675 << 2 << qint64(268);
        QTest::newRow("-2.675") << -2.675 << 2 << qint64(-268);
        QTest::newRow("half cent alone") << 0.005 << 2 << qint64(1);
        QTest::newRow("minus half cent alone") << -0.005 << 2 << qint64(-1);
        // Values typed just off the half must not snap onto it: 5800.20499999999 keeps ,20 and
        // 5800.20500000001 gives ,21.
        QTest::newRow("just under a half, as typed") << 5800.20499999999 << 2 << qint64(580020);
        QTest::newRow("just over a half, as typed") << 5800.20500000001 << 2 << qint64(580021);
        // Three representable steps either side of 5800.205 must still round as the typed half.
        // The rounding therefore tolerates a few steps of noise instead of rounding the exact
        // binary value.
        QTest::newRow("noise above the half") << nudged(5800.205, 3) << 2 << qint64(580021);
        QTest::newRow("noise below the half") << nudged(5800.205, -3) << 2 << qint64(580021);
        QTest::newRow("negative, noise below") << nudged(-5800.205, -3) << 2 << qint64(-580021);
        QTest::newRow("negative, noise above") << nudged(-5800.205, 3) << 2 << qint64(-580021);
        // 0.1 + 0.2 is held just above 0.3 and must give exactly 30 cents.
        QTest::newRow("sum with noise") << 0.1 + 0.2 << 2 << qint64(30);
        // The picking window's TTC of 1.5 at 19 %: 1.785, computed as 1.78499999999999992.
        QTest::newRow("computed TTC below") << (19 * 1.5 / 100 + 1.5) * 1 << 2 << qint64(179);
        QTest::newRow("computed TTC above") << (19 * 2.5 / 100 + 2.5) * 1 << 2 << qint64(298);
        QTest::newRow("far from a half") << 4866173.7349 << 2 << qint64(486617373);
        // Near ten billion the doubles are much farther apart, and the typed half cent must still
        // round up there.
        QTest::newRow("large half cent") << 9999999999.995 << 2 << qint64(999999999999 + 1);
        QTest::newRow("large, whole") << 123456789012.0 << 2 << qint64(12345678901200);
        QTest::newRow("zero") << 0.0 << 2 << qint64(0);
        // Negative zero must come out as plain zero units, not as a signed zero.
        QTest::newRow("negative zero") << -0.0 << 2 << qint64(0);
        // With zero decimals the units are whole amounts, and halves go away from zero for both
        // signs.
        QTest::newRow("whole units, half") << 2.5 << 0 << qint64(3);
        QTest::newRow("whole units, minus half") << -2.5 << 0 << qint64(-3);
        QTest::newRow("three decimals") << 1.0005 << 3 << qint64(1001);
        QTest::newRow("below half a unit") << 0.0049999 << 2 << qint64(0);
        // A value far below half a unit gives zero units rather than failing.
        QTest::newRow("tiny") << 1e-300 << 2 << qint64(0);
    }
    // roundedValue must equal the units scaled back, so 580021 over 100 gives 5800.21; the shown
    // value and the counted cents then agree.
    void roundsAsTheDecimalAmountTyped() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(qint64, units);
        // roundedUnits returns an optional, and every row here expects it to hold a value.
        const std::optional<qint64> rounded = kit::roundedUnits(value, decimals);
        QVERIFY(rounded.has_value());
        QCOMPARE(*rounded, units);
        QCOMPARE(kit::roundedValue(value, decimals), double(units) / std::pow(10.0, decimals));
    }

    // Rejected values have no finite cent count, or a magnitude of 1e16 or more in either sign.
    void refusesWhatItCannotHold_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity();
        QTest::newRow("too large") << 1e16;
        QTest::newRow("too small") << -1e16;
    }
    // Both the bare rounding and Money::fromStored must refuse each of these values.
    void refusesWhatItCannotHold() {
        QFETCH(double, value);
        QVERIFY(!kit::roundedUnits(value, 2));
        QVERIFY(!Money::fromStored(value).isValid());
        // Shown as it is rather than as another number.
        if (std::isfinite(value))
            QCOMPARE(kit::roundedValue(value, 2), value);
    }

    // A total is the sum of the amounts as shown, exactly, whatever the order of the lines.
    void sumsTheAmountsAsShown() {
        // Each line either sits near a half cent or carries binary noise, so a plain running
        // double drifts away from the sum of the rounded cents.
        const QList<double> lines{5800.205, 0.005, 1.005, 2.675, -0.005, 0.1 + 0.2};
        // A default Money is valid and starts at zero cents, which the exact comparison of the
        // total's cents depends on.
        Money total;
        double naive = 0;
        for (double line : lines) {
            total += Money::fromStored(line);
            naive += line;
        }
        // Each line is rounded on its own before being added: 580021 + 1 + 101 + 268 - 1 + 30 =
        // 580420 cents, which shows as 5804,20.
        QCOMPARE(total.cents(), qint64(580021 + 1 + 101 + 268 - 1 + 30));
        QCOMPARE(total.toString(), QString("5804,20"));
        QVERIFY(kit::formatNumber(naive, "0.00") != total.toString()); // what a running double shows
        Money backwards;
        // Cents add as integers, so summing in reverse order must give the identical total.
        for (auto it = lines.crbegin(); it != lines.crend(); ++it)
            backwards += Money::fromStored(*it);
        QCOMPARE(backwards, total);
        // Subtracting a line removes the same rounded cents that adding it put in.
        QCOMPARE(total - Money::fromStored(5800.205), Money::fromCents(1 + 101 + 268 - 1 + 30));
        // Dividing the cents back gives the nearest double to the decimal amount, 5800.21.
        QCOMPARE(Money::fromCents(580021).toDouble(), 5800.21);
    }

    // A single invalid line spoils the whole total, even when valid lines are added after it. An
    // invalid total shows as an empty string.
    void invalidAmountsSpoilTheirSums() {
        Money total = Money::fromStored(10);
        total += Money::fromStored(std::numeric_limits<double>::quiet_NaN());
        total += Money::fromStored(5);
        QVERIFY(!total.isValid());
        QVERIFY(total.toString().isEmpty());
        // Adding 2 to max - 1 would overflow qint64, and the sum must turn invalid rather than
        // wrap around.
        Money large = Money::fromCents(std::numeric_limits<qint64>::max() - 1);
        large += Money::fromCents(2);
        QVERIFY(!large.isValid());
        // Negating an invalid amount keeps it invalid.
        QVERIFY(!(-Money::invalid()).isValid());
    }

    // The group separator is read from the current locale, so the expected texts hold whatever
    // character the French locale uses.
    void writesCentsInTheLocale_data() {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QString>("text");
        const QString group = QLocale().groupSeparator();
        QTest::newRow("plain") << qint64(913283876) << false << "9132838,76";
        QTest::newRow("grouped") << qint64(913283876) << true << "9" + group + "132" + group + "838,76";
        QTest::newRow("under one") << qint64(5) << false << "0,05";
        // A negative amount under one keeps its sign before the leading zero: -5 cents shows as
        // -0,05.
        QTest::newRow("negative under one") << qint64(-5) << false << "-0,05";
        QTest::newRow("negative") << qint64(-580021) << true << "-5" + group + "800,21";
        QTest::newRow("zero") << qint64(0) << false << "0,00";
    }
    void writesCentsInTheLocale() {
        QFETCH(qint64, cents);
        QFETCH(bool, grouped);
        QFETCH(QString, text);
        // With grouping off, all the whole digits are written together; with grouping on, they are
        // split every three.
        QCOMPARE(Money::fromCents(cents).toString(QLocale(), grouped), text);
    }

    // The lists' formats show a stored amount as Money rounds it.
    // The decimals an amount shows: fifteen significant digits, then as few as read back the
    // same, whatever the size of the value; two at least where asked.
    void showsTheDecimalsTheValueHolds_data() {
        // minimum is the floor on the decimals, and decimals is the count decimalsToShow must
        // return.
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("decimals");
        QTest::newRow("a whole amount") << 15000.0 << 2 << 2;
        QTest::newRow("cents") << 15000.5 << 0 << 1;
        // Written to fifteen significant digits, 0.1 + 0.2 reads 0.3, so it needs one decimal
        // rather than the seventeen digits of its binary form.
        QTest::newRow("a sum off by the last bit") << 0.1 + 0.2 << 0 << 1;
        QTest::newRow("three decimals") << 2.125 << 2 << 3;
        // Fifteen significant digits with one of them before the point leave fourteen decimals.
        QTest::newRow("fifteen digits") << 1.23456789012345678 << 0 << 14;
        QTest::newRow("a small value") << 1e-7 << 0 << 7;
        // 1e20 has no decimals of its own, so the minimum of two applies.
        QTest::newRow("a large value") << 1e20 << 2 << 2;
        QTest::newRow("negative") << -1234.5678 << 0 << 4;
        QTest::newRow("zero") << 0.0 << 2 << 2;
        // NaN has no digits to count, so it falls back to the minimum.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 2 << 2;
        QTest::newRow("the largest value") << std::numeric_limits<double>::max() << 0 << 0;
        // denorm_min reads back as 5e-324, whose single digit sits at the 324th decimal.
        QTest::newRow("the smallest value") << std::numeric_limits<double>::denorm_min() << 0 << 324;
    }
    void showsTheDecimalsTheValueHolds() {
        QFETCH(double, value);
        QFETCH(int, minimum);
        QFETCH(int, decimals);
        QCOMPARE(kit::decimalsToShow(value, minimum), decimals);
    }

    // The same decimals as the texts Qt writes of the value, over many values of every size.
    void showsTheDecimalsQtWrites() {
        // The fixed seed makes every run draw the same 200000 values, so a failure repeats on the
        // same value.
        QRandomGenerator random(20261213);
        for (int i = 0; i < 200000; ++i) {
            double value = 0;
            // The loop cycles through three kinds of value in turn.
            switch (i % 3) {
            case 0: // amounts in cents, and their sums
                // A whole number of cents below a million, plus up to 9,99 more, like the sum of
                // two list amounts.
                value = double(random.bounded(100000000)) / 100 + double(random.bounded(1000)) / 100;
                break;
            case 1: // any value between 1e-12 and 1e12
                value = random.generateDouble() * std::pow(10.0, random.bounded(-12, 13));
                break;
            default: { // any bit pattern of a finite double
                const quint64 bits = random.generate64();
                std::memcpy(&value, &bits, sizeof value);
                // Only a random bit pattern can produce NaN or infinity, and continue skips those.
                if (!std::isfinite(value))
                    continue;
            }
            }
            // This mirrors the rule under test: round to fifteen significant digits, read the
            // result back, then count the decimals of the shortest text that reads back the same.
            // Format 'f' keeps an exponent from hiding any of those decimals.
            const double held = QString::number(value, 'g', 15).toDouble();
            const QString exact = QString::number(held, 'f', QLocale::FloatingPointShortest);
            const qsizetype point = exact.indexOf('.');
            // A text with no point has zero decimals.
            const int qtDecimals = point < 0 ? 0 : int(exact.size() - point - 1);
            // The failure message gives the value to seventeen digits so the exact double can be
            // reproduced.
            if (kit::decimalsToShow(value, 0) != qtDecimals)
                QFAIL(qPrintable(QString("%1: %2 decimals, Qt writes %3")
                                     .arg(QString::number(value, 'g', 17))
                                     .arg(kit::decimalsToShow(value, 0))
                                     .arg(exact)));
        }
    }

    // Each value sits at or near a half unit, and the list format must show it as Money rounds it,
    // not as its binary value rounds.
    void listFormatsShowTheRoundedAmount_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        const QString group = QLocale().groupSeparator();
        // 5800.205 is held just below the half, yet "0.00" must show ,21.
        QTest::newRow("half cent") << 5800.205 << "0.00"
                                   << "5800,21";
        // "#,##0.00" groups the thousands with the locale's separator.
        QTest::newRow("grouped half cent") << 4866173.735 << "#,##0.00"
                                           << "4" + group + "866" + group + "173,74";
        QTest::newRow("negative") << -0.005 << "0.00"
                                  << "-0,01";
        // Format "0" keeps no decimals, so 2.5 rounds away from zero to 3.
        QTest::newRow("whole") << 2.5 << "0"
                               << "3";
        QTest::newRow("under a half") << 0.004 << "0.00"
                                      << "0,00";
    }
    void listFormatsShowTheRoundedAmount() {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        // formatNumber, a NumberShaper built once from the format and then called on the value,
        // and formatValue must all write the same text.
        QCOMPARE(kit::formatNumber(value, format), text);
        QCOMPARE(kit::NumberShaper(format)(value), text);
        QCOMPARE(kit::formatValue(value, format), text);
    }
};

// QTEST_MAIN builds the application and runs initTestCase before the other private slots.
QTEST_MAIN(TestMoney)
#include "tst_money.moc"
