// The search text behind the grid's filters: folding straight from UTF-8 as the datasets keep
// their texts (plain ASCII many bytes at a time, malformed input as a QString would read it),
// the search of a whole column buffer, and numbers written for a whole column at once.
#include "kit/NumberFormat.h"
#include "kit/SearchText.h"

#include <QRandomGenerator>
#include <QtTest>

using kit::FoldedColumn;

class TestSearchText : public QObject {
    Q_OBJECT

    // The rows of column whose cell contains the needle, by a plain search of each cell.
    static std::vector<char> plainHits(const QList<QByteArray>& folded, const QByteArray& needle) {
        std::vector<char> hits;
        for (const QByteArray& cell : folded)
            hits.push_back(cell.contains(needle) ? 1 : 0);
        return hits;
    }

private slots:
    void foldingFromUtf8MatchesFoldingOfTheText_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("short upper case") << QByteArray("PNEU");
        QTest::newRow("long plain ASCII") << QByteArray("PLAQUETTE DE FREIN AVANT GAUCHE REF 12-345/B");
        QTest::newRow("bounds of the upper case letters") << QByteArray("@AZ[`az{@AZ[`az{@AZ[`az{@AZ[`az{!");
        QTest::newRow("accents after a long plain run")
            << QByteArray("BOUGIE DE PRÉCHAUFFAGE, CÂBLE D'ACCÉLÉRATEUR");
        QTest::newRow("accent in the first bytes") << QByteArray("Électricité générale du véhicule n° 12");
        QTest::newRow("ligature") << QByteArray("MAIN D'ŒUVRE ŒILLET");
        QTest::newRow("Arabic") << QByteArray("ملحقة الجزائر العاصمة");
        QTest::newRow("emoji among plain text") << QByteArray("Pneu neuf 🚚 posé le 12/03/2026 🚚");
        QTest::newRow("separator inside a long run")
            << QByteArray("ABCDEFGHIJKLMNOPQR\x1fSTUVWXYZ0123456789");
        QTest::newRow("lone lead byte at the end") << QByteArray("ABCDEFGHIJKLMNOPQRSTUVWX\xC3");
        QTest::newRow("lead byte without continuation") << QByteArray("\xC3(ABC");
        QTest::newRow("overlong form") << QByteArray("A\xE0\x80\x80Z");
        QTest::newRow("encoded surrogate") << QByteArray("A\xED\xA0\x80Z");
        QTest::newRow("beyond Unicode") << QByteArray("A\xF5\x80\x80\x80Z");
        QTest::newRow("bytes never in UTF-8")
            << QByteArray("\xFF\xFE\xFF\xFE\xFF\xFE\xFF\xFE\xFF\xFE\xFF\xFE");
        QTest::newRow("cut four-byte sequence") << QByteArray("Pneu \xF0\x9F\x9A");
    }
    void foldingFromUtf8MatchesFoldingOfTheText() {
        QFETCH(QByteArray, utf8);
        const QByteArray expected = kit::foldedUtf8(QString::fromUtf8(utf8));
        QByteArray out("before:");
        kit::appendFoldedUtf8(out, utf8);
        QCOMPARE(out, "before:" + expected);
        // The same cell among others through the whole-column path.
        const QList<QByteArray> cells{"Premier", utf8, "DERNIER"};
        FoldedColumn column;
        column.appendUtf8Cells(int(cells.size()), utf8.size() + 14, [&cells](int i) { return cells[i]; });
        QCOMPARE(column.size(), 3);
        if (!expected.isEmpty())
            QVERIFY(column.contains(1, expected));
        QVERIFY(column.contains(0, "premier"));
        QVERIFY(column.contains(2, "dernier"));
        QVERIFY(!column.contains(1, "premier"));
    }

    // Random cells over a small alphabet, so that needles half match everywhere, against a
    // plain search of each cell: every length, every place in the buffer, rows already found.
    void scanFindsWhatAPlainSearchFinds() {
        QRandomGenerator random(20261213);
        const QByteArray alphabet("aab ");
        const auto text = [&](int maxLength) {
            QByteArray cell;
            const int length = random.bounded(maxLength + 1);
            for (int i = 0; i < length; ++i)
                cell += alphabet[random.bounded(int(alphabet.size()))];
            return cell;
        };
        QList<QByteArray> cells;
        FoldedColumn column;
        for (int row = 0; row < 3000; ++row) {
            cells << text(row % 7 == 0 ? 60 : 12);
            column.appendFoldedCell(cells.last());
        }
        for (int round = 0; round < 300; ++round) {
            const QByteArray needle = text(1 + round % 20);
            if (needle.isEmpty())
                continue;
            std::vector<char> hits(std::size_t(cells.size()), 0);
            std::vector<char> expected = plainHits(cells, needle);
            if (round % 3 == 0) {
                // Rows found by an earlier column are left as they are.
                for (int row = 0; row < cells.size(); row += 5)
                    hits[std::size_t(row)] = expected[std::size_t(row)] = 1;
            }
            column.scan(needle, hits);
            QVERIFY2(hits == expected, needle.constData());
        }
    }

    void needleAtTheVeryEndOfTheBuffer() {
        FoldedColumn column;
        column.appendFoldedCell("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxab");
        column.appendFoldedCell("b");
        column.appendFoldedCell("a");
        std::vector<char> hits(3, 0);
        column.scan("ab", hits);
        QCOMPARE(hits, (std::vector<char>{1, 0, 0}));
        hits.assign(3, 0);
        column.scan("a", hits);
        QCOMPARE(hits, (std::vector<char>{1, 0, 1}));
    }

    void numbersForAWholeColumnAreWrittenAsOneByOne_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("format");
        const QList<QPair<const char*, QLocale>> locales{
            {"fr_FR", QLocale(QLocale::French, QLocale::France)},
            {"ar_DZ", QLocale(QLocale::Arabic, QLocale::Algeria)},
            {"ar_EG", QLocale(QLocale::Arabic, QLocale::Egypt)},
            {"de_CH", QLocale(QLocale::German, QLocale::Switzerland)},
            {"en_IN", QLocale(QLocale::English, QLocale::India)},
            {"system", QLocale::system()},
            {"C", QLocale::c()}};
        for (const auto& [name, locale] : locales)
            for (const QString format : {"0.00", "#,##0.00", "0", "#,##0", ""})
                QTest::addRow("%s %s", name, qPrintable(format.isEmpty() ? "(none)" : format))
                    << locale << format;
    }
    void numbersForAWholeColumnAreWrittenAsOneByOne() {
        QFETCH(QLocale, locale);
        QFETCH(QString, format);
        const kit::NumberShaper shaper(format, locale);
        for (const double value :
             {0.0, -0.0, 0.005, -1.5, 12.345, 1234.5, -98765.4321, 1234567.891, 1e15, 3e-9})
            QCOMPARE(shaper(value), kit::formatNumber(value, format, locale));
    }
};

QTEST_MAIN(TestSearchText)
#include "tst_search_text.moc"
