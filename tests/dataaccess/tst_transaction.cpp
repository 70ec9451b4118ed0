// Work that must land whole: statements run inside a transaction are seen by the connection
// that runs them, by no other until committed, and vanish when the transaction ends without
// a commit, whether by an error or a cancel.
#include "TestSite.h"
#include "dataaccess/DbError.h"
#include "dataaccess/StoredProc.h"
#include "dataaccess/Transaction.h"

#include <QtTest>

using namespace da;

class TestTransaction : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSite> site;
    std::unique_ptr<Connection> db;
    std::unique_ptr<Connection> observer; // another workstation's view of the same folder

    void insertVehicle(const QString& registration) {
        StoredProc(*db, "VEHICULE_INS")
            .set("IMATRTICULE_VEHICULE", registration)
            .set("NOM_VEHICULE", "Camion")
            .set("ID_SUBDIVISION", 1)
            .execute();
    }
    int vehicles(const Connection& c) const { return c.scalar("select count(*) from VEHICULE").toInt(); }

private slots:
    void init() {
        site = std::make_unique<TestSite>();
        site->addWorkingFolder("ATELIER.TRV", false);
        db = site->connect();
        observer = site->connect();
    }
    void cleanup() {
        observer.reset();
        db.reset();
        site.reset();
    }

    void commitMakesTheWholeWorkVisible() {
        Transaction transaction(*db);
        QVERIFY(transaction.isActive());
        insertVehicle("100-A-1");
        insertVehicle("100-A-2");
        db->execute("update VEHICULE set MARQUE_VEHICULE = 'Renault'");
        QCOMPARE(vehicles(*db), 2);       // the work sees itself
        QCOMPARE(vehicles(*observer), 0); // nobody else does yet
        transaction.commit();
        QVERIFY(!transaction.isActive());
        QCOMPARE(vehicles(*observer), 2);
        QCOMPARE(observer->scalar("select count(*) from VEHICULE where MARQUE_VEHICULE = 'Renault'").toInt(),
                 2);
    }

    void endingWithoutCommitWritesNothing_data() {
        QTest::addColumn<QString>("ending");
        QTest::newRow("destroyed") << "destroyed";
        QTest::newRow("rolled back") << "rollback";
        QTest::newRow("failing statement") << "error";
    }

    void endingWithoutCommitWritesNothing() {
        QFETCH(QString, ending);
        try {
            Transaction transaction(*db);
            insertVehicle("200-B-1");
            insertVehicle("200-B-2");
            if (ending == "rollback") {
                transaction.rollback();
                QVERIFY(!transaction.isActive());
                QVERIFY_THROWS_EXCEPTION(DbError, transaction.commit());
            } else if (ending == "error") {
                insertVehicle(QString(31, u'X')); // one character more than the column holds
                QFAIL("the over-long registration was accepted");
            }
        } catch (const DbError& e) {
            QCOMPARE(ending, QString("error"));
            QVERIFY(!e.message().isEmpty());
        }
        QCOMPARE(vehicles(*db), 0);
        QCOMPARE(vehicles(*observer), 0);
        // The connection is back to committing each statement on its own.
        insertVehicle("300-C-1");
        QCOMPARE(vehicles(*observer), 1);
    }

    void oneTransactionAtATime() {
        Transaction first(*db);
        QVERIFY_THROWS_EXCEPTION(DbError, Transaction second(*db));
        insertVehicle("400-D-1");
        first.commit();
        QCOMPARE(vehicles(*observer), 1);
        Transaction third(*db); // free again once the first has ended
        QVERIFY(third.isActive());
    }

    void closedConnectionIsRefused() {
        Connection closed;
        try {
            Transaction transaction(closed);
            QFAIL("a transaction began without a database");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QString("Aucun dossier de travail n'est ouvert."));
        }
    }
};

QTEST_GUILESS_MAIN(TestTransaction)
#include "tst_transaction.moc"
