#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace da {
class Connection;
}

namespace backups {

// Who else works on a database: the attachments that are neither the engine's own nor this
// program's (its shared connection, its search and backup connections).
class Workstations {
public:
    // One attachment as the engine's monitoring tables describe it.
    struct Attachment {
        QString host;     // the client's computer name (server only)
        QString address;  // its network address
        QString protocol; // empty: an attachment made inside the engine's process
        qint64 remotePid = 0;
        qint64 serverPid = 0;
    };

    // The names of the other workstations attached, each once: host name, else address.
    static QStringList others(const da::Connection& connection);
    // The same from attachments already read, for this process and this computer.
    static QStringList others(const QVector<Attachment>& attachments, qint64 ownPid, const QString& ownHost);
};

} // namespace backups
