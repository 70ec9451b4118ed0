#pragma once

#include "dataaccess/Connection.h"
#include "dataaccess/Dataset.h"

#include <QDir>
#include <QObject>

class QWidget;

// The data module: owns the one database connection of the program and the shared datasets.
// Created once at start-up and alive until the program ends.
class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* parent = nullptr);
    ~TDataModule1() override;

    da::Connection& connection() { return *UniConnection1; }

    // SYSDBA password for a Firebird server (the embedded engine ignores it).
    void setDatabasePassword(const QString& password) { password_ = password; }
    QString databasePassword() const { return password_; }
    // A Firebird server of this workstation ("localhost"): the working folders of data/ are then
    // opened through it, so that client workstations can work on them at the same time.
    void setServerHost(const QString& host) { serverHost_ = host; }
    // What opening data/<label> connects to: the file, or "host:file" through the server.
    QString workingFolderName(const QString& label) const;

    // Closes whatever is open and opens the given database file or "host:path". A failure throws
    // DbError with a message the user can act on; a database without this program's tables is
    // refused. Before anything reads it, a folder of an older version is upgraded (after a backup,
    // with a window showing the work) and one newer than the program refused, left as it was.
    void openDatabase(const QString& databaseName);

    // A client workstation's start: reads the client path file (Ch.txt, any case) of the folder,
    // connects to the database of its first line and opens the per-user option store. Returns
    // the working-folder label of its second line. A read or connection error is shown and
    // stops there; whatever was done before stays done.
    QString startClient(const QString& folder = QDir::currentPath(), QWidget* errorParent = nullptr);

    // Opens data/<label> of the current directory as the working folder and loads the per-user
    // option store. False when the connection failed (the error has been shown).
    bool openWorkingFolder(const QString& label, QWidget* errorParent = nullptr);

    da::Connection* UniConnection1;
    // The global option store (table OPTION_STOCK) and the per-user option store.
    da::Dataset* OPTION_TOURISM;
    da::Dataset* OPTION_LOCALS_UTILISATEUR;

    // The global option store, by option name; a missing row reads as empty text.
    QString readOption(const QString& name);
    void writeOption(const QString& name, const QString& value);
    // The per-user option store, by user key (CLE_USER) and option name.
    QString readUserOption(int userKey, const QString& name);
    void writeUserOption(int userKey, const QString& name, const QString& value);

private:
    // Opens the connection and checks that the database is a working folder.
    void attach(const QString& databaseName);
    void openUserOptions();

    QString password_ = QStringLiteral("masterkey");
    QString serverHost_;
};
