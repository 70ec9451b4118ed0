#pragma once

#include <QString>
#include <cstdint>
#include <stdexcept>

namespace da {

// The one error type of the data layer: it carries the database's own message, and what kind
// of fault the engine reported, told from the engine's error codes (the GDS codes of its status
// vector and the system's error beside them), so that the application-wide display can say in
// plain words what the user can do about it. No message is ever read for its wording.
class DbError : public std::runtime_error {
public:
    // Faults a user can act on; Other for everything else (shown with the engine's message).
    enum class Kind {
        Other,
        DiskFull,         // the disk holding the database file is full
        ReadOnly,         // the database or its file cannot be written
        LockConflict,     // another workstation is changing the same record
        FileGone,         // the database file is not (or no longer) where it was
        ConnectionLost,   // the server or the network went away (or cannot be reached)
        StringTruncation, // a text longer than its column
        Cancelled,        // the statement was stopped on request (Connection::cancelRunning)
        FileInUse,        // another program's engine holds the database file
        Damaged,          // the file is not a readable database
        LoginRefused      // the server refused the user name or the password
    };

    // An error of the program's own (kind Other). engineCode: an SQLCODE, when there is one.
    explicit DbError(const QString& message, const QString& statement = {}, int engineCode = 0)
        : std::runtime_error(message.toStdString()), message_(message), statement_(statement),
          engineCode_(engineCode) {}

    // An error the engine reported, from its status vector (isc_arg_gds codes and their
    // arguments, ended by isc_arg_end): the codes decide the kind, the message is the engine's
    // own text for them.
    static DbError fromStatus(const intptr_t* status, const QString& statement = {});

    // An error whose message already says, in the user's words, what happened and what to do:
    // shown as it is, even when it quotes the engine's own text.
    static DbError explained(const QString& message, const QString& statement = {}) {
        return DbError(message, statement);
    }

    const QString& message() const { return message_; }
    const QString& statement() const { return statement_; }
    // The engine's SQLCODE; 0 when the error did not come from the engine.
    int engineCode() const { return engineCode_; }
    Kind kind() const { return kind_; }
    // For a text too long: the column's length in characters, as the engine gave it; 0 when
    // it did not.
    int expectedLength() const { return expectedLength_; }

    // The kind of an engine error from its status vector.
    static Kind classify(const intptr_t* status);

private:
    QString message_;
    QString statement_;
    int engineCode_ = 0;
    Kind kind_ = Kind::Other;
    int expectedLength_ = 0;
};

} // namespace da
