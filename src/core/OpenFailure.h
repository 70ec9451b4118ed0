#pragma once

#include "dataaccess/DbError.h"

#include <QString>

// Why a working folder could not be opened, told the way the user can act on it from the kind
// of the engine's error: the engine's own text only follows as a detail.
class OpenFailure {
public:
    // databaseName: the path or "host:/path" that was being opened.
    static QString explain(const QString& databaseName, const da::DbError& error);
    // A database that opens but is not a working folder of this program.
    static QString notAWorkingFolder(const QString& databaseName);
};
