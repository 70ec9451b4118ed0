/*
 * Reads and records the schema version held in the VERSION_SCHEMA view. Reading first looks the
 * view's name up among the engine's relations and stops at 0 when it is absent. Recording builds
 * DDL text that redefines the view.
 */
#include "core/SchemaVersion.h"

#include "dataaccess/Connection.h"

int SchemaVersion::read(const da::Connection& connection) {
    // count(*) always yields one row, so a missing view gives 0 here rather than an error.
    const bool exists = connection
                            .scalar(QStringLiteral("select count(*) from RDB$RELATIONS "
                                                   "where RDB$RELATION_NAME = cast(:NAME as varchar(63))"),
                                    {{QStringLiteral("NAME"), viewName()}})
                            .toInt() > 0;
    if (!exists)
        return 0;
    // The view is selected only after the check, because a select on a relation that does not
    // exist would fail.
    return connection.scalar(QStringLiteral("select VERSION from VERSION_SCHEMA")).toInt();
}

// The number is spliced in with arg(): for 3 the view selects CAST(3 AS INTEGER) from the one-row
// RDB$DATABASE, so it has a single row.
QString SchemaVersion::recordStatement(int version) {
    // DDL takes no parameters; the number is the program's own.
    return QStringLiteral("CREATE OR ALTER VIEW VERSION_SCHEMA (VERSION) AS\n"
                          "SELECT CAST(%1 AS INTEGER) FROM RDB$DATABASE")
        .arg(version);
}
