#pragma once

#include <QString>
#include <functional>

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

    // ---- Backups checked before they are kept -----------------------------------------------

    // What a long service run reports while it works: each line of the engine's verbose output
    // as it comes and, between lines (at least once a second), whether the caller wants it to
    // stop. Both run on the thread that called the service function.
    struct Watch {
        std::function<void(const QString& line)> line;
        std::function<bool()> stopRequested;
    };

    // A backup with the engine's verbose output, taken without garbage collection: the engine's
    // attachment for it is thereby told apart from every other one, and a stop request ends that
    // attachment, which ends the backup at once (DbError of kind Cancelled). The file is a path of
    // this machine (this process's engine, or a server of this machine); an existing one is
    // refused, and what was written is removed when the backup fails or is stopped. Returns the
    // number of bytes the engine says it wrote, 0 when it did not say.
    static qint64 watchedBackup(const QString& databaseName, const QString& backupFile,
                                const QString& password, const Watch& watch);
    // Reads the next bytes of a backup into buffer, at most size of them; 0 at its end.
    using BackupSource = std::function<qint64(char* buffer, qint64 size)>;

    // A restore into a new file that counts only when the engine says it got to the end: on a
    // truncated backup the engine restores what it could read and still reports success. The
    // backup's bytes go to the engine as it asks for them; a stop request ends them, and with
    // them the restore, at once. Refuses an existing file; removes what it created when it fails.
    static void watchedRestore(const QString& backupFile, const QString& databaseName,
                               const QString& password, const Watch& watch);
    // The same with the bytes from the caller: a backup still being written can be restored as
    // it grows, and what the engine reads can be hashed on the way.
    static void watchedRestore(const BackupSource& source, const QString& databaseName,
                               const QString& password, const Watch& watch);
    // The engine's full validation of a database that nothing else has open (it may mend minor
    // faults, so never on a working folder). Errors throw DbError with the engine's summary.
    static void validate(const QString& databaseName, const QString& password = QStringLiteral("masterkey"));
    // Ends every backup of watchedBackup() running on the database: its attachments are the
    // only ones of the database without garbage collection.
    static void endWatchedBackups(const QString& databaseName,
                                  const QString& password = QStringLiteral("masterkey"));
};

} // namespace da
