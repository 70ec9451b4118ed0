// The catalogue search of the picking windows: the match is the database's, and rows of an
// older text never replace those of the latest one.
#include "OrderFixture.h"

class TestPartSearch : public QObject {
    Q_OBJECT

private slots:
    void matchesAsTheDatabaseDoes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("any case") << "FILTRE"
                                  << QStringList{"Filtre à huile", "Filtre à air", "Filtre à gasoil"};
        QTest::newRow("accented capitals") << "ÉQUILIBRAGE" << QStringList{"Montage et équilibrage pneu"};
        QTest::newRow("anywhere") << "de frein"
                                  << QStringList{"Plaquettes de frein AV", "Plaquettes de frein AR",
                                                 "Disque de frein AV", "Liquide de frein DOT 4"};
        QTest::newRow("underscore is one letter")
            << "de frein a_"
            << QStringList{"Plaquettes de frein AV", "Plaquettes de frein AR", "Disque de frein AV"};
        QTest::newRow("percent is any text")
            << "pneu%r" << QStringList{"Pneu 195/65 R15", "Pneu 315/80 R22.5"};
        QTest::newRow("nothing") << "xyz" << QStringList{};
    }
    void matchesAsTheDatabaseDoes() {
        QFETCH(QString, text);
        QFETCH(QStringList, labels);
        OrderFixture f;
        orders::PartSearch search(f.connection());
        QAbstractItemModelTester tester(search.results());
        search.search(text);
        QVERIFY(waitForRows(&search));
        QStringList found;
        for (int row = 0; row < search.results()->count(); ++row)
            found << search.results()->value(row, "LIBELLE_PIECES").toString();
        found.sort();
        labels.sort();
        QCOMPARE(found, labels);
    }

    void anEmptiedBoxMatchesEveryPart() {
        OrderFixture f;
        orders::PartSearch search(f.connection());
        search.search("filtre");
        search.search(QString());
        QVERIFY(waitForRows(&search));
        QCOMPARE(search.results()->count(), f.count("select count(*) from BIB_PIECES"));
    }

    // The first text's rows are back before the second text is typed, but they are handed over
    // only after it: they must be dropped, not shown over the second text's rows.
    void olderRowsNeverReplaceNewerOnes() {
        OrderFixture f;
        orders::PartSearch search(f.connection());
        QStringList shownTexts;
        QObject::connect(&search, &orders::PartSearch::resultsShown, [&] {
            shownTexts << (search.results()->isEmpty() ? QString()
                                                       : search.results()->text("LIBELLE_PIECES").toUpper());
        });
        search.search("filtre");
        QThread::msleep(1500); // the worker answers meanwhile; the answer waits in the queue
        const quint64 latest = search.search("huile");
        QVERIFY(waitForRows(&search));
        QTest::qWait(100);
        QCOMPARE(shownTexts.size(), 1);
        QVERIFY2(shownTexts.first().contains("HUILE"), qPrintable(shownTexts.first()));
        QCOMPARE(search.latestRequest(), latest);
        for (int row = 0; row < search.results()->count(); ++row)
            QVERIFY(search.results()->value(row, "LIBELLE_PIECES").toString().toUpper().contains("HUILE"));
    }

    // A newer text stops the statement of the older one still running: the stop is no failure,
    // and the newer rows do not wait for the older scan to end.
    void anOutdatedSearchIsStoppedWithoutAnError() {
        OrderFixture f;
        // Each filter costs a count over millions of combinations: the search for "filtre"
        // holds the worker for minutes unless its statement is stopped.
        f.check->execute("alter table BIB_PIECES add LENTEUR computed by (case when upper(LIBELLE_PIECES) "
                         "starting with 'FILTRE' then (select count(*) from RDB$FIELDS a, RDB$FIELDS b, "
                         "RDB$FIELDS c) else 0 end)");
        orders::PartSearch search(f.connection());
        QAbstractItemModelTester tester(search.results());
        QSignalSpy failures(&search, &orders::PartSearch::failed);
        QSignalSpy shown(&search, &orders::PartSearch::resultsShown);
        search.search("filtre");
        QTest::qWait(500); // the worker is inside the filters' scan
        search.search("plaquettes");
        QVERIFY(waitForRows(&search, 20000));
        QCOMPARE(failures.size(), 0);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(search.results()->count(), 2);
        for (int row = 0; row < search.results()->count(); ++row)
            QVERIFY(search.results()->value(row, "LIBELLE_PIECES").toString().startsWith("Plaquettes"));
        // The worker's connection goes on serving the next texts.
        search.search("huile moteur");
        QVERIFY(waitForRows(&search));
        QCOMPARE(failures.size(), 0);
        QCOMPARE(search.results()->text("LIBELLE_PIECES"), QString("Huile moteur 15W40"));
    }

    void quickTypingEndsOnTheLastText() {
        OrderFixture f;
        orders::PartSearch search(f.connection());
        const QString word = "plaquettes de frein ar";
        for (int i = 1; i <= word.size(); ++i)
            search.search(word.left(i));
        QVERIFY(waitForRows(&search));
        QTest::qWait(100);
        QCOMPARE(search.results()->count(), 1);
        QCOMPARE(search.results()->text("LIBELLE_PIECES"), QString("Plaquettes de frein AR"));
    }

    void aFailureIsReportedAndKeepsTheRows() {
        OrderFixture f;
        orders::PartSearch search(f.connection());
        search.search("filtre");
        QVERIFY(waitForRows(&search));
        QSignalSpy failures(&search, &orders::PartSearch::failed);
        // Longer than the designation: the engine refuses the parameter.
        search.search(QString(260, 'x'));
        QVERIFY(waitForRows(&search));
        QCOMPARE(failures.size(), 1);
        QCOMPARE(search.results()->count(), 3);
    }
};

QTEST_MAIN(TestPartSearch)
#include "tst_part_search.moc"
