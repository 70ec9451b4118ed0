#pragma once

#include <QString>

namespace da {
class Connection;
}

// The version of a working folder, held by the view VERSION_SCHEMA (its one row, column
// VERSION): the number of the last upgrade step the folder has. A folder made before versions
// existed has no such view: version 0.
class SchemaVersion {
public:
    static QString viewName() { return QStringLiteral("VERSION_SCHEMA"); }

    // The version of the database the connection is open on, read in the connection's current
    // transaction when one is active.
    static int read(const da::Connection& connection);

    // The statement that records the version. It is DDL, so that it commits or rolls back with
    // the steps of the same transaction; run first in an upgrade it also takes the engine's lock
    // on the view's definition (creating it takes the lock on its name), which makes any other
    // upgrade of the folder wait for this one's end and then fail on its lock.
    static QString recordStatement(int version);
};
