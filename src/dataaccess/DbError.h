#pragma once

#include <QString>
#include <stdexcept>

namespace da {

// The one error type of the data layer: it carries the database's own message, and what kind
// of fault the engine reported, told from its error code (SQLCODE) and its message, so that
// the application-wide display can say in plain words what the user can do about it.
class DbError : public std::runtime_error {
public:
    // Faults a user can act on; Other for everything else (shown with the engine's message).
    enum class Kind {
        Other,
        DiskFull,         // the disk holding the database file is full
        ReadOnly,         // the database or its file cannot be written
        LockConflict,     // another workstation is changing the same record
        FileGone,         // the database file is not (or no longer) where it was
        ConnectionLost,   // the server or the network went away
        StringTruncation, // a text longer than its column
        Cancelled         // the statement was stopped on request (Connection::cancelRunning)
    };

    explicit DbError(const QString& message, const QString& statement = {}, int engineCode = 0)
        : std::runtime_error(message.toStdString()), message_(message), statement_(statement),
          engineCode_(engineCode), kind_(classify(engineCode, message)) {}

    // An error whose message already says, in the user's words, what happened and what to do:
    // shown as it is, even when it quotes the engine's own text.
    static DbError explained(const QString& message, const QString& statement = {}) {
        DbError error(message, statement);
        error.kind_ = Kind::Other;
        return error;
    }

    const QString& message() const { return message_; }
    const QString& statement() const { return statement_; }
    // The engine's SQLCODE; 0 when the error did not come from the engine.
    int engineCode() const { return engineCode_; }
    Kind kind() const { return kind_; }

    // The kind of an engine error from its SQLCODE and its message (the status vector's
    // texts, which name the precise fault where the SQLCODE is shared by several).
    static Kind classify(int engineCode, const QString& message);
    // For a text too long: the column's length the engine expected, 0 when it did not say.
    static int expectedLength(const QString& message);

private:
    QString message_;
    QString statement_;
    int engineCode_ = 0;
    Kind kind_ = Kind::Other;
};

} // namespace da
