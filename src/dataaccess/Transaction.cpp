/*
 * Begins a transaction on the connection when constructed and records the connection's transaction
 * number. commit and rollback then act only while that same transaction is still the connection's
 * current one. The destructor rolls back whatever was not committed.
 */
#include "dataaccess/Transaction.h"

#include "dataaccess/DbError.h"
#include "dataaccess/Engine.h"

namespace da {

Transaction::Transaction(const Connection& connection, Conflicts conflicts) : connection_(connection) {
    // The same snapshot as the engine's default, failing at once instead of waiting.
    static const unsigned char snapshotNoWait[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency,
                                                   isc_tpb_nowait};
    if (conflicts == Conflicts::Wait)
        connection.beginTransaction();
    else
        connection.beginTransaction(snapshotNoWait, sizeof snapshotNoWait);
    // Read after beginTransaction, so the number names the transaction just begun.
    number_ = connection.transactionNumber_;
    active_ = true;
}

Transaction::~Transaction() {
    if (active_)
        rollback();
}

void Transaction::commit() {
    if (!active_)
        throw DbError(Connection::tr("Aucune transaction n'est en cours."));
    // A transaction that is gone or replaced since the start means the link was lost. active_ is
    // cleared first, so the destructor does nothing further.
    if (!connection_.transaction_ || connection_.transactionNumber_ != number_) {
        active_ = false;
        throw DbError::explained(Connection::tr("La liaison avec la base de données a été coupée pendant ce "
                                                "travail : rien n'en a été enregistré."));
    }
    connection_.commitTransaction();
    // Cleared only after a successful commit. If commitTransaction throws, active_ stays true and
    // the destructor rolls back.
    active_ = false;
}

void Transaction::rollback() {
    if (!active_)
        return;
    active_ = false;
    // Another transaction now current on the connection is left alone.
    if (connection_.transaction_ && connection_.transactionNumber_ == number_)
        connection_.rollbackTransaction();
}

} // namespace da
