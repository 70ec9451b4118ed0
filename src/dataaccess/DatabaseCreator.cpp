#include "dataaccess/DatabaseCreator.h"

#include "dataaccess/Connection.h"
#include "dataaccess/Engine.h"
#include "dataaccess/SqlScript.h"
#include "dataaccess/Transaction.h"

namespace da {

void DatabaseCreator::createEmpty(const QString& databaseName, const QString& password) {
    Firebird::IAttachment* attachment = engine::create(databaseName, password);
    engine::detach(attachment);
}

void DatabaseCreator::create(const QString& databaseName, const QStringList& scripts,
                             const QString& password) {
    createEmpty(databaseName, password);
    Connection connection;
    connection.open(databaseName, password);
    for (const QString& script : scripts) {
        for (const QString& statement : splitSqlScript(script)) {
            // Firebird runs DDL when its transaction commits, so an error in a procedure body
            // shows only at the commit: each statement gets a transaction of its own.
            Transaction transaction(connection);
            connection.execute(statement);
            transaction.commit();
        }
    }
    connection.close();
}

} // namespace da
