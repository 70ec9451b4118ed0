#include "dataaccess/Transaction.h"

#include "dataaccess/DbError.h"
#include "dataaccess/Engine.h"

namespace da {

Transaction::Transaction(const Connection& connection, Conflicts conflicts) : connection_(connection) {
    if (conflicts == Conflicts::Wait)
        connection.beginTransaction();
    else
        beginWithoutWaiting();
    number_ = connection.transactionNumber_;
    active_ = true;
}

// The engine's default transaction is a snapshot that waits for the records others are changing:
// the same snapshot, failing at once instead.
void Transaction::beginWithoutWaiting() {
    static const unsigned char snapshotNoWait[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency,
                                                   isc_tpb_nowait};
    connection_.checkReachable();
    if (connection_.transaction_)
        throw DbError(Connection::tr("Une autre transaction est déjà en cours sur ce dossier."));
    engine::Status status;
    try {
        connection_.transaction_ =
            connection_.attachment_->startTransaction(&status, sizeof snapshotNoWait, snapshotNoWait);
        ++connection_.transactionNumber_;
    } catch (const Firebird::FbException& e) {
        throw connection_.failure(engine::error(e));
    }
}

Transaction::~Transaction() {
    if (active_)
        rollback();
}

void Transaction::commit() {
    if (!active_)
        throw DbError(Connection::tr("Aucune transaction n'est en cours."));
    if (!connection_.transaction_ || connection_.transactionNumber_ != number_) {
        active_ = false;
        throw DbError::explained(Connection::tr("La liaison avec la base de données a été coupée pendant ce "
                                                "travail : rien n'en a été enregistré."));
    }
    connection_.commitTransaction();
    active_ = false;
}

void Transaction::rollback() {
    if (!active_)
        return;
    active_ = false;
    if (connection_.transaction_ && connection_.transactionNumber_ == number_)
        connection_.rollbackTransaction();
}

} // namespace da
