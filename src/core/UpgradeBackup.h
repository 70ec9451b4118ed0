#pragma once

#include <QDateTime>
#include <QString>

// The engine-made backup of a working folder taken before it is upgraded. It goes to the
// ARCHIVE_SERVICE folder of the site that holds the file, beside the archives made at the
// server's quit, as <label>.avant-mise-a-jour-v<version>.<date_time>.fbk.
class UpgradeBackup {
public:
    // Makes the backup of the database (a path, or "host:/path" through a Firebird server) and
    // returns where it is, as a path on the machine that holds the file. A server on another
    // machine writes it there itself: into that site's ARCHIVE_SERVICE when it may, else beside
    // the folder's file. Throws da::DbError, with a message for the user, when no backup could
    // be written.
    static QString make(const QString& databaseName, const QString& password, int version);

    // ARCHIVE_SERVICE of the site holding the file: the site is the folder above data/ (a file
    // elsewhere keeps it in its own folder).
    static QString folderFor(const QString& filePath);
    static QString fileName(const QString& label, int version, const QDateTime& when);
};
