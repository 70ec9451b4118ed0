#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "dataaccess/SqlScript.h"
#include "dataaccess/StoredProc.h"
#include "dataaccess/TableWriter.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace da;

namespace {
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
SET TERM ; ^
)";
}

class TestDataAccess : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path;
    std::unique_ptr<Connection> db;

private slots:
    void initTestCase() {
        path = dir.filePath("t.fdb");
        DatabaseCreator::create(path, {QString::fromUtf8(kScript)});
        db = std::make_unique<Connection>();
        db->open(path);
    }

    void init() {
        db->execute("DELETE FROM T");
        db->execute("DELETE FROM U");
    }

    void scriptSplitsOnTerminators() {
        const QStringList statements = splitSqlScript(QString::fromUtf8(kScript));
        QCOMPARE(statements.size(), 6);
        QVERIFY(statements[4].startsWith("CREATE PROCEDURE T_INS"));
        QVERIFY(statements[4].endsWith("END"));
        QVERIFY(splitSqlScript("INSERT INTO U VALUES (1, 'a;b');").first().contains("'a;b'"));
    }

    void faultyScriptIsReportedNotSwallowed() {
        // A procedure body naming an unknown exception fails only when its DDL commits.
        const QString script =
            "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXCEPTION NOPE; END^\nSET TERM ; ^\n";
        QVERIFY_THROWS_EXCEPTION(DbError, DatabaseCreator::create(dir.filePath("bad.fdb"), {script}));
    }

    void procedureTakesParametersByNameInDeclaredOrder() {
        StoredProc proc(*db, "T_INS");
        QCOMPARE(proc.inputNames(), QStringList({"ID", "NOM", "D", "M"}));
        // Set in another order than declared; D left out goes as null.
        const QVariantHash out = proc.set("M", 12.5).set("NOM", "Véhicule").execute();
        const int key = out.value("NOUVELLE_CLE").toInt();
        QVERIFY(key > 0);
        Dataset t(db.get(), "T", "select * from T where ID = :ID");
        t.setParam("ID", key);
        t.open();
        QCOMPARE(t.count(), 1);
        QCOMPARE(t.text("NOM"), QString("Véhicule"));
        QCOMPARE(t.field("M").toDouble(), 12.5);
        QVERIFY(t.field("D").isNull());
    }

    void unknownParameterOrProcedureIsAnError() {
        StoredProc proc(*db, "T_INS");
        proc.set("NOPE", 1);
        QVERIFY_THROWS_EXCEPTION(DbError, proc.execute());
        QVERIFY_THROWS_EXCEPTION(DbError, StoredProc(*db, "NO_SUCH_PROC").execute());
    }

    void databaseErrorCarriesTheDatabaseMessage() {
        try {
            StoredProc(*db, "T_FAIL").execute();
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("Suppression refusée"), qPrintable(e.message()));
        }
        // A value longer than its parameter is refused, not cut.
        QVERIFY_THROWS_EXCEPTION(DbError, StoredProc(*db, "T_INS").set("NOM", QString(11, 'x')).execute());
    }

    void nullsStayDistinctFromEmptyTexts() {
        TableWriter(*db, "U").insert({{"ID", 1}, {"NOM", ""}});
        TableWriter(*db, "U").insert({{"ID", 2}, {"NOM", QVariant()}});
        Dataset u(db.get(), "U", "select * from U order by ID");
        u.open();
        QVERIFY(!u.value(0, "NOM").isNull());
        QCOMPARE(u.value(0, "NOM").toString(), QString());
        QVERIFY(u.value(1, "NOM").isNull());
    }

    void repeatedColumnNamesGetSuffixes() {
        TableWriter(*db, "U").insert({{"ID", 1}, {"NOM", "a"}});
        Dataset d(db.get(), "X", "select ID, NOM, (select NOM from U where U.ID = 1), ID from U");
        d.open();
        QCOMPARE(d.fieldNames(), QStringList({"ID", "NOM", "NOM_1", "ID_1"}));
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
        QVERIFY(u.locate("NOM", "n4"));
        QCOMPARE(u.field("ID").toInt(), 4);
        QVERIFY(!u.locate("NOM", "zz"));
        QCOMPARE(u.field("ID").toInt(), 4);
        // Rows before it disappear elsewhere: the refresh finds row 4 again by its key.
        db->execute("DELETE FROM U WHERE ID < 3");
        u.refresh();
        QCOMPARE(u.count(), 3);
        QCOMPARE(u.field("ID").toInt(), 4);
        // The current row itself is gone: the refresh falls back to the first row.
        db->execute("DELETE FROM U WHERE ID = 4");
        u.refresh();
        QCOMPARE(u.field("ID").toInt(), 3);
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
        QCOMPARE(other.scalar("select NOM from U where ID = 9").toString(), QString("ici"));
    }

    void closingTheConnectionClosesItsDatasets() {
        Connection c;
        c.open(path);
        Dataset u(&c, "U", "select * from U");
        u.open();
        QVERIFY(u.isOpen());
        c.close();
        QVERIFY(!u.isOpen());
        QVERIFY_THROWS_EXCEPTION(DbError, u.open());
        QVERIFY_THROWS_EXCEPTION(DbError, c.open(dir.filePath("missing.fdb")));
    }

    void inMemorySet() {
        Dataset d("data_bon", {"Da1", "da2", "mois_periode"});
        QCOMPARE(d.count(), 0);
        const int row = d.appendRow();
        d.setValue(row, "mois_periode", "Janvier");
        QCOMPARE(d.currentRow(), 0);
        QCOMPARE(d.text("mois_periode"), QString("Janvier"));
        QVERIFY(d.field("Da1").isNull());
        d.clearRows();
        QCOMPARE(d.currentRow(), -1);
    }
};

QTEST_GUILESS_MAIN(TestDataAccess)
#include "tst_dataaccess.moc"
