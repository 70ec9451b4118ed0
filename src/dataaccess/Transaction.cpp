#include "dataaccess/Transaction.h"

#include "dataaccess/DbError.h"

namespace da {

Transaction::Transaction(const Connection& connection, Conflicts conflicts) : connection_(connection) {
    connection.beginTransaction(conflicts == Conflicts::Wait);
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
