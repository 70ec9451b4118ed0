/*
 * Lists the other computers attached to a Firebird database by reading its monitoring table of
 * attachments. The overload taking a connection reads the rows and passes them on, with this
 * process's pid and this computer's host name, to the overload taking attachments. That overload
 * needs no database, so it can also be given rows already read. It drops each attachment that
 * belongs to this process and returns each remaining name once.
 */
#include "backups/Workstations.h"

#include "dataaccess/Connection.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace backups {

QStringList Workstations::others(const QVector<Attachment>& attachments, qint64 ownPid,
                                 const QString& ownHost) {
    QStringList names;
    for (const Attachment& attachment : attachments) {
        // An empty protocol means the attachment lives inside the engine's own process, so it is
        // ours when the server pid is this program's pid. Otherwise the client pid must match, and
        // the host name or a loopback address must place it on this computer, because a pid alone
        // can match a process on another machine.
        const bool inEngine = attachment.protocol.isEmpty();
        // This program through its embedded engine, or through a server of this computer.
        const bool ours = (inEngine && attachment.serverPid == ownPid) ||
                          (!inEngine && attachment.remotePid == ownPid &&
                           (attachment.host.compare(ownHost, Qt::CaseInsensitive) == 0 ||
                            attachment.address.startsWith(QLatin1String("127.")) ||
                            attachment.address == QLatin1String("::1")));
        if (ours)
            continue;
        QString name = !attachment.host.isEmpty() ? attachment.host
                       : !attachment.address.isEmpty()
                           ? attachment.address
                           : QCoreApplication::translate("Workstations", "le serveur Firebird lui-même");
        // Several attachments from one computer give a single entry, in the order first seen.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QStringList Workstations::others(const da::Connection& connection) {
    // CURRENT_CONNECTION keeps this query's own attachment out, and MON$SYSTEM_FLAG = 0 drops the
    // engine's system attachments.
    const da::ResultSet rows = connection.select(QStringLiteral(
        "select trim(MON$REMOTE_HOST), trim(MON$REMOTE_ADDRESS), trim(MON$REMOTE_PROTOCOL), MON$REMOTE_PID, "
        "MON$SERVER_PID from MON$ATTACHMENTS "
        "where MON$SYSTEM_FLAG = 0 and MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    QVector<Attachment> attachments;
    for (const da::Row& row : rows.rows)
        attachments.append({row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                            row.value(3).toLongLong(), row.value(4).toLongLong()});
    return others(attachments, QCoreApplication::applicationPid(), QSysInfo::machineHostName());
}

} // namespace backups
