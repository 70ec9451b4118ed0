#pragma once

#include <QDir>
#include <QStringList>

// The client path file: line 1 the connection string of the working folder on the server
// ("HOST:/path/data/X.TRV"), line 2 the working-folder label; lines end in CR LF. Written on
// the server as CH.Txt, read on a client as Ch.txt whatever the case of its name.
class ClientPathFile {
public:
    struct Content {
        QStringList lines; // the lines read, at most two
        QString error;     // why the file could not be read in full; empty when it could
    };

    static QString writtenName() { return QStringLiteral("CH.Txt"); }
    static QString readName() { return QStringLiteral("Ch.txt"); }

    // Replaces any earlier file; false when it could not be written.
    static bool write(const QString& folder, const QString& connectionString, const QString& label);
    static Content read(const QString& folder = QDir::currentPath());
};
