#pragma once

#include <QObject>
#include <QString>

namespace da {
class Connection;
}

namespace journal {

// Who works through a connection, as the journal records it: the program's user logged in,
// handed to the engine in the attachment's context ('USER_SESSION' 'REPARATION_UTILISATEUR')
// each time the connection is opened, and this workstation's name ('REPARATION_POSTE'), which
// the embedded engine cannot tell. Entries written without them say "hors programme", and
// the workstation the engine names.
//
//   journal::JournalSession::of(data.connection()).setUser(name, administrator);
class JournalSession : public QObject {
    Q_OBJECT
public:
    // The session of that connection, made at the first call; it lives as long as the connection.
    static JournalSession& of(da::Connection& connection);

    // The user logged in; an empty name forgets it. Told to the engine at once when the
    // connection is open, and again at each opening.
    void setUser(const QString& name, bool administrator);
    QString user() const { return user_; }
    // Only the administrator reads the journal.
    bool isAdministrator() const { return administrator_; }

    // This workstation's name as the journal writes it when the engine has none.
    static QString workstation();
    // The context variables the journal's triggers read.
    static QString userVariable() { return QStringLiteral("REPARATION_UTILISATEUR"); }
    static QString workstationVariable() { return QStringLiteral("REPARATION_POSTE"); }

    // Tells the engine of a connection who works through it (a null name: nobody).
    static void tell(da::Connection& connection, const QString& user);

private:
    explicit JournalSession(da::Connection& connection);
    void apply();

    da::Connection& connection_;
    QString user_;
    bool administrator_ = false;
};

} // namespace journal
