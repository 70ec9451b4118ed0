#include "dataaccess/DatabaseCreator.h"

#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"
#include "dataaccess/EngineStatus.h"
#include "dataaccess/SqlScript.h"

#include <QSqlError>
#include <QSqlQuery>
#include <ibase.h>

namespace da {

namespace {

QString quoted(const QString& text) {
    QString copy = text;
    return '\'' + copy.replace('\'', QStringLiteral("''")) + '\'';
}

} // namespace

void DatabaseCreator::createEmpty(const QString& databaseName, const QString& password) {
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    const QByteArray sql = QStringLiteral("CREATE DATABASE %1 USER 'SYSDBA' PASSWORD %2 "
                                          "PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                               .arg(quoted(databaseName), quoted(password))
                               .toUtf8();
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), SQL_DIALECT_V6, nullptr))
        throw DbError(engineStatusText(status), {}, int(isc_sqlcode(status)));
    isc_detach_database(status, &db);
}

void DatabaseCreator::create(const QString& databaseName, const QStringList& scripts,
                             const QString& password) {
    createEmpty(databaseName, password);
    Connection connection;
    connection.open(databaseName, password);
    QSqlDatabase db = connection.database();
    for (const QString& script : scripts) {
        for (const QString& statement : splitSqlScript(script)) {
            // Firebird runs DDL when its transaction commits, so an error in a procedure body
            // shows only at the commit: each statement gets a transaction of its own.
            db.transaction();
            QSqlQuery query(db);
            const bool ran = query.exec(statement);
            const QSqlError error = ran ? QSqlError() : query.lastError();
            query.finish();
            query = QSqlQuery();
            if (!ran) {
                db.rollback();
                throw DbError(error.databaseText(), statement);
            }
            if (!db.commit())
                throw DbError(db.lastError().databaseText(), statement);
        }
    }
    connection.close();
}

} // namespace da
