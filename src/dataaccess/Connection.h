#pragma once

#include "dataaccess/ColumnStore.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>
#include <mutex>

namespace Firebird {
class IAttachment;
class ITransaction;
} // namespace Firebird

namespace da {

class DbError;

using Row = QVector<QVariant>;

// What one statement returned: field names as the database named them (duplicates
// already renamed NAME_1, NAME_2) and every row.
struct ResultSet {
    QStringList fields;
    QVector<Row> rows;
};

struct ProcedureParameter {
    QString name;
    bool output = false;
};

// The single database connection of the program: one attachment of Firebird's client library,
// to a file of the embedded engine or to a server. Every statement runs in a transaction of its
// own that is committed (or, for reads, ended) before the call returns, unless a Transaction is
// in progress on the connection.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    // databaseName is a plain file path (embedded engine) or "host:/path/file" (server).
    void open(const QString& databaseName, const QString& password = QStringLiteral("masterkey"));
    void close();
    bool isOpen() const;
    QString databaseName() const;
    // The password the connection was opened with: a second connection to the same database
    // (a worker thread's) opens with it.
    QString password() const { return password_; }

    ResultSet select(const QString& sql, const QVariantHash& params = {}) const;
    // Runs a statement that returns at most one row (EXECUTE PROCEDURE with outputs, an
    // aggregate); returns that row by field name, empty when there was none.
    QVariantHash execute(const QString& sql, const QVariantHash& params = {}) const;
    QVariant scalar(const QString& sql, const QVariantHash& params = {}) const;

    // Catalogue facts read once per opening.
    QVector<ProcedureParameter> procedureParameters(const QString& procedure) const;
    int textColumnLength(const QString& table, const QString& column) const; // 0 when not a text

    // A working file opened by its path must stay where it was: deleted or moved away, the
    // engine would go on writing into a file nobody can open again. Throws DbError with a
    // message for the user when the file at the path is no longer the one opened. Every
    // statement but a plain read checks it first; another machine's file is its server's business.
    void checkFileInPlace() const;
    bool fileInPlace() const;

    // The link to the database broke under a statement (server stopped, attachment ended by
    // the server): the connection is dropped and taken up again before the next statement,
    // so the user only repeats what failed. True while it could not be taken up again.
    bool linkLost() const { return lost_; }
    // Reopens a lost link at once; false (and still lost) when the database does not answer.
    bool relink() const;
    // Called by a statement that failed on a broken link: drops the link, tries it again at
    // once and returns the message for the user.
    QString linkBroken() const;

    // Lets another thread stop the statement this connection is running (cancelRunning()).
    // Off by default: the engine takes a stop request for whatever the connection does next,
    // so a connection that allows it only accepts one while one of its cursors is reading.
    void setCancellable(bool cancellable);
    bool isCancellable() const { return cancellable_; }
    // Safe from any thread. The statement of the cursor now reading on this connection fails
    // as soon as the engine can stop it, with a DbError of kind Cancelled; the connection
    // stays usable. Does nothing when no cursor is reading or the connection is not cancellable.
    void cancelRunning() const;

signals:
    void opened();
    void aboutToClose();

private:
    friend class CancelWindow;
    friend class Cursor;
    friend class Transaction;
    void attachmentChanged() const;
    void setCancelDelivery(bool on) const; // the caller holds cancelMutex_
    // Throws DbError when there is no database to run a statement on: none open, or a lost
    // link that cannot be taken up again yet.
    void checkReachable(const QString& statement = {}) const;
    // Lets go of the attachment and of a transaction in progress, without asking the engine
    // anything more of them when the link is gone.
    void dropAttachment() const;
    // The error to throw for a statement that failed: when the link broke under it, the link
    // is dropped and taken up again, and the user is told that the operation was not saved.
    DbError failure(const DbError& error, const QString& statement = {}) const;
    // The transaction in progress on the connection (Transaction), null when none.
    // parameters: the engine's transaction parameter block; none gives its default, a snapshot
    // that waits for the records others are changing.
    void beginTransaction(const unsigned char* parameters = nullptr, unsigned length = 0) const;
    void commitTransaction() const;
    void rollbackTransaction() const;

    QString localPath_;
    QString name_;
    QString password_;
    mutable bool lost_ = false;
    quint64 fileDevice_ = 0;
    quint64 fileInode_ = 0;
    mutable QHash<QString, QVector<ProcedureParameter>> procedureCache_;
    mutable QHash<QString, int> columnLengthCache_;
    bool cancellable_ = false;
    // Guards the engine's attachment and whether a cursor is reading, read by cancelRunning()
    // from another thread; only the connection's own thread changes them.
    mutable std::mutex cancelMutex_;
    mutable Firebird::IAttachment* attachment_ = nullptr;
    mutable bool reading_ = false;
    mutable Firebird::ITransaction* transaction_ = nullptr;
    // Counts the transactions begun, so that a Transaction knows its own from a later one.
    mutable quint64 transactionNumber_ = 0;
};

// The span of a cursor in which cancelRunning() reaches its statement: opened before the
// statement starts, closed before its transaction ends, so that a stop request never outlives
// the statement it was meant for.
class CancelWindow {
public:
    explicit CancelWindow(const Connection& connection);
    ~CancelWindow();
    CancelWindow(const CancelWindow&) = delete;
    CancelWindow& operator=(const CancelWindow&) = delete;

private:
    const Connection* connection_ = nullptr;
};

// One statement being read: prepared and executed by the constructor, its rows read one at a
// time. Whether there are rows to read is taken from the prepared statement (its type and its
// result columns), never from the SQL text. The statement, and with it its transaction, lives
// as long as the cursor: keep a cursor for the span of one call. Errors throw DbError,
// including those the engine reports only while rows are fetched.
class Cursor {
public:
    Cursor(const Connection& connection, const QString& sql, const QVariantHash& params = {});
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    // Result field names, repeated names already renamed NAME_1, NAME_2.
    const QStringList& fields() const { return fields_; }
    int columnCount() const { return int(fields_.size()); }
    // The type of the column's values (also the type of its nulls).
    QMetaType fieldType(int column) const;

    // Moves to the next row; false once there is none.
    bool next();
    // A value of the current row; text BLOBs come decoded.
    QVariant value(int column) const;

    // A store whose columns take this result's values in their own form, and the current row
    // appended to it straight from the engine's message, with no QVariant in between.
    ColumnStore newStore() const;
    void appendRowTo(ColumnStore& store) const;

    // Ends the statement and commits its transaction (the connection's own transaction in
    // progress is left to its owner). Throws DbError when the engine refuses the commit; a
    // cursor destroyed unfinished commits what it read quietly, or rolls back after an error.
    void finish();

private:
    struct State;
    [[noreturn]] void fail(const DbError& error);

    const Connection* connection_;
    std::unique_ptr<State> state_;
    // After the state: closed first, before the statement's transaction ends.
    std::unique_ptr<CancelWindow> cancelWindow_;
    QString sql_;
    QStringList fields_;
    bool singleRow_ = false;
    bool done_ = false;
};

// Names a result's fields the way the screens and templates address them: the second
// column of a repeated name becomes NAME_1, the third NAME_2.
QStringList uniqueFieldNames(const QStringList& names);

} // namespace da
