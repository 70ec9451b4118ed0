// Amounts in French words: written as invoices write them, and read back from what people type.
#include "kit/AmountWords.h"

#include <QtTest>

// Three checks on the same pair of functions: exact words for chosen amounts, every written amount
// reading back to itself, and typed variants read to cents or refused.
class TestAmountWords : public QObject {
    Q_OBJECT

private slots:
    // Amounts are given in centimes, so 4925000 is 49 250 dinars with no centimes, and the
    // expected words must match exactly, including the capital, hyphens and currency word.
    void writtenAsInvoicesWriteThem_data() {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("words");
        QTest::newRow("49 250") << qint64(4925000) << "Quarante-neuf mille deux cent cinquante dinars";
        QTest::newRow("one") << qint64(100) << "Un dinar";
        QTest::newRow("zero") << qint64(0) << "Zéro dinar";
        // 2107100 centimes is 21 071 dinars, and both 21 and 71 take "et un"/"et onze" rather than
        // a hyphen.
        QTest::newRow("21 and 71") << qint64(2107100) << "Vingt et un mille soixante et onze dinars";
        // These four rows pin the plural rule: 80 and 200 take an s only when nothing follows
        // them, so "mille" after them drops it.
        QTest::newRow("80 takes its s at the end") << qint64(8000) << "Quatre-vingts dinars";
        QTest::newRow("80 thousand does not") << qint64(8000000) << "Quatre-vingt mille dinars";
        QTest::newRow("200 takes its s at the end") << qint64(20000) << "Deux cents dinars";
        QTest::newRow("200 thousand does not") << qint64(20000000) << "Deux cent mille dinars";
        QTest::newRow("91") << qint64(9100) << "Quatre-vingt-onze dinars";
        // 200000020 centimes is 2 000 000 dinars and 20 centimes; after a round number of millions
        // the currency takes "de".
        QTest::newRow("millions and centimes")
            << qint64(200000020) << "Deux millions de dinars et vingt centimes";
        // 1 centime still writes the dinar part, as "Zéro dinar", before the centimes.
        QTest::newRow("one centime") << qint64(1) << "Zéro dinar et un centime";
    }
    void writtenAsInvoicesWriteThem() {
        QFETCH(qint64, cents);
        QFETCH(QString, words);
        // The whole string is compared, so a change of case or hyphenation fails the row.
        QCOMPARE(kit::amountInWords(cents), words);
    }

    // Every amount the writer writes reads back to itself.
    void whatIsWrittenReadsBack() {
        QList<qint64> amounts;
        // Every whole dinar from 0 to 2000, which covers each form below two thousand, with no
        // centimes.
        for (qint64 dinars = 0; dinars <= 2000; ++dinars)
            amounts << dinars * 100;
        // Above 2000 the dinars grow by about 7/5 each step, e.g. 2000, 2813, 3951, up to under
        // ten million, and the centimes are dinars % 100, so 2813 dinars becomes 281313 centimes.
        for (qint64 dinars = 2000; dinars < 10'000'000; dinars = dinars * 7 / 5 + 13)
            amounts << dinars * 100 + dinars % 100;
        // Three fixed ends: 999 999 999 dinars 99 centimes, exactly 1 000 000 000 dinars, and 71
        // 080 080 dinars 99 centimes, where 71 and 80 sit in the millions, thousands and units.
        amounts << qint64(99'999'999'999) << qint64(1'000'000'000'00) << qint64(71'080'080'99);
        for (const qint64 cents : std::as_const(amounts)) {
            const QString words = kit::amountInWords(cents);
            // The reader gets exactly what the writer produced, and the failure message carries
            // the words so a bad amount can be spotted.
            const std::optional<qint64> read = kit::readAmountInWords(words);
            QVERIFY2(read.has_value(), qPrintable(words));
            QVERIFY2(*read == cents,
                     qPrintable(QStringLiteral("%1 -> %2 -> %3").arg(cents).arg(words).arg(*read)));
        }
    }

    // Unlike the writer rows, these inputs vary case, hyphens, accents and surrounding words, and
    // some must be refused.
    void typedWordsAreRead_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("cents"); // -1: not an amount
        QTest::newRow("as written") << "Quarante-neuf mille deux cent cinquante dinars" << qint64(4925000);
        // The currency word is optional, and spaces stand in for hyphens.
        QTest::newRow("no hyphens") << "quarante neuf mille deux cent cinquante" << qint64(4925000);
        QTest::newRow("capitals") << "QUARANTE-NEUF MILLE DEUX CENT CINQUANTE DINARS" << qint64(4925000);
        QTest::newRow("hyphens everywhere")
            << "quarante-neuf-mille-deux-cent-cinquante dinars" << qint64(4925000);
        QTest::newRow("et un") << "vingt et un dinars" << qint64(2100);
        QTest::newRow("vingt-et-un") << "Vingt-et-un" << qint64(2100);
        QTest::newRow("quatre-vingts") << "quatre-vingts dinars" << qint64(8000);
        // 97 typed without hyphens or "et" gives 9700 centimes.
        QTest::newRow("quatre vingt dix sept") << "quatre vingt dix sept" << qint64(9700);
        QTest::newRow("cents plural") << "trois cents dinars" << qint64(30000);
        // The reader accepts "cents" before "mille" although the writer leaves the s off there.
        QTest::newRow("cents before mille") << "trois cents mille dinars" << qint64(30000000);
        QTest::newRow("no accents") << "Zero dinar" << qint64(0);
        QTest::newRow("dinars and centimes") << "Mille dinars et cinquante centimes" << qint64(100050);
        // Centimes with no dinar part read as that many centimes.
        QTest::newRow("centimes alone") << "quinze centimes" << qint64(15);
        // Words before the first number word and a currency adjective after "dinars" are skipped.
        QTest::newRow("lead-in and currency") << "Arrêtée la présente facture à la somme de : deux mille "
                                                 "dinars algériens"
                                              << qint64(200000);
        QTest::newRow("trailing words") << "Cent dinars toutes taxes comprises" << qint64(10000);
        QTest::newRow("a million") << "un million deux cent mille dinars" << qint64(120000000);
        QTest::newRow("not an amount") << "voir facture jointe" << qint64(-1);
        // An unknown word between number words makes the whole text unreadable, not a partial
        // amount.
        QTest::newRow("words among the numbers") << "deux mille et quelques dinars" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        // The centime part must stay within 0 to 99, so 120 centimes is refused instead of carried
        // into dinars.
        QTest::newRow("centimes beyond 99") << "dix dinars et cent vingt centimes" << qint64(-1);
        QTest::newRow("dinars twice") << "dix dinars vingt dinars" << qint64(-1);
    }
    void typedWordsAreRead() {
        QFETCH(QString, typed);
        QFETCH(qint64, cents);
        const std::optional<qint64> read = kit::readAmountInWords(typed);
        // value_or(-1) turns a refusal into the -1 of the data column, so one comparison covers
        // both outcomes.
        QCOMPARE(read.value_or(-1), cents);
    }
};

QTEST_MAIN(TestAmountWords)
#include "tst_amount_words.moc"
