#pragma once

#include "dataaccess/Connection.h"

namespace da {

// Several statements and procedure calls written as one piece of work: all of them, or none.
// While the transaction is active every statement run on the connection (Connection::select,
// execute, StoredProc, Dataset) belongs to it instead of committing on its own; destroying the
// object without commit() rolls everything back, so an error thrown half-way leaves the
// database as it was. Only one transaction at a time on a connection; the connection must
// outlive it. Screens keep their statement-by-statement commits: this is for work such as an
// import that must land whole.
class Transaction {
public:
    // Both see the database as it was when the transaction began (a snapshot). Waiting, a record
    // another transaction is changing makes the statement wait for it to end; without waiting,
    // the statement fails at once (a lock conflict).
    enum class Conflicts { Wait, NoWait };

    explicit Transaction(const Connection& connection, Conflicts conflicts = Conflicts::Wait);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Makes the work permanent. Throws DbError when the engine refuses; the work is then still
    // pending and rolled back by the destructor.
    void commit();
    // Drops the work at once.
    void rollback();
    bool isActive() const { return active_; }

private:
    const Connection& connection_;
    // Which of the connection's transactions is this one: a link lost in the middle of the work
    // ends it, and a later one is not its own.
    quint64 number_ = 0;
    bool active_ = false;
};

} // namespace da
