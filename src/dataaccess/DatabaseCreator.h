#pragma once

#include <QString>

namespace da {

// Creates a new, empty database file through the engine (UTF8 texts, 8 KB pages) and runs a
// script in it, statement by statement.
class DatabaseCreator {
public:
    // databaseName: a plain path (embedded engine) or "host:/path".
    static void createEmpty(const QString& databaseName,
                            const QString& password = QStringLiteral("masterkey"));
    static void create(const QString& databaseName, const QStringList& scripts,
                       const QString& password = QStringLiteral("masterkey"));
};

} // namespace da
