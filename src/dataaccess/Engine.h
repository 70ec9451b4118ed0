#pragma once

// The data layer's own access to Firebird's object-oriented client API (firebird/Interface.h):
// the master interface, statuses whose failed calls throw, the attachment factory every
// connection, database creation and service request goes through, and the engine's errors as
// DbError. Only the data layer's sources include this header.

#include "dataaccess/DbError.h"

#include <QByteArray>
#include <QString>
#include <firebird/Interface.h>

namespace da::engine {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status for the calls of one object on one thread; a failed call throws
// Firebird::FbException, which error() turns into a DbError. Calls take its address.
class Status : public Firebird::ThrowStatusWrapper {
public:
    Status() : ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
};

DbError error(const Firebird::FbException& exception, const QString& statement = {});

// Calls that end an object (close, free, commit, rollback, detach) release it when they
// succeed; when they fail (the link is gone, the object is dead) it is released without them.
// Each leaves the pointer null and never throws.
void close(Firebird::IResultSet*& resultSet) noexcept;
void close(Firebird::IBlob*& blob) noexcept;
void free(Firebird::IStatement*& statement) noexcept;
void rollback(Firebird::ITransaction*& transaction) noexcept;
// Commits, or rolls back when the commit fails.
void commitOrRollback(Firebird::ITransaction*& transaction) noexcept;
void detach(Firebird::IAttachment*& attachment) noexcept;
void detach(Firebird::IService*& service) noexcept;

// Asks the engine to stop (or to take, or refuse, stop requests for) what the attachment runs;
// safe from any thread. Fails, quietly, only on an attachment already gone.
void cancelOperation(Firebird::IAttachment* attachment, int option) noexcept;

// Where a database name leads: "host:/path" (or "host/port:/path") names a server, anything
// else (a plain path, a one-letter drive) a file of the embedded engine.
struct Location {
    QString host;
    QString path;
};
Location locate(const QString& databaseName);

// The attachment factory: every database this program opens, creates or asks a service of,
// as user SYSDBA, texts in UTF8. Failures throw DbError.
Firebird::IAttachment* attach(const QString& databaseName, const QString& password);
Firebird::IAttachment* create(const QString& databaseName, const QString& password);
// The service manager of the embedded engine (empty host) or of a server.
Firebird::IService* attachService(const QString& host, const QString& password);

// Day 0 of the engine's dates, 17 November 1858, as a Julian day.
constexpr qint64 kDateBaseJulianDay = 2400001;

} // namespace da::engine
