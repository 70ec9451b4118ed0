/*
 * Exercises the data-access layer against a database file created from kScript in a temporary
 * folder and opened by its path. The tests cover script splitting, stored procedures, named
 * parameters, value types, Dataset signals and current row, re-reading rows by key, cancelled
 * fetches and stopping a statement from another thread. One Connection opened in initTestCase is
 * shared by all tests. init empties T and U before each test function and each data row, so every
 * test starts from empty tables. Watch attaches a model checker and signal spies to a Dataset, so
 * tests can count what each operation announced.
 */
#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "dataaccess/SqlScript.h"
#include "dataaccess/StoredProc.h"
#include "dataaccess/TableWriter.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

using namespace da;

namespace {

// A view's eye on a dataset: the model checker, and what each kind of change announced.
struct Watch {
    // The tester checks the model's consistency on every change and reports any breach as a QtTest
    // failure. The spies record each reset, insertion, removal and data change from the moment the
    // Watch is built.
    explicit Watch(Dataset& dataset)
        : tester(&dataset, QAbstractItemModelTester::FailureReportingMode::QtTest),
          resets(&dataset, &QAbstractItemModel::modelAboutToBeReset),
          inserted(&dataset, &QAbstractItemModel::rowsInserted),
          removed(&dataset, &QAbstractItemModel::rowsRemoved),
          changed(&dataset, &QAbstractItemModel::dataChanged) {}
    // Resets are left out of this sum, so a test can check that a whole load was announced only as
    // a reset and never row by row.
    int rowSignals() const { return int(inserted.count() + removed.count() + changed.count()); }

    QAbstractItemModelTester tester;
    QSignalSpy resets;
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy changed;
};

// Rows made by the engine, as many as wanted without a table.
QString generator(int rows) {
    // Yields rows numbered 1 to rows, each labelled 'ligne N'. For example, generator(3) gives (1,
    // 'ligne 1'), (2, 'ligne 2') and (3, 'ligne 3'). A very large count gives a fetch that can be
    // cancelled long before it ends.
    return QString("EXECUTE BLOCK RETURNS (N INTEGER, LIB VARCHAR(20)) AS BEGIN N = 0; "
                   "WHILE (N < %1) DO BEGIN N = N + 1; LIB = 'ligne ' || N; SUSPEND; END END")
        .arg(rows);
}

// Splits into seven statements: the two tables, the sequence, the exception and the three
// procedures. The SET TERM lines only change the terminator and are not counted. T_INS sits at
// index 4.
const char* kScript = R"(
-- a small schema of its own, so the data layer is tested apart from the application's
CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOM VARCHAR(10), D DATE, M DOUBLE PRECISION, NOTE BLOB SUB_TYPE TEXT, PIC BLOB SUB_TYPE BINARY);
CREATE TABLE U (ID INTEGER NOT NULL PRIMARY KEY, NOM VARCHAR(10));
CREATE SEQUENCE GEN_T;
CREATE EXCEPTION EX_REFUS 'Suppression refusée';
SET TERM ^ ;
CREATE PROCEDURE T_INS (ID INTEGER, NOM VARCHAR(10), D DATE, M DOUBLE PRECISION)
RETURNS (NOUVELLE_CLE INTEGER)
AS
BEGIN
  NOUVELLE_CLE = NEXT VALUE FOR GEN_T;
  INSERT INTO T (ID, NOM, D, M) VALUES (:NOUVELLE_CLE, :NOM, :D, :M); -- ';' inside a body
END^
CREATE PROCEDURE T_FAIL (ID INTEGER)
AS
BEGIN
  EXCEPTION EX_REFUS;
END^
CREATE PROCEDURE U_SET (ID INTEGER, NOM VARCHAR(10))
AS
BEGIN
  UPDATE OR INSERT INTO U (ID, NOM) VALUES (:ID, :NOM);
END^
SET TERM ; ^
)";
} // namespace

class TestDataAccess : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path;
    // Built only after the database file exists, in initTestCase, and kept for all tests.
    std::unique_ptr<Connection> db;

private slots:
    void initTestCase() {
        path = dir.filePath("t.fdb");
        DatabaseCreator::create(path, {QString::fromUtf8(kScript)});
        db = std::make_unique<Connection>();
        db->open(path);
    }

    // GEN_T is not reset here, so T_INS keys keep growing across tests. Tests therefore check a
    // key only for being positive.
    void init() {
        db->execute("DELETE FROM T");
        db->execute("DELETE FROM U");
    }

    void scriptSplitsOnTerminators() {
        const QStringList statements = splitSqlScript(QString::fromUtf8(kScript));
        // Seven statements, as counted for kScript. The semicolon inside the T_INS body must not
        // split it.
        QCOMPARE(statements.size(), 7);
        QVERIFY(statements[4].startsWith("CREATE PROCEDURE T_INS"));
        // The ^ terminator is removed from the end of the statement.
        QVERIFY(statements[4].endsWith("END"));
        // A semicolon inside a quoted literal is not a terminator. The final semicolon ends the
        // only statement.
        QVERIFY(splitSqlScript("INSERT INTO U VALUES (1, 'a;b');").first().contains("'a;b'"));
    }

    void faultyScriptIsReportedNotSwallowed() {
        // A procedure body naming an unknown exception fails only when its DDL commits.
        const QString script =
            "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXCEPTION NOPE; END^\nSET TERM ; ^\n";
        // A separate file name keeps the failed creation away from t.fdb.
        QVERIFY_THROWS_EXCEPTION(DbError, DatabaseCreator::create(dir.filePath("bad.fdb"), {script}));
    }

    void procedureTakesParametersByNameInDeclaredOrder() {
        StoredProc proc(*db, "T_INS");
        // The names come from the procedure's declaration, in declared order, whatever order they
        // are set in.
        QCOMPARE(proc.inputNames(), QStringList({"ID", "NOM", "D", "M"}));
        // Set in another order than declared; D left out goes as null.
        const QVariantHash out = proc.set("M", 12.5).set("NOM", "Véhicule").execute();
        const int key = out.value("NOUVELLE_CLE").toInt();
        QVERIFY(key > 0);
        // The :ID parameter is given before open binds it.
        Dataset t(db.get(), "T", "select * from T where ID = :ID");
        t.setParam("ID", key);
        t.open();
        QCOMPARE(t.count(), 1);
        QCOMPARE(t.text("NOM"), QString("Véhicule"));
        QCOMPARE(t.field("M").toDouble(), 12.5);
        // D was never set, so it went as NULL.
        QVERIFY(t.field("D").isNull());
    }

    void unknownParameterOrProcedureIsAnError() {
        StoredProc proc(*db, "T_INS");
        // An unknown parameter name is accepted by set. It is reported only when execute runs.
        proc.set("NOPE", 1);
        QVERIFY_THROWS_EXCEPTION(DbError, proc.execute());
        // A procedure that does not exist also fails on execute.
        QVERIFY_THROWS_EXCEPTION(DbError, StoredProc(*db, "NO_SUCH_PROC").execute());
    }

    void databaseErrorCarriesTheDatabaseMessage() {
        try {
            StoredProc(*db, "T_FAIL").execute();
            QFAIL("no error");
        } catch (const DbError& e) {
            // EX_REFUS's text must come through in the error. QVERIFY2 prints the whole message if
            // it does not.
            QVERIFY2(e.message().contains("Suppression refusée"), qPrintable(e.message()));
        }
        // A value longer than its parameter is refused, not cut.
        QVERIFY_THROWS_EXCEPTION(DbError, StoredProc(*db, "T_INS").set("NOM", QString(11, 'x')).execute());
    }

    // Each row gives a statement, its parameters, the result columns expected, the result row
    // count, and how many rows U holds afterwards. The last column shows whether the statement
    // actually ran. Because init runs before every row, U starts empty each time.
    void statementKindComesFromThePreparedStatement_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantHash>("params");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("rowsOfU"); // shows the statement ran

        QTest::newRow("block without results")
            << "EXECUTE BLOCK AS BEGIN INSERT INTO U (ID, NOM) VALUES (50, 'bloc'); END" << QVariantHash()
            << QStringList() << 0 << 1;
        QTest::newRow("selectable block")
            << "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; N = 2; SUSPEND; END"
            << QVariantHash() << QStringList{"N"} << 2 << 0;
        QTest::newRow("comment, procedure without outputs")
            << "-- appel\nEXECUTE PROCEDURE U_SET(51, 'x')" << QVariantHash() << QStringList() << 0 << 1;
        QTest::newRow("comment, parameters, procedure without outputs")
            << "/* appel */ EXECUTE PROCEDURE U_SET(:ID, :NOM)" << QVariantHash{{"ID", 52}, {"NOM", "z"}}
            << QStringList() << 0 << 1;
        QTest::newRow("comment, procedure with outputs")
            << "/* appel */ EXECUTE PROCEDURE T_INS(NULL, 'y', NULL, NULL)" << QVariantHash()
            << QStringList{"NOUVELLE_CLE"} << 1 << 0;
        QTest::newRow("comment, select") << "-- une ligne\nselect 1 as UN from RDB$DATABASE" << QVariantHash()
                                         << QStringList{"UN"} << 1 << 0;
        QTest::newRow("insert returning") << "INSERT INTO U (ID, NOM) VALUES (53, 'r') RETURNING ID"
                                          << QVariantHash() << QStringList{"ID"} << 1 << 1;
    }

    // select must tell from the prepared statement whether there are result rows. A leading
    // comment or an EXECUTE PROCEDURE must not make it treat a statement with outputs as one
    // without, or the other way round.
    void statementKindComesFromThePreparedStatement() {
        QFETCH(QString, sql);
        QFETCH(QVariantHash, params);
        QFETCH(QStringList, fields);
        QFETCH(int, rows);
        QFETCH(int, rowsOfU);
        const ResultSet result = db->select(sql, params);
        QCOMPARE(result.fields, fields);
        QCOMPARE(result.rows.size(), rows);
        QCOMPARE(db->scalar("select count(*) from U").toInt(), rowsOfU);
    }

    // A name is a parameter where the engine would read one: not inside quotes or comments;
    // it is bound wherever it stands, whatever the case it is written in. A null text goes as
    // NULL, an empty one as an empty text.
    void namedParametersAreFoundWhereTheEngineReadsThem() {
        // Only :A is a real parameter. Trace: X and Z both read A (the lowercase :a too) and give
        // 5. ':A -- :B' is a text literal. :C and :E sit in comments. ":D" is a quoted column
        // name. The result is therefore {5, ":A -- :B", 5, 1}.
        const ResultSet result = db->select("select cast(:A as integer) as X, ':A -- :B' as Y, /* :C */ "
                                            "cast(:a as integer) as Z, 1 as \":D\" from RDB$DATABASE -- :E",
                                            {{"A", 5}});
        QCOMPARE(result.fields, QStringList({"X", "Y", "Z", ":D"}));
        QCOMPARE(result.rows.size(), 1);
        QCOMPARE(result.rows[0], Row({5, ":A -- :B", 5, 1}));

        const QString echo = "select cast(:T as varchar(5)) as T from RDB$DATABASE";
        // A null QString goes as SQL NULL.
        QVERIFY(db->scalar(echo, {{"T", QString()}}).isNull());
        // A key written with its leading colon still binds T, and an empty, non-null text comes
        // back empty rather than null.
        const QVariant empty = db->scalar(echo, {{":T", QString("")}});
        QVERIFY(!empty.isNull());
        QCOMPARE(empty.toString(), QString(""));
    }

    void overLongParameterFailsWhenRowsAreFetched() {
        // The engine checks the value against the compared column only while it fetches.
        TableWriter(*db, "U").insert({{"ID", 1}, {"NOM", "court"}});
        const QString sql = "select * from U where NOM = :NOM";
        const QVariantHash tooLong{{"NOM", QString(11, 'x')}};
        // Through Connection::select the error surfaces at once.
        QVERIFY_THROWS_EXCEPTION(DbError, db->select(sql, tooLong));

        Dataset u(db.get(), "U", "select * from U");
        u.open();
        // The watch starts after the first load, so only the failed load's signals would be
        // counted.
        Watch watch(u);
        u.setSql(sql);
        u.setParam("NOM", QString(11, 'x'));
        QVERIFY_THROWS_EXCEPTION(DbError, u.open());
        // The failed open keeps the earlier rows and sends no reset, so a view showing the set
        // sees no change.
        QCOMPARE(u.count(), 1);
        QCOMPARE(u.text("NOM"), QString("court"));
        QCOMPARE(watch.resets.count(), 0);
    }

    void valuesKeepTheirTypesAndNulls() {
        const QDate day(2025, 3, 14);
        // Row 1 gets empty texts and real values. Row 2 gets only its key, so its other columns
        // are NULL.
        TableWriter(*db, "T").insert({{"ID", 1}, {"NOM", ""}, {"D", day}, {"M", 12.5}, {"NOTE", ""}});
        TableWriter(*db, "T").insert({{"ID", 2}});
        Dataset t(db.get(), "T", "select ID, NOM, D, M, NOTE, PIC from T order by ID");
        Watch watch(t);
        t.open();
        QCOMPARE(t.value(0, "ID").typeId(), QMetaType::Int);
        QCOMPARE(t.value(0, "NOM").typeId(), QMetaType::QString);
        QVERIFY(!t.value(0, "NOM").isNull());
        // The empty text stays a non-null, empty QString, unlike the NULLs in row 2.
        QCOMPARE(t.value(0, "NOM").toString(), QString());
        QCOMPARE(t.value(0, "D"), QVariant(day));
        QCOMPARE(t.value(0, "M"), QVariant(12.5));
        QCOMPARE(t.value(0, "NOTE").typeId(), QMetaType::QString);
        QVERIFY(!t.value(0, "NOTE").isNull());
        // On failure the field name is printed.
        for (const char* field : {"NOM", "D", "M", "NOTE", "PIC"})
            QVERIFY2(t.value(1, field).isNull(), field);

        // A column of the program's own keeps whatever type each value had.
        Dataset mixed("mixte", {"V"});
        Watch mixedWatch(mixed);
        // Both a null QVariant and a null QString are in the list. The checks below show each
        // keeps its own type and nullness.
        const QVariantList values{1,          QString("deux"), QDate(2024, 2, 29), 4.5,
                                  QVariant(), QString(),       QByteArray("b")};
        for (const QVariant& v : values)
            mixed.appendRow({v});
        for (int r = 0; r < values.size(); ++r) {
            QCOMPARE(mixed.value(r, "V").typeId(), values[r].typeId());
            QCOMPARE(mixed.value(r, "V").isNull(), values[r].isNull());
            QCOMPARE(mixed.value(r, "V"), values[r]);
        }
    }

    // Many replaced texts, then removals, must still leave each row with its own value.
    void textsSurviveManyChangesAndRemovals() {
        Dataset d("textes", {"ID", "LIB"});
        Watch watch(d);
        for (int i = 0; i < 50; ++i)
            d.appendRow({i, QString("Révision n° %1 — صيانة").arg(i)});
        // Texts replaced over and over leave old bytes behind until they are gathered.
        for (int round = 0; round < 40; ++round)
            for (int i = 0; i < 50; i += 2)
                d.setValue(i, "LIB", QString(60, QChar('a' + round % 26)) + QString::number(i));
        // Row 3 is set to null. Row 3 still holds ID 3 here.
        d.setValue(3, "LIB", QVariant());
        d.removeRowAt(0);
        // After the first removal, index 10 holds ID 11, so IDs 0 and 11 are gone and 48 rows
        // remain. The checks go by ID because positions have shifted.
        d.removeRowAt(10);
        QCOMPARE(d.count(), 48);
        for (int r = 0; r < d.count(); ++r) {
            const int i = d.value(r, "ID").toInt();
            const QVariant lib = d.value(r, "LIB");
            if (i == 3)
                QVERIFY(lib.isNull());
            else if (i % 2 == 0)
                QCOMPARE(lib.toString(), QString(60, QChar('a' + 39 % 26)) + QString::number(i));
            else
                QCOMPARE(lib.toString(), QString("Révision n° %1 — صيانة").arg(i));
        }
    }

    void oneResetPerLoad() {
        for (int i = 1; i <= 3; ++i)
            TableWriter(*db, "U").insert({{"ID", i}, {"NOM", QString("n%1").arg(i)}});
        Dataset u(db.get(), "U", "select * from U order by ID");
        Watch watch(u);
        u.open();
        // One reset for open, one for refresh, one for a new SQL with other columns, and one for
        // close. No row-level signal at all.
        QCOMPARE(watch.resets.count(), 1);
        u.refresh();
        QCOMPARE(watch.resets.count(), 2);
        // Other fields: still one reset.
        u.setSql("select NOM, ID, ID as AUTRE from U");
        u.open();
        QCOMPARE(watch.resets.count(), 3);
        QCOMPARE(u.fieldNames(), QStringList({"NOM", "ID", "AUTRE"}));
        u.close();
        QCOMPARE(watch.resets.count(), 4);
        QCOMPARE(watch.rowSignals(), 0);
    }

    void programChangesAreSignalledRowByRow() {
        Dataset d("lignes", {"ID", "LIB"});
        Watch watch(d);
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(d.appendRow({i, QString("l%1").arg(i)}), i - 1);
        QCOMPARE(watch.inserted.count(), 3);
        // rowsInserted carries (parent, first, last), so argument 1 is the first new row.
        QCOMPARE(watch.inserted.last().at(1).toInt(), 2);

        d.setValue(1, "LIB", "autre");
        QCOMPARE(watch.changed.count(), 1);
        // Only the changed cell, row 1 and column LIB (column 1), is announced, as both corners of
        // the range.
        QCOMPARE(watch.changed.first().at(0).value<QModelIndex>(), d.index(1, 1));
        QCOMPARE(watch.changed.first().at(1).value<QModelIndex>(), d.index(1, 1));

        d.setCurrentRow(2);
        QSignalSpy current(&d, &Dataset::currentRowChanged);
        // Removing a row above the current one moves the current index up by one but keeps the
        // same row. It sends currentRowChanged once and no reset.
        d.removeRowAt(0);
        QCOMPARE(watch.removed.count(), 1);
        QCOMPARE(watch.removed.first().at(1).toInt(), 0);
        // The current row stays on its row, now one higher.
        QCOMPARE(d.currentRow(), 1);
        QCOMPARE(d.field("ID").toInt(), 3);
        QCOMPARE(current.count(), 1);
        QCOMPARE(watch.resets.count(), 0);
        d.clearRows();
        // Clearing all rows is announced as a reset, not as row removals.
        QCOMPARE(watch.resets.count(), 1);
    }

    void refreshReadsOneRowByItsKey_data() {
        QTest::addColumn<QString>("rowSql");
        // An empty row SQL makes the dataset re-read a row through its own SQL, limited to that
        // row's key.
        QTest::newRow("through the dataset's SQL") << QString();
        // An explicit row SQL reads one row through its :ID parameter.
        QTest::newRow("through a row SQL")
            << "select U.ID, U.NOM, T.NOM from U left join T on T.ID = U.ID where U.ID = :ID";
    }

    void refreshReadsOneRowByItsKey() {
        QFETCH(QString, rowSql);
        for (int i = 1; i <= 4; ++i)
            TableWriter(*db, "U").insert({{"ID", i}, {"NOM", QString("n%1").arg(i)}});
        TableWriter(*db, "T").insert({{"ID", 2}, {"NOM", "t2"}});
        // A repeated name and an ORDER BY: the row is still read by its key.
        Dataset d(db.get(), "L",
                  "select U.ID, U.NOM, T.NOM from U left join T on T.ID = U.ID order by U.NOM desc");
        d.setRowSql(rowSql);
        Watch watch(d);
        d.open();
        // The second NOM gets the suffix _1. ORDER BY NOM desc puts IDs 4, 3, 2, 1 in rows 0 to 3.
        QCOMPARE(d.fieldNames(), QStringList({"ID", "NOM", "NOM_1"}));
        QCOMPARE(d.value(0, "ID").toInt(), 4);
        // The open's reset is cleared, so the check at the end counts only resets from the
        // single-row operations.
        watch.resets.clear();
        // A second connection makes the changes, as another workstation would.
        Connection other;
        other.open(path);

        // Changed elsewhere: that row alone is read again.
        other.execute("update U set NOM = 'autre' where ID = 2");
        const int row = d.find({{"ID", 2}});
        d.setCurrentRow(row);
        // refreshRow returns true when the row still exists and updates it in place. One
        // dataChanged covers columns 0 to 2 of that row.
        QVERIFY(d.refreshRow(row));
        QCOMPARE(d.value(row, "NOM").toString(), QString("autre"));
        QCOMPARE(d.value(row, "NOM_1").toString(), QString("t2"));
        QCOMPARE(watch.changed.count(), 1);
        QCOMPARE(watch.changed.first().at(0).value<QModelIndex>(), d.index(row, 0));
        QCOMPARE(watch.changed.first().at(1).value<QModelIndex>(), d.index(row, 2));

        // Gone elsewhere: removed.
        other.execute("delete from U where ID = 4");
        // The row with ID 4 is gone: refreshRow returns false and removes it. The current row, ID
        // 2, moves from index 2 to 1 and stays on ID 2.
        QVERIFY(!d.refreshRow(0));
        QCOMPARE(watch.removed.count(), 1);
        QCOMPARE(d.count(), 3);
        QCOMPARE(d.field("ID").toInt(), 2);

        // By key: a new row is appended, a changed one updated, a gone one removed.
        other.execute("insert into U (ID, NOM) values (9, 'neuf')");
        // A key that is not loaded yet is appended at the end, index 3 of a three-row set. The
        // left join gives it a null NOM_1.
        QCOMPARE(d.refreshKey({{"ID", 9}}), 3);
        QCOMPARE(watch.inserted.count(), 1);
        QCOMPARE(d.value(3, "NOM").toString(), QString("neuf"));
        QVERIFY(d.value(3, "NOM_1").isNull());
        other.execute("update U set NOM = 'encore' where ID = 9");
        // Key field names are matched regardless of case.
        QCOMPARE(d.refreshKey({{"id", 9}}), 3);
        QCOMPARE(d.value(3, "NOM").toString(), QString("encore"));
        QCOMPARE(watch.changed.count(), 2);
        other.execute("delete from U where ID = 9");
        // -1 means there is no row for the key: a loaded row is removed, and an unknown key such
        // as 99 changes nothing.
        QCOMPARE(d.refreshKey({{"ID", 9}}), -1);
        QCOMPARE(watch.removed.count(), 2);
        QCOMPARE(d.refreshKey({{"ID", 99}}), -1);
        QCOMPARE(d.count(), 3);

        other.execute("update U set NOM = 'courant' where ID = 2");
        // Re-reads the current row, ID 2, by its key.
        d.refreshCurrentRow();
        QCOMPARE(d.text("NOM"), QString("courant"));
        QCOMPARE(watch.resets.count(), 0);
    }

    void rowReadKeepsTheLimitsOfTheSet() {
        for (int i = 1; i <= 4; ++i)
            TableWriter(*db, "U").insert({{"ID", i}, {"NOM", QString("n%1").arg(i)}});
        // The order decides which rows are in: it stays when a row is read again.
        Dataset d(db.get(), "U", "select first 2 ID, NOM from U order by ID desc;");
        Watch watch(d);
        d.open();
        QCOMPARE(d.value(0, "ID").toInt(), 4);
        QVERIFY(d.refreshRow(0));
        QCOMPARE(d.count(), 2);
        // A row outside the limit is not taken in.
        QCOMPARE(d.refreshKey({{"ID", 1}}), -1);
        QCOMPARE(d.count(), 2);
    }

    void unknownFieldIsAnError() {
        Dataset d("vehicules", {"IMATRICULE_VEHICULE", "NOM"});
        d.appendRow({"12-345", "Kangoo"});
        const QString typo = "IMATRTICULE_VEHICULE";
        // Each accessor given an unknown field name must throw, not return a null value.
        const std::vector<std::function<void()>> uses = {
            [&] { d.value(0, typo); },
            [&] { d.field(typo); },
            [&] { d.text(typo); },
            [&] { d.setValue(0, typo, "x"); },
            [&] {
                d.find({{typo, "12-345"}});
            },
            [&] { d.locate(typo, "12-345"); },
        };
        for (const auto& use : uses)
            QVERIFY_THROWS_EXCEPTION(DbError, use());
        try {
            d.field(typo);
        } catch (const DbError& e) {
            // The message names the misspelt field.
            QVERIFY2(e.message().contains(typo), qPrintable(e.message()));
        }
        QVERIFY(!d.hasField(typo));
        // Field lookup ignores case.
        QCOMPARE(d.text("imatricule_vehicule"), QString("12-345"));

        TableWriter(*db, "U").insert({{"ID", 1}, {"NOM", "a"}});
        Dataset u(db.get(), "U", "select * from U");
        // A key field missing from the result does not stop open. Re-reading by key then throws.
        u.setKeyFields({"IDD"});
        u.open();
        QVERIFY_THROWS_EXCEPTION(DbError, u.refreshRow(0));
        QVERIFY_THROWS_EXCEPTION(DbError, u.refresh());
    }

    void cancelledFetchLeavesTheSetAsItWas() {
        for (int i = 1; i <= 3; ++i)
            TableWriter(*db, "U").insert({{"ID", i}, {"NOM", QString("n%1").arg(i)}});
        Dataset d(db.get(), "U", "select * from U order by ID");
        d.open();
        d.setCurrentRow(1);
        Watch watch(d);
        QSignalSpy current(&d, &Dataset::currentRowChanged);
        QSignalSpy opened(&d, &Dataset::opened);
        QVector<int> reported;
        // Called with the number of rows fetched so far. Returning false cancels the fetch. Here
        // the first call continues and the second stops.
        d.setFetchProgress([&](int rows) {
            reported << rows;
            return reported.size() < 2;
        });
        // A hundred million rows make sure the cancel comes well before the end.
        d.setSql(generator(100000000));
        // A cancelled open returns false. It keeps the previous columns, rows and current row and
        // sends no signal of any kind.
        QVERIFY(!d.open());
        QCOMPARE(reported.size(), 2);
        QVERIFY(reported[0] > 0 && reported[1] > reported[0]);
        reported.clear();
        // The cancelled open left the generator SQL in place, so refresh runs it again and is
        // cancelled the same way.
        QVERIFY(!d.refresh());
        QCOMPARE(reported.size(), 2);
        QCOMPARE(d.fieldNames(), QStringList({"ID", "NOM"}));
        QCOMPARE(d.count(), 3);
        QCOMPARE(d.currentRow(), 1);
        QCOMPARE(d.field("ID").toInt(), 2);
        QCOMPARE(watch.resets.count(), 0);
        QCOMPARE(watch.rowSignals(), 0);
        QCOMPARE(current.count(), 0);
        QCOMPARE(opened.count(), 0);

        // Not cancelled: every row arrives.
        d.setFetchProgress([](int) { return true; });
        d.setSql(generator(5000));
        QVERIFY(d.open());
        QCOMPARE(d.count(), 5000);
        QCOMPARE(d.value(4999, "N").toInt(), 5000);
        QCOMPARE(d.value(4999, "LIB").toString(), QString("ligne 5000"));
    }

    void repeatedColumnNamesGetSuffixes() {
        TableWriter(*db, "U").insert({{"ID", 1}, {"NOM", "a"}});
        Dataset d(db.get(), "X", "select ID, NOM, (select NOM from U where U.ID = 1), ID from U");
        d.open();
        // A later repeat of a name gets the next free suffix.
        QCOMPARE(d.fieldNames(), QStringList({"ID", "NOM", "NOM_1", "ID_1"}));
        // Three equal names give A, A_1, A_2.
        QCOMPARE(uniqueFieldNames({"A", "A", "A"}), QStringList({"A", "A_1", "A_2"}));
    }

    void textBlobsAndUnicodeRoundTrip() {
        const QString arabic = QString::fromUtf8("برنامج متابعة صيانة العتاد — été");
        TableWriter(*db, "T").insert(
            {{"ID", 7}, {"NOM", "ÉÀÇ"}, {"NOTE", arabic}, {"PIC", QByteArray("\x89PNG\0\1", 6)}});
        Dataset t(db.get(), "T", "select * from T");
        t.open();
        QCOMPARE(t.text("NOTE"), arabic);
        QCOMPARE(t.field("PIC").toByteArray(), QByteArray("\x89PNG\0\1", 6));
        QCOMPARE(db->scalar("select upper(NOM) from T").toString(), QString("ÉÀÇ"));
        // The declared length of a text column. A column that is not text, such as M, gives 0.
        QCOMPARE(db->textColumnLength("T", "NOM"), 10);
        QCOMPARE(db->textColumnLength("T", "M"), 0);
    }

    void currentRowLocateAndRefreshKeepTheRow() {
        for (int i = 1; i <= 5; ++i)
            TableWriter(*db, "U").insert({{"ID", i}, {"NOM", QString("n%1").arg(i)}});
        Dataset u(db.get(), "U", "select * from U order by ID");
        QSignalSpy changed(&u, &Dataset::currentRowChanged);
        u.open();
        QCOMPARE(u.currentRow(), 0);
        // locate moves the current row to the first match and returns true. With no match it
        // returns false and leaves the current row where it was.
        QVERIFY(u.locate("NOM", "n4"));
        QCOMPARE(u.field("ID").toInt(), 4);
        QVERIFY(!u.locate("NOM", "zz"));
        QCOMPARE(u.field("ID").toInt(), 4);
        // Rows before it disappear elsewhere: the refresh finds row 4 again by its key.
        db->execute("DELETE FROM U WHERE ID < 3");
        u.refresh();
        // The refresh finds ID 4 again by its key, although it now sits at index 1.
        QCOMPARE(u.count(), 3);
        QCOMPARE(u.field("ID").toInt(), 4);
        // The current row itself is gone: the refresh falls back to the first row.
        db->execute("DELETE FROM U WHERE ID = 4");
        u.refresh();
        QCOMPARE(u.field("ID").toInt(), 3);
        // Open, locate and the refreshes each moved the current row, so at least three changes are
        // announced.
        QVERIFY(changed.count() >= 3);
    }

    void writesAreVisibleToAnotherConnectionAtOnce() {
        // Every statement commits as it runs, and an open dataset holds no transaction.
        Dataset u(db.get(), "U", "select * from U");
        u.open();
        Connection other;
        other.open(path);
        StoredProc(other, "T_INS").set("NOM", "autre").execute();
        QCOMPARE(db->scalar("select count(*) from T").toInt(), 1);
        TableWriter(*db, "U").insert({{"ID", 9}, {"NOM", "ici"}});
        // Neither the open dataset nor the procedure call leaves a transaction that would hide
        // rows from the other connection.
        QCOMPARE(other.scalar("select NOM from U where ID = 9").toString(), QString("ici"));
    }

    // The search as you type stops an outdated statement from the user-interface thread while
    // the worker thread reads it: the statement fails as cancelled, nothing else does.
    void aReadingStatementIsStoppedFromAnotherThread() {
        // Long enough to be stopped long before its end.
        const QString endless = "EXECUTE BLOCK RETURNS (N BIGINT) AS BEGIN N = 0; "
                                "WHILE (N < 1000000000) DO N = N + 1; SUSPEND; END";
        // Guards reading, the pointer both threads share, so the main thread only calls
        // cancelRunning on a connection while it is published.
        std::mutex guard;
        Connection* reading = nullptr;
        std::atomic<bool> finished = false;
        std::optional<DbError> failure;
        // beforeRows and afterRows are written by the reader thread and read only after wait()
        // returns.
        int beforeRows = -1;
        qsizetype afterRows = -1;
        // A connection belongs to the thread that uses it; only the stop request crosses over.
        std::unique_ptr<QThread> reader(QThread::create([&] {
            Connection c;
            c.open(path);
            c.setCancellable(true);
            // Idle: a stop request finds nothing to stop and must not fall on the next statement.
            c.cancelRunning();
            beforeRows = c.scalar("select count(*) from T").toInt();
            {
                const std::lock_guard lock(guard);
                // Published only while the long select runs. It is cleared before c is destroyed
                // at the end of the lambda, so the main thread never uses a dead connection.
                reading = &c;
            }
            try {
                c.select(endless);
            } catch (const DbError& e) {
                failure = e;
            }
            {
                const std::lock_guard lock(guard);
                reading = nullptr;
            }
            // The connection goes on, and a request that comes after the end stops nothing.
            c.cancelRunning();
            // After the stopped statement the same connection still reads: generator(3) gives 3
            // rows.
            afterRows = c.select(generator(3)).rows.size();
            finished = true;
        }));
        reader->start();
        // Sends a stop request every 10 ms for as long as a statement is published, until the
        // reader thread reports it has finished.
        while (!finished) {
            {
                const std::lock_guard lock(guard);
                if (reading)
                    reading->cancelRunning();
            }
            QThread::msleep(10);
        }
        reader->wait();
        // T is empty after init. A count of 0 shows the idle stop request did not cancel this
        // statement.
        QCOMPARE(beforeRows, 0);
        QVERIFY(failure.has_value());
        QCOMPARE(failure->kind(), DbError::Kind::Cancelled);
        QCOMPARE(afterRows, 3);
    }

    void closingTheConnectionClosesItsDatasets() {
        Connection c;
        c.open(path);
        Dataset u(&c, "U", "select * from U");
        u.open();
        QVERIFY(u.isOpen());
        c.close();
        // Closing the connection closes its dataset too. Reopening that dataset then throws, as
        // does opening a file that does not exist.
        QVERIFY(!u.isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError, u.open());
        QVERIFY_THROWS_EXCEPTION(DbError, c.open(dir.filePath("missing.fdb")));
    }

    void inMemorySet() {
        Dataset d("data_bon", {"Da1", "da2", "mois_periode"});
        QCOMPARE(d.count(), 0);
        // appendRow with no values makes a row of nulls. Being the first row, it becomes the
        // current one.
        const int row = d.appendRow();
        d.setValue(row, "mois_periode", "Janvier");
        QCOMPARE(d.currentRow(), 0);
        QCOMPARE(d.text("mois_periode"), QString("Janvier"));
        QVERIFY(d.field("Da1").isNull());
        d.clearRows();
        // After clearRows there is no current row, so the index is -1.
        QCOMPARE(d.currentRow(), -1);
    }
};

QTEST_GUILESS_MAIN(TestDataAccess)
#include "tst_dataaccess.moc"
