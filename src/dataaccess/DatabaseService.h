#pragma once

#include <QString>

namespace da {

// Backup and restore through the engine's service manager: the engine reads the database
// itself, in one snapshot, so the result is consistent while other connections write, and it
// still reaches a file that was deleted or moved while the engine holds it open. A name is a
// plain path (embedded engine, in this process) or "host:/path" (a Firebird server, which
// then reads and writes the files itself).
class DatabaseService {
public:
    static void backup(const QString& databaseName, const QString& backupFile,
                       const QString& password = QStringLiteral("masterkey"));
    // Creates a new database from a backup; refuses to replace an existing file.
    static void restore(const QString& backupFile, const QString& databaseName,
                        const QString& password = QStringLiteral("masterkey"));
    // A backup restored at once: a database file that opens like the original, with what the
    // engine held at the moment of the backup.
    static void copy(const QString& databaseName, const QString& target,
                     const QString& password = QStringLiteral("masterkey"));
};

} // namespace da
