#include "dataaccess/DbError.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cerrno>
#include <ibase.h>
#include <iberror.h>
#include <initializer_list>

namespace da {

namespace {

// What a status vector says, walked once: the engine's codes, the system's error numbers that
// came with them, and the numbers given as arguments of each code.
struct StatusFacts {
    struct Code {
        intptr_t gds;
        QVarLengthArray<intptr_t, 2> numbers;
    };
    QVarLengthArray<Code, 6> codes;
    QVarLengthArray<intptr_t, 2> unixErrors;
    QVarLengthArray<intptr_t, 2> windowsErrors;

    explicit StatusFacts(const intptr_t* status) {
        if (!status)
            return;
        // A vector begins with isc_arg_gds; warnings after isc_arg_warning are not the error.
        for (const intptr_t* p = status; *p != isc_arg_end && *p != isc_arg_warning;) {
            switch (*p) {
            case isc_arg_gds:
                codes.append({p[1], {}});
                break;
            case isc_arg_number:
                if (!codes.isEmpty())
                    codes.last().numbers.append(p[1]);
                break;
            case isc_arg_unix:
                unixErrors.append(p[1]);
                break;
            case isc_arg_win32:
                windowsErrors.append(p[1]);
                break;
            case isc_arg_cstring:
                p += 3; // length, then the text
                continue;
            default:
                break;
            }
            p += 2;
        }
    }

    bool has(std::initializer_list<intptr_t> wanted) const {
        return std::any_of(codes.cbegin(), codes.cend(), [&](const Code& code) {
            return std::find(wanted.begin(), wanted.end(), code.gds) != wanted.end();
        });
    }
    bool systemSays(std::initializer_list<intptr_t> posix, std::initializer_list<intptr_t> windows) const {
        const auto among = [](const auto& errors, std::initializer_list<intptr_t> wanted) {
            return std::any_of(errors.cbegin(), errors.cend(), [&](intptr_t error) {
                return std::find(wanted.begin(), wanted.end(), error) != wanted.end();
            });
        };
        return among(unixErrors, posix) || among(windowsErrors, windows);
    }
    bool systemSaysAnything() const { return !unixErrors.isEmpty() || !windowsErrors.isEmpty(); }
    intptr_t firstNumberOf(intptr_t gds) const {
        for (const Code& code : codes)
            if (code.gds == gds && !code.numbers.isEmpty())
                return code.numbers.first();
        return 0;
    }
};

// Windows system error codes a Firebird server on Windows sends back.
constexpr intptr_t winFileNotFound = 2;
constexpr intptr_t winPathNotFound = 3;
constexpr intptr_t winAccessDenied = 5;
constexpr intptr_t winWriteProtect = 19;
constexpr intptr_t winHandleDiskFull = 39;
constexpr intptr_t winDiskFull = 112;

QString messageOf(const intptr_t* status) {
    QString text;
    char buffer[1024];
    const ISC_STATUS* cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor)) {
        if (!text.isEmpty())
            text += QStringLiteral(" - ");
        text += QString::fromUtf8(buffer).trimmed();
    }
    return text;
}

} // namespace

DbError DbError::fromStatus(const intptr_t* status, const QString& statement) {
    DbError error(messageOf(status), statement, status ? int(isc_sqlcode(status)) : 0);
    error.kind_ = classify(status);
    error.expectedLength_ = int(StatusFacts(status).firstNumberOf(isc_trunc_limits));
    return error;
}

DbError::Kind DbError::classify(const intptr_t* status) {
    const StatusFacts facts(status);
    if (facts.has({isc_cancelled}))
        return Kind::Cancelled;
    if (facts.has({isc_network_error, isc_net_read_err, isc_net_write_err, isc_net_connect_err,
                   isc_net_connect_listen_err, isc_lost_db_connection, isc_conn_lost, isc_att_shutdown,
                   isc_connect_reject}))
        return Kind::ConnectionLost;
    if (facts.has({isc_lock_conflict, isc_deadlock, isc_update_conflict, isc_lock_timeout,
                   isc_concurrent_transaction}))
        return Kind::LockConflict;
    // The program works as SYSDBA, who holds every SQL privilege: a refused permission is the
    // file's own (opened on a read-only disk, or without the right to write it).
    if (facts.has({isc_read_only_database, isc_read_only_trans, isc_no_priv}))
        return Kind::ReadOnly;
    if (facts.has({isc_already_opened}))
        return Kind::FileInUse;
    // The system's error number names what an I/O error met.
    if (facts.systemSays({ENOSPC, EDQUOT}, {winDiskFull, winHandleDiskFull}))
        return Kind::DiskFull;
    if (facts.systemSays({EACCES, EPERM, EROFS}, {winAccessDenied, winWriteProtect}))
        return Kind::ReadOnly;
    if (facts.systemSays({ENOENT, ENOTDIR, ESTALE}, {winFileNotFound, winPathNotFound}))
        return Kind::FileGone;
    // A server sends the system's error as its text alone (its numbers mean nothing on another
    // system): what failed is all there is to go by. A file it cannot open is not where it was
    // looked for (or not reachable there); a write fails, short of a broken disk, on a full one.
    if (facts.has({isc_io_error}) && !facts.systemSaysAnything()) {
        if (facts.has({isc_io_open_err, isc_io_access_err}))
            return Kind::FileGone;
        if (facts.has({isc_io_write_err}))
            return Kind::DiskFull;
    }
    // A file the engine reads without a system error, but cannot make sense of.
    if (facts.has({isc_bad_db_format, isc_wrong_ods, isc_db_corrupt, isc_bad_checksum, isc_page_type_err}) ||
        (facts.has({isc_io_error}) && !facts.systemSaysAnything()))
        return Kind::Damaged;
    if (facts.has({isc_login}))
        return Kind::LoginRefused;
    if (facts.has({isc_string_truncation, isc_trunc_limits}))
        return Kind::StringTruncation;
    return Kind::Other;
}

} // namespace da
