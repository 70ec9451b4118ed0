#include "dataaccess/Transaction.h"

#include "dataaccess/DbError.h"

#include <QSqlDriver>
#include <QSqlError>

namespace da {

namespace {
QString errorText(const QSqlError& error) {
    const QString text = error.databaseText().trimmed();
    return text.isEmpty() ? error.text().trimmed() : text;
}
} // namespace

Transaction::Transaction(const Connection& connection) : connection_(connection) {
    if (!connection.isOpen())
        throw DbError(Connection::tr("Aucun dossier de travail n'est ouvert."));
    QSqlDatabase db = connection.database();
    // The driver refuses a second transaction while one is pending on the connection.
    if (!db.transaction()) {
        const QString reason = errorText(db.lastError());
        throw DbError(reason.isEmpty()
                          ? Connection::tr("Une autre transaction est déjà en cours sur ce dossier.")
                          : reason);
    }
    active_ = true;
}

Transaction::~Transaction() {
    if (active_)
        rollback();
}

void Transaction::commit() {
    if (!active_)
        throw DbError(Connection::tr("Aucune transaction n'est en cours."));
    QSqlDatabase db = connection_.database();
    if (!db.commit())
        throw DbError(errorText(db.lastError()));
    active_ = false;
}

void Transaction::rollback() {
    if (!active_)
        return;
    active_ = false;
    QSqlDatabase db = connection_.database();
    if (db.isOpen())
        db.rollback();
}

} // namespace da
