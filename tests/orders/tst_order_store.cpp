// The order store: what each write stores and announces, the rules it checks inside its own
// transaction, the lines models that follow it under a model checker, the work that joins its
// writes, and a line coming from another workstation while an order is deleted.
#include "OrderFixture.h"
#include "dataaccess/DbError.h"
#include "dataaccess/Transaction.h"
#include "orders/OrderLines.h"
#include "orders/OrderStore.h"

#include <atomic>
#include <thread>

using Kind = orders::OrderChange::Kind;
using Write = std::function<void(orders::OrderStore&)>;
// Registered so that QFETCH can carry a write function through the data-driven rows.
Q_DECLARE_METATYPE(Write)

namespace {

// What the store announced, signal by signal: its name and the keys it carried.
struct Heard {
    QString signal;
    QVariant order;
    QVariant line;
    // Keys are compared as integers, so a key held as int and one read back in another numeric or
    // text form still match. An empty QVariant compares as 0.
    bool operator==(const Heard& other) const {
        return signal == other.signal && order.toInt() == other.order.toInt() &&
               line.toInt() == other.line.toInt();
    }
};

// Lets QCOMPARE print both lists when they differ.
QDebug operator<<(QDebug debug, const Heard& heard) {
    return debug << heard.signal << heard.order << heard.line;
}

// The store computes amounts from price, quantity and rate: for example, 100 × 2 gives 200 HT, and
// at rate 19 it gives 238 TTC.
orders::OrderLine lineOf(const QVariant& order, const QString& label, double price, double quantity,
                         const QString& repairedBy = QStringLiteral("Interne"), int rate = 0) {
    orders::OrderLine line;
    line.order = order;
    line.part = 0;
    line.label = label;
    line.unitPrice = price;
    line.quantity = quantity;
    line.rate = rate;
    line.unit = QStringLiteral("U");
    line.repairedBy = repairedBy;
    return line;
}

// Counts lines whose order row is gone; every test that deletes must leave it at 0.
const QString orphanedLines = QStringLiteral(
    "select count(*) from REPARATION_PIECES p where not exists (select 1 from REPARATION r where "
    "r.ID_REPARATION = p.ID_REPARATION)");

} // namespace

class TestOrderStore : public QObject {
    Q_OBJECT

    std::unique_ptr<OrderFixture> f;
    // The store returned by OrderStore::of for the fixture's connection. It is not owned here and
    // is cleared before the fixture is reset.
    orders::OrderStore* store = nullptr;
    // Signals in the order they arrived, cleared by init and by tests that start a fresh phase.
    QList<Heard> heard;

    // Order signals record an empty line key; line signals carry both keys.
    void listen() {
        using S = orders::OrderStore;
        connect(store, &S::orderAdded, this, [this](const QVariant& o) {
            heard.append({"orderAdded", o, {}});
        });
        connect(store, &S::orderChanged, this, [this](const QVariant& o) {
            heard.append({"orderChanged", o, {}});
        });
        connect(store, &S::orderRemoved, this, [this](const QVariant& o) {
            heard.append({"orderRemoved", o, {}});
        });
        connect(store, &S::lineAdded, this, [this](const QVariant& o, const QVariant& l) {
            heard.append({"lineAdded", o, l});
        });
        connect(store, &S::lineChanged, this, [this](const QVariant& o, const QVariant& l) {
            heard.append({"lineChanged", o, l});
        });
        connect(store, &S::lineRemoved, this, [this](const QVariant& o, const QVariant& l) {
            heard.append({"lineRemoved", o, l});
        });
    }
    // Reads through the fixture's check connection rather than the store's, so it sees what
    // another workstation would see.
    QVariantHash storedLine(const QVariant& line) const {
        return f->check->execute("select * from REPARATION_PIECES where ID_RP = :ID", {{"ID", line}});
    }
    QVariantHash storedOrder(const QVariant& order) const {
        return f->check->execute("select * from REPARATION where ID_REPARATION = :ID", {{"ID", order}});
    }

private slots:
    // A fresh fixture and a fresh listener for each test, so heard starts empty and only holds
    // this test's signals.
    void init() {
        f = std::make_unique<OrderFixture>();
        store = &orders::OrderStore::of(f->connection());
        heard.clear();
        listen();
    }
    void cleanup() {
        store = nullptr;
        f.reset();
    }

    // OrderStore::of gives the same store back for the same connection and a different one for
    // another connection.
    void oneStorePerConnection() {
        QCOMPARE(&orders::OrderStore::of(f->connection()), store);
        QVERIFY(&orders::OrderStore::of(*f->check) != store);
    }

    // Each write lands, and is announced with the keys of what it wrote, once committed.
    void writesAreStoredAndAnnouncedWithTheirKeys() {
        // addOrder takes column values by name and returns the new order's key.
        const QVariant order = store->addOrder({{"NUM_REPARATION", "S-1"}, {"INT_EXT", "interne"}});
        QVERIFY(order.toInt() > 0);
        QCOMPARE(storedOrder(order).value("NUM_REPARATION").toString(), QString("S-1"));

        const QVariant line = store->addLine(lineOf(order, "Main d'oeuvre", 100, 2, "Interne", 19));
        QVariantHash stored = storedLine(line);
        QCOMPARE(stored.value("ID_REPARATION").toInt(), order.toInt());
        QCOMPARE(stored.value("MONTANT_HT_PIECES").toDouble(), 200.0);
        QCOMPARE(stored.value("MONTANT_TTC_PIECES").toDouble(), 238.0);

        // This line is built without a rate, so the rate is 0: TVA_PIECES is 0, and TTC equals HT,
        // 100 × 3 = 300.
        orders::OrderLine changed = lineOf(order, "Main d'oeuvre", 100, 3);
        changed.id = line;
        store->changeLine(changed);
        stored = storedLine(line);
        QCOMPARE(stored.value("QTE_PIECES").toDouble(), 3.0);
        QCOMPARE(stored.value("TVA_PIECES").toInt(), 0);
        QCOMPARE(stored.value("MONTANT_TTC_PIECES").toDouble(), 300.0);

        store->changeOrder({{"ID_REPARATION", order}, {"NUM_REPARATION", "S-1b"}, {"INT_EXT", "interne"}});
        QCOMPARE(storedOrder(order).value("NUM_REPARATION").toString(), QString("S-1b"));
        store->removeLine(line);
        QVERIFY(storedLine(line).isEmpty());
        store->removeOrder(order);
        QVERIFY(storedOrder(order).isEmpty());

        // Every write was announced once, in the order the writes were made, with the keys it
        // wrote.
        QCOMPARE(heard, (QList<Heard>{{"orderAdded", order, {}},
                                      {"lineAdded", order, line},
                                      {"lineChanged", order, line},
                                      {"orderChanged", order, {}},
                                      {"lineRemoved", order, line},
                                      {"orderRemoved", order, {}}}));
    }

    // What another workstation did since the window looked is checked inside the write: the
    // write is refused with a French message, nothing is written and nothing announced.
    void refusedWrites_data() {
        QTest::addColumn<QStringList>("meanwhile"); // done on another workstation before the write
        QTest::addColumn<Write>("write");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("unchanged"); // a count the write must leave as it was
        // Lines are deleted before the order, so the order row can go without leaving orphans.
        const QStringList orderDeleted{"delete from REPARATION_PIECES where ID_REPARATION = 900",
                                       "delete from REPARATION where ID_REPARATION = 900"};
        QTest::newRow("line to a deleted order")
            << orderDeleted << Write([](orders::OrderStore& s) { s.addLine(lineOf(900, "Filtre", 10, 1)); })
            << "Ce bon de réparation n'existe plus."
            << "select count(*) from REPARATION_PIECES";
        QTest::newRow("change of a deleted order")
            << orderDeleted << Write([](orders::OrderStore& s) {
                   s.changeOrder({{"ID_REPARATION", 900}, {"NUM_REPARATION", "X"}});
               })
            << "Ce bon de réparation n'existe plus."
            << "select count(*) from REPARATION where NUM_REPARATION = 'X'";
        QTest::newRow("change of a deleted line")
            << QStringList{"delete from REPARATION_PIECES where ID_RP = 901"}
            << Write([](orders::OrderStore& s) {
                   orders::OrderLine line = lineOf(900, "Changée", 10, 1);
                   line.id = 901;
                   s.changeLine(line);
               })
            << "Cette opération n'existe plus."
            << "select count(*) from REPARATION_PIECES where LIB_PIECES = 'Changée'";
        QTest::newRow("deletion of an order that has a line")
            << QStringList{} << Write([](orders::OrderStore& s) { s.removeOrder(900); })
            << "Vous devez d'abord supprimer les Articles liés avant de supprimer le Bon de reparation"
            << "select count(*) from REPARATION where ID_REPARATION = 900";
    }
    void refusedWrites() {
        QFETCH(QStringList, meanwhile);
        QFETCH(Write, write);
        QFETCH(QString, message);
        QFETCH(QString, unchanged);
        f->check->execute("insert into REPARATION (ID_REPARATION, NUM_REPARATION) values (900, 'T-900')");
        f->check->execute(
            "insert into REPARATION_PIECES (ID_RP, ID_REPARATION, LIB_PIECES) values (901, 900, 'L')");
        for (const QString& statement : meanwhile)
            f->check->execute(statement);
        // The count is taken after the meanwhile statements, so the refused write must leave it
        // exactly as it is.
        const int before = f->count(unchanged);
        QString refusal;
        // Any exception other than OrderRefused ends the test. A write that throws nothing leaves
        // refusal empty and fails the compare.
        try {
            write(*store);
        } catch (const orders::OrderRefused& refused) {
            refusal = refused.message();
        }
        QCOMPARE(refusal, message);
        QCOMPARE(f->count(unchanged), before);
        // On failure, the message names the first signal that was heard.
        QVERIFY2(heard.isEmpty(), qPrintable(heard.value(0).signal));
        QCOMPARE(f->count(orphanedLines), 0);
    }

    // The lines models of the windows follow the store row by row: an added line comes in
    // alone, a changed one is updated in place (or moves, in a sorted list), a removed one
    // leaves; the outside-work view follows its lines. A model checker watches every model.
    void linesModelsFollowTheStore() {
        // Lines go only to the first order, so the model showing the second one must stay silent.
        const QVariant order = store->addOrder({{"INT_EXT", "interne et externe"}});
        const QVariant other = store->addOrder({{"INT_EXT", "interne"}});
        orders::OrderLines entry(f->connection(),
                                 {.name = "REPARATION_PIECES",
                                  .sql = "select * from REPARATION_PIECES where ID_REPARATION = :P",
                                  .sortField = {},
                                  .currentOnAdd = true});
        // Sorted on TYPE_REP in descending order, so "Interne" rows come before "Externe" rows,
        // and a changed row moves to keep that order.
        orders::OrderLines sorted(f->connection(),
                                  {.name = "Liste_operation",
                                   .sql = "select * from REPARATION_PIECES where ID_REPARATION = :P "
                                          "order by TYPE_REP desc",
                                   .sortField = "TYPE_REP",
                                   .currentOnAdd = false});
        // A view over the sorted model that keeps only rows whose TYPE_REP is "Externe".
        da::Dataset* outside = sorted.addView("Liste_operation_externe", "TYPE_REP", "Externe");
        orders::OrderLines elsewhere(f->connection(),
                                     {.name = "autre",
                                      .sql = "select * from REPARATION_PIECES where ID_REPARATION = :P",
                                      .sortField = {},
                                      .currentOnAdd = false});
        // Each model is watched by a model tester that reports through QtTest, so any inconsistent
        // row signal fails the test.
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        for (QAbstractItemModel* model :
             {static_cast<QAbstractItemModel*>(entry.lines()),
              static_cast<QAbstractItemModel*>(sorted.lines()), static_cast<QAbstractItemModel*>(outside),
              static_cast<QAbstractItemModel*>(elsewhere.lines())})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        // show loads each model. The spies are created afterwards, so the initial load is not
        // counted.
        entry.show(order);
        sorted.show(order);
        elsewhere.show(other);
        QSignalSpy entryResets(entry.lines(), &QAbstractItemModel::modelReset);
        QSignalSpy entryInserted(entry.lines(), &QAbstractItemModel::rowsInserted);
        QSignalSpy entryRemoved(entry.lines(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy entryChanged(entry.lines(), &QAbstractItemModel::dataChanged);
        QSignalSpy untouched(elsewhere.lines(), &QAbstractItemModel::modelReset);
        QSignalSpy untouchedRows(elsewhere.lines(), &QAbstractItemModel::rowsInserted);

        // Sorted descending, the three lines become filter, oil, disc, which puts disc at index 2
        // and makes it the only row in the outside view.
        const QVariant filter = store->addLine(lineOf(order, "Filtre", 10, 1, "Interne"));
        const QVariant disc = store->addLine(lineOf(order, "Disque", 50, 2, "Externe"));
        const QVariant oil = store->addLine(lineOf(order, "Huile", 5, 4, "Interne"));
        QCOMPARE(entryInserted.count(), 3);
        QCOMPARE(entry.lines()->count(), 3);
        QCOMPARE(entry.lines()->field("ID_RP").toInt(), oil.toInt());      // the added line is current
        QCOMPARE(sorted.lines()->value(2, "ID_RP").toInt(), disc.toInt()); // "Interne" lines first
        QCOMPARE(outside->count(), 1);
        QCOMPARE(outside->value(0, "ID_RP").toInt(), disc.toInt());

        // Filter switches to "Externe" at price 12. Entry updates it in place with a single
        // dataChanged; in the sorted model it moves after oil, and the outside view grows to two
        // rows.
        orders::OrderLine moved = lineOf(order, "Filtre", 12, 1, "Externe");
        moved.id = filter;
        store->changeLine(moved);
        QCOMPARE(entryChanged.count(), 1);
        QCOMPARE(entry.lines()->value(entry.lines()->find({{"ID_RP", filter}}), "PRIX_U_PIECES").toDouble(),
                 12.0);
        QCOMPARE(sorted.lines()->value(0, "ID_RP").toInt(), oil.toInt());
        QCOMPARE(outside->count(), 2);

        // Removing disc leaves two rows everywhere, and only filter remains in the outside view.
        store->removeLine(disc);
        QCOMPARE(entryRemoved.count(), 1);
        QCOMPARE(entry.lines()->count(), 2);
        QCOMPARE(sorted.lines()->count(), 2);
        QCOMPARE(outside->count(), 1);
        QCOMPARE(outside->value(0, "ID_RP").toInt(), filter.toInt());

        // No model was reset: every change reached the models row by row.
        QCOMPARE(entryResets.count(), 0);
        QCOMPARE(untouched.count() + untouchedRows.count(), 0);
        QCOMPARE(elsewhere.lines()->count(), 0);
    }

    // A participant runs inside the write's transaction, before the commit: what it writes is
    // committed with the order, and its refusal calls the whole write off.
    void participantsJoinTheWrite() {
        // A scratch table, created through the check connection, for the participant to write
        // into.
        f->check->execute("create table JOURNAL_ESSAI (GENRE integer, BON integer, LIGNE integer)");
        const QVariant order = store->addOrder({{"INT_EXT", "interne"}});
        QList<int> seenUncommitted;
        QStringList labels;
        // The participant gets each change together with the store's open transaction and runs
        // before the commit.
        const int journal = store->addParticipant([&](const orders::OrderChange& change,
                                                      da::Transaction& transaction) {
            QVERIFY(transaction.isActive());
            // Only the first line addition is measured, which keeps the expected lists at two
            // counts and one label.
            if (change.kind == Kind::LineAdded && seenUncommitted.isEmpty()) {
                // The line is there for the store's connection, not yet for another one.
                seenUncommitted << store->connection()
                                       .scalar("select count(*) from REPARATION_PIECES where ID_RP = :L",
                                               {{"L", change.line}})
                                       .toInt()
                                << f->count("select count(*) from REPARATION_PIECES where ID_RP = :L",
                                            {{"L", change.line}});
                labels << change.values.value("LIB_PIECES").toString();
            }
            store->connection().execute("insert into JOURNAL_ESSAI values (:G, :B, :L)",
                                        {{"G", int(change.kind)}, {"B", change.order}, {"L", change.line}});
        });
        const QVariant line = store->addLine(lineOf(order, "Filtre", 10, 1));
        // {1, 0}: the store's connection sees its uncommitted line, and the check connection does
        // not see it yet.
        QCOMPARE(seenUncommitted, (QList<int>{1, 0}));
        QCOMPARE(labels, QStringList{"Filtre"});
        QCOMPARE(f->count("select count(*) from JOURNAL_ESSAI where GENRE = :G and BON = :B and LIGNE = :L",
                          {{"G", int(Kind::LineAdded)}, {"B", order}, {"L", line}}),
                 1);

        // This participant throws on any line addition, and the refusal rolls back the whole
        // write. Whatever the journal participant wrote for that write goes too, so the journal
        // keeps its single row.
        const int refusing = store->addParticipant([](const orders::OrderChange& change, da::Transaction&) {
            if (change.kind == Kind::LineAdded)
                throw orders::OrderRefused(QStringLiteral("Contrôle refusé"));
        });
        heard.clear();
        QString refusal;
        try {
            store->addLine(lineOf(order, "Courroie", 20, 1));
        } catch (const orders::OrderRefused& refused) {
            refusal = refused.message();
        }
        QCOMPARE(refusal, QString("Contrôle refusé"));
        QCOMPARE(f->count("select count(*) from REPARATION_PIECES where LIB_PIECES = 'Courroie'"), 0);
        QCOMPARE(f->count("select count(*) from JOURNAL_ESSAI"), 1);
        QVERIFY(heard.isEmpty());

        // Once both participants are removed, the same addition goes through and the journal stays
        // at one row.
        store->removeParticipant(refusing);
        store->removeParticipant(journal);
        store->addLine(lineOf(order, "Courroie", 20, 1));
        QCOMPARE(f->count("select count(*) from REPARATION_PIECES where LIB_PIECES = 'Courroie'"), 1);
        QCOMPARE(f->count("select count(*) from JOURNAL_ESSAI"), 1);
    }

    // Another workstation adds a line to an order while this one deletes it: the deletion waits
    // for the line's write, then gives up; the order keeps its line, none is orphaned.
    void aLineAddedWhileTheOrderIsDeletedIsNeverOrphaned() {
        const QVariant order = store->addOrder({{"INT_EXT", "interne"}});
        // holding is set from the other thread once its line is written but not committed;
        // deletionOver is set here once removeOrder has returned or thrown, which releases that
        // thread.
        std::atomic<bool> holding = false;
        std::atomic<bool> deletionOver = false;
        QString workstationError;
        // The thread opens its own connection, and OrderStore::of gives it a separate store.
        std::thread workstation([&] {
            try {
                std::unique_ptr<da::Connection> connection = f->site.connect();
                orders::OrderStore& other = orders::OrderStore::of(*connection);
                // The line is written, not yet committed: the deletion comes now.
                other.addParticipant([&](const orders::OrderChange&, da::Transaction&) {
                    holding = true;
                    QElapsedTimer waited;
                    waited.start();
                    while (!deletionOver && waited.elapsed() < 2000)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                });
                other.addLine(lineOf(order, "Ajoutée ailleurs", 10, 1));
            } catch (const std::exception& error) {
                workstationError = QString::fromUtf8(error.what());
            }
        });
        // The deletion only starts once the other write is being held.
        QVERIFY(QTest::qWaitFor([&] { return holding.load(); }, 10000));
        bool deleted = true;
        da::DbError::Kind refusal = da::DbError::Kind::Other;
        try {
            store->removeOrder(order);
        } catch (const da::DbError& error) {
            deleted = false;
            refusal = error.kind();
        }
        // Releases the other thread before join; without it, the participant would wait out its
        // full two seconds.
        deletionOver = true;
        workstation.join();
        QVERIFY2(workstationError.isEmpty(), qPrintable(workstationError));
        QVERIFY(!deleted);
        // Told in plain words: another workstation is changing the same record.
        QCOMPARE(refusal, da::DbError::Kind::LockConflict);
        // The other thread's line is committed after the deletion gave up, so the order survives
        // with exactly one line.
        QCOMPARE(f->count("select count(*) from REPARATION where ID_REPARATION = :B", {{"B", order}}), 1);
        QCOMPARE(f->count("select count(*) from REPARATION_PIECES where ID_REPARATION = :B", {{"B", order}}),
                 1);
        QCOMPARE(f->count(orphanedLines), 0);
        // Only this store's signals are recorded; the store of the other connection has its own
        // listeners.
        QVERIFY(!heard.contains(Heard{"orderRemoved", order, {}}));
    }
};

// QTEST_MAIN creates the application and runs each private slot, with init and cleanup around
// every test.
QTEST_MAIN(TestOrderStore)
#include "tst_order_store.moc"
