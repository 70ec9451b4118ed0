#include "journal/JournalSession.h"

#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"

#include <QSysInfo>

namespace journal {

JournalSession::JournalSession(da::Connection& connection) : QObject(&connection), connection_(connection) {
    // Each opening starts a new attachment, without the context of the previous one. A failure
    // there is the opening's own, which the next statement meets again: nothing to add to it.
    connect(&connection, &da::Connection::opened, this, [this] {
        try {
            apply();
        } catch (const da::DbError&) {
        }
    });
}

JournalSession& JournalSession::of(da::Connection& connection) {
    if (auto* session = connection.findChild<JournalSession*>(QString(), Qt::FindDirectChildrenOnly))
        return *session;
    return *new JournalSession(connection);
}

void JournalSession::setUser(const QString& name, bool administrator) {
    user_ = name;
    administrator_ = administrator && !name.isEmpty();
    apply();
}

QString JournalSession::workstation() {
    return QSysInfo::machineHostName();
}

void JournalSession::tell(da::Connection& connection, const QString& user) {
    // A null value removes the variable: the triggers then write "hors programme".
    connection.scalar(
        QStringLiteral("select rdb$set_context('USER_SESSION', '%1', cast(:U as varchar(255))) + "
                       "rdb$set_context('USER_SESSION', '%2', cast(:P as varchar(255))) "
                       "from rdb$database")
            .arg(userVariable(), workstationVariable()),
        {{QStringLiteral("U"), user.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : user},
         {QStringLiteral("P"), workstation()}});
}

void JournalSession::apply() {
    if (connection_.isOpen())
        tell(connection_, user_);
}

} // namespace journal
