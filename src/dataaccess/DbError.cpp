#include "dataaccess/DbError.h"

#include <QRegularExpression>

namespace da {

namespace {

bool mentions(const QString& message, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        if (message.contains(QLatin1String(text), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// SQLCODEs of the engine that the classification relies on.
constexpr int sqlTruncation = -802; // arithmetic exception, numeric overflow, or string truncation
constexpr int sqlReadOnly = -817;   // attempted update on read-only database / transaction
constexpr int sqlDeadlock = -913;   // deadlock, update conflicts with concurrent update

} // namespace

DbError::Kind DbError::classify(int engineCode, const QString& message) {
    // The operating system's own words come last in an I/O error: they name the fault.
    if (mentions(message, {"No space left on device", "not enough space on the disk", "disk full",
                           "Disk quota exceeded", "There is not enough space"}))
        return Kind::DiskFull;
    if (engineCode == sqlReadOnly ||
        mentions(message, {"read-only database", "read-only transaction", "Read-only file system",
                           "database is read only", "Permission denied", "Access is denied"}))
        return Kind::ReadOnly;
    if (engineCode == sqlDeadlock ||
        mentions(message, {"lock conflict", "update conflicts with concurrent update", "deadlock",
                           "concurrent transaction number"}))
        return Kind::LockConflict;
    if (mentions(message, {"connection shutdown", "connection lost", "Error reading data from the connection",
                           "Error writing data to the connection", "Unable to complete network request",
                           "connection rejected by remote interface", "Connection refused",
                           "Connection reset", "Broken pipe", "network connection was aborted"}))
        return Kind::ConnectionLost;
    if (mentions(message, {"No such file or directory", "cannot find the file", "cannot find the path",
                           "Stale file handle"}) &&
        mentions(message, {"I/O error", "Error while trying to open file", "Error while trying to"}))
        return Kind::FileGone;
    if (mentions(message, {"operation was cancelled"}))
        return Kind::Cancelled;
    if (mentions(message, {"string right truncation"}) ||
        (engineCode == sqlTruncation && mentions(message, {"string truncation", "expected length"})))
        return Kind::StringTruncation;
    return Kind::Other;
}

int DbError::expectedLength(const QString& message) {
    static const QRegularExpression expected(QStringLiteral("expected length (\\d+)"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = expected.match(message);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace da
