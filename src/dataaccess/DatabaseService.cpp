#include "dataaccess/DatabaseService.h"

#include "dataaccess/DbError.h"
#include "dataaccess/EngineStatus.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <ibase.h>

namespace da {

namespace {

// "host:/path" names a server; a plain path (or a one-letter drive) the embedded engine.
struct Location {
    QString host;
    QString path;
};

Location locate(const QString& databaseName) {
    const int colon = int(databaseName.indexOf(':'));
    const int slash = int(databaseName.indexOf('/'));
    if (colon > 1 && (slash < 0 || colon < slash))
        return {databaseName.left(colon), databaseName.mid(colon + 1)};
    return {QString(), databaseName};
}

void addText(QByteArray& buffer, char item, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    buffer.append(item);
    buffer.append(char(bytes.size() & 0xFF));
    buffer.append(char((bytes.size() >> 8) & 0xFF));
    buffer.append(bytes);
}

void addNumber(QByteArray& buffer, char item, quint32 value) {
    buffer.append(item);
    for (int shift = 0; shift < 32; shift += 8)
        buffer.append(char((value >> shift) & 0xFF));
}

// One service request run to its end. Errors of the work itself come back while its output
// is read, so the output is read until the service says there is no more.
class ServiceRun {
public:
    ServiceRun(const QString& host, const QString& password) {
        const QByteArray name = (host.isEmpty() ? QString() : host + ':').toUtf8() + "service_mgr";
        QByteArray spb;
        spb.append(char(isc_spb_version));
        spb.append(char(isc_spb_current_version));
        const QByteArray user = QByteArrayLiteral("SYSDBA");
        const QByteArray secret = password.toUtf8();
        spb.append(char(isc_spb_user_name));
        spb.append(char(user.size()));
        spb.append(user);
        spb.append(char(isc_spb_password));
        spb.append(char(secret.size()));
        spb.append(secret);
        ISC_STATUS_ARRAY status{};
        if (isc_service_attach(status, 0, name.constData(), &handle_, short(spb.size()), spb.constData()))
            throw DbError(engineStatusText(status));
    }
    ~ServiceRun() {
        ISC_STATUS_ARRAY status{};
        if (handle_)
            isc_service_detach(status, &handle_);
    }
    ServiceRun(const ServiceRun&) = delete;
    ServiceRun& operator=(const ServiceRun&) = delete;

    void run(const QByteArray& request) {
        ISC_STATUS_ARRAY status{};
        if (isc_service_start(status, &handle_, nullptr, ushort(request.size()), request.constData()))
            throw DbError(engineStatusText(status));
        const char item = isc_info_svc_line;
        char result[1024];
        for (;;) {
            if (isc_service_query(status, &handle_, nullptr, 0, nullptr, 1, &item, sizeof result, result))
                throw DbError(engineStatusText(status));
            if (result[0] != isc_info_svc_line)
                return;
            if (isc_vax_integer(result + 1, 2) == 0)
                return;
        }
    }

    // A run that hands each output line to the watch and waits at most a second for each, so
    // that a stop request is seen while the engine is quiet. stop runs once, at the first
    // request; from then on the run ends as stopped, whatever the engine answers.
    void runWatched(const QByteArray& request, const DatabaseService::Watch& watch,
                    const std::function<void()>& stop = {}) {
        ISC_STATUS_ARRAY status{};
        if (isc_service_start(status, &handle_, nullptr, ushort(request.size()), request.constData()))
            throw DbError(engineStatusText(status));
        const char item = isc_info_svc_line;
        char result[1024];
        bool stopping = false;
        for (;;) {
            if (isc_service_query(status, &handle_, nullptr, ushort(sizeof oneSecond), oneSecond, 1, &item,
                                  sizeof result, result)) {
                if (stopping)
                    throw stopped();
                throw DbError(engineStatusText(status));
            }
            if (result[0] != isc_info_svc_line)
                break;
            const int length = int(isc_vax_integer(result + 1, 2));
            if (length > 0 && watch.line)
                watch.line(QString::fromUtf8(result + 3, length).trimmed());
            if (!stopping && watch.stopRequested && watch.stopRequested()) {
                stopping = true;
                if (stop)
                    stop();
            }
            const char after = length + 3 < int(sizeof result) ? result[3 + length] : char(isc_info_end);
            if (length == 0 && after != isc_info_svc_timeout && after != isc_info_data_not_ready)
                break;
        }
        if (stopping)
            throw stopped();
    }

    // A run whose input comes from the caller, as the engine asks for it (the service's
    // "stdin"), its output lines to the watch. A stop request ends the input, which makes the
    // engine give up at once.
    void runFed(const QByteArray& request, const DatabaseService::BackupSource& source,
                const DatabaseService::Watch& watch) {
        ISC_STATUS_ARRAY status{};
        if (isc_service_start(status, &handle_, nullptr, ushort(request.size()), request.constData()))
            throw DbError(engineStatusText(status));
        const char wanted[] = {char(isc_info_svc_stdin), char(isc_info_svc_line)};
        // The length of a query's items is a 16-bit number: input goes in pieces.
        constexpr qint64 piece = 60000;
        QByteArray send;
        char result[2048];
        qint64 requested = 0;
        bool stopping = false;
        bool inputEnded = false;
        for (;;) {
            send.clear();
            send.append(oneSecond, sizeof oneSecond);
            if (requested > 0) {
                if (!stopping && watch.stopRequested && watch.stopRequested())
                    stopping = true;
                QByteArray bytes(qMin(requested, piece), Qt::Uninitialized);
                qint64 length = 0;
                if (!stopping && !inputEnded) {
                    length = qMax<qint64>(0, source(bytes.data(), bytes.size()));
                    inputEnded = length == 0;
                }
                send.append(char(isc_info_svc_line));
                send.append(char(length & 0xFF));
                send.append(char((length >> 8) & 0xFF));
                send.append(bytes.constData(), length);
            }
            if (isc_service_query(status, &handle_, nullptr, ushort(send.size()), send.constData(),
                                  sizeof wanted, wanted, sizeof result, result)) {
                if (stopping)
                    throw stopped();
                throw DbError(engineStatusText(status));
            }
            requested = 0;
            bool more = false;
            bool lineEnded = false;
            for (const char* item = result; item < result + sizeof result && *item != isc_info_end;) {
                const char kind = *item++;
                if (kind == isc_info_svc_stdin) {
                    requested = isc_vax_integer(item, 4);
                    item += 4;
                } else if (kind == isc_info_svc_line) {
                    const int length = int(isc_vax_integer(item, 2));
                    item += 2;
                    if (length > 0 && watch.line)
                        watch.line(QString::fromUtf8(item, length).trimmed());
                    lineEnded = length == 0;
                    more = more || length > 0;
                    item += length;
                } else if (kind == isc_info_svc_timeout || kind == isc_info_data_not_ready ||
                           kind == isc_info_truncated) {
                    more = true;
                } else {
                    break;
                }
            }
            if (!stopping && watch.stopRequested && watch.stopRequested())
                stopping = true;
            if (lineEnded && !more && requested == 0)
                break;
        }
        if (stopping)
            throw stopped();
    }

    // The engine's own words for a statement stopped on request, which DbError tells apart.
    static DbError stopped() { return DbError(QStringLiteral("operation was cancelled")); }

    // Sent with each query of a watched run: wait at most one second for a line (the item, its
    // length 4, the value 1), so that a stop request is seen while the engine is quiet.
    static constexpr char oneSecond[] = {char(isc_info_svc_timeout), 4, 0, 1, 0, 0, 0};

private:
    isc_svc_handle handle_ = 0;
};

} // namespace

void DatabaseService::backup(const QString& databaseName, const QString& backupFile,
                             const QString& password) {
    const Location database = locate(databaseName);
    QByteArray request;
    request.append(char(isc_action_svc_backup));
    addText(request, isc_spb_dbname, database.path);
    addText(request, isc_spb_bkp_file, backupFile);
    ServiceRun(database.host, password).run(request);
}

void DatabaseService::restore(const QString& backupFile, const QString& databaseName,
                              const QString& password) {
    const Location database = locate(databaseName);
    QByteArray request;
    request.append(char(isc_action_svc_restore));
    addText(request, isc_spb_bkp_file, backupFile);
    addText(request, isc_spb_dbname, database.path);
    addNumber(request, isc_spb_options, isc_spb_res_create);
    ServiceRun(database.host, password).run(request);
}

void DatabaseService::copy(const QString& databaseName, const QString& target, const QString& password) {
    if (QFileInfo::exists(target))
        throw DbError(QStringLiteral("%1 existe déjà.").arg(target));
    // The backup sits beside the target: a server writes both with its own rights.
    const QString backupFile = target + QStringLiteral(".fbk");
    QFile::remove(backupFile);
    try {
        backup(databaseName, backupFile, password);
        restore(backupFile,
                locate(databaseName).host.isEmpty() ? target : locate(databaseName).host + ':' + target,
                password);
    } catch (...) {
        QFile::remove(backupFile);
        QFile::remove(target);
        throw;
    }
    QFile::remove(backupFile);
}

// ---- Backups checked before they are kept ---------------------------------------------------

namespace {

// Lines of the engine's verbose output that the checks rely on (its messages are English).
const QRegularExpression& bytesWrittenLine() {
    static const QRegularExpression line(QStringLiteral("(\\d+) bytes written"));
    return line;
}

bool isRestoreEnd(const QString& line) {
    return line.contains(QLatin1String("finishing, closing, and going home"));
}

// Records between two progress lines: frequent enough for a stop request to be seen.
constexpr quint32 recordsPerLine = 20000;

} // namespace

qint64 DatabaseService::watchedBackup(const QString& databaseName, const QString& backupFile,
                                      const QString& password, const Watch& watch) {
    const Location database = locate(databaseName);
    QByteArray request;
    request.append(char(isc_action_svc_backup));
    addText(request, isc_spb_dbname, database.path);
    addText(request, isc_spb_bkp_file, backupFile);
    addNumber(request, isc_spb_verbint, recordsPerLine);
    addNumber(request, isc_spb_options, isc_spb_bkp_no_garbage_collect);
    qint64 written = 0;
    Watch reading = watch;
    reading.line = [&](const QString& line) {
        const QRegularExpressionMatch match = bytesWrittenLine().match(line);
        if (match.hasMatch())
            written = match.captured(1).toLongLong();
        if (watch.line)
            watch.line(line);
    };
    // The file is on this machine: the engine of this process, or a server of this machine.
    if (QFileInfo::exists(backupFile))
        throw DbError(QStringLiteral("%1 existe déjà.").arg(backupFile));
    try {
        ServiceRun(database.host, password).runWatched(request, reading, [&] {
            try {
                endWatchedBackups(databaseName, password);
            } catch (const DbError&) {
                // Not reached: the backup runs to its end and is discarded as stopped.
            }
        });
    } catch (...) {
        QFile::remove(backupFile);
        throw;
    }
    return written;
}

void DatabaseService::watchedRestore(const QString& backupFile, const QString& databaseName,
                                     const QString& password, const Watch& watch) {
    QFile file(backupFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw DbError(QStringLiteral("%1 ne peut pas être lu : %2").arg(backupFile, file.errorString()));
    watchedRestore([&](char* buffer, qint64 size) { return file.read(buffer, size); }, databaseName, password,
                   watch);
}

void DatabaseService::watchedRestore(const BackupSource& source, const QString& databaseName,
                                     const QString& password, const Watch& watch) {
    const Location database = locate(databaseName);
    if (QFileInfo::exists(database.path))
        throw DbError(QStringLiteral("%1 existe déjà.").arg(database.path));
    QByteArray request;
    request.append(char(isc_action_svc_restore));
    addText(request, isc_spb_bkp_file, QStringLiteral("stdin"));
    addText(request, isc_spb_dbname, database.path);
    addNumber(request, isc_spb_verbint, recordsPerLine);
    addNumber(request, isc_spb_options, isc_spb_res_create);
    bool ended = false;
    Watch reading = watch;
    reading.line = [&](const QString& line) {
        ended = ended || isRestoreEnd(line);
        if (watch.line)
            watch.line(line);
    };
    try {
        ServiceRun(database.host, password).runFed(request, source, reading);
        if (!ended)
            throw DbError(QStringLiteral("Restauration incomplète : la sauvegarde s'arrête avant sa fin "
                                         "(fichier tronqué ?)."));
    } catch (...) {
        QFile::remove(database.path);
        throw;
    }
}

void DatabaseService::validate(const QString& databaseName, const QString& password) {
    const Location database = locate(databaseName);
    QByteArray request;
    request.append(char(isc_action_svc_repair));
    addText(request, isc_spb_dbname, database.path);
    addNumber(request, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full);
    ServiceRun(database.host, password).run(request);
}

void DatabaseService::endWatchedBackups(const QString& databaseName, const QString& password) {
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    dpb.append(char(isc_dpb_utf8_filename));
    dpb.append(char(0));
    for (const auto& [item, text] : {std::pair{isc_dpb_user_name, QByteArrayLiteral("SYSDBA")},
                                     std::pair{isc_dpb_password, password.toUtf8()}}) {
        dpb.append(char(item));
        dpb.append(char(text.size()));
        dpb.append(text);
    }
    const QByteArray name = databaseName.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_attach_database(status, short(name.size()), name.constData(), &db, short(dpb.size()),
                            dpb.constData()))
        throw DbError(engineStatusText(status));
    // Ending an attachment through the monitoring tables stops what it runs; only the backups of
    // watchedBackup() are local attachments without garbage collection.
    static const char* const sql =
        "delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
        "and MON$SYSTEM_FLAG = 0 and MON$GARBAGE_COLLECTION = 0 "
        "and coalesce(MON$REMOTE_PROTOCOL, '') = ''";
    const bool failed = isc_start_transaction(status, &tr, 1, &db, 0, nullptr) ||
                        isc_dsql_execute_immediate(status, &db, &tr, 0, sql, SQL_DIALECT_V6, nullptr) ||
                        isc_commit_transaction(status, &tr);
    const QString problem = failed ? engineStatusText(status) : QString();
    ISC_STATUS_ARRAY ignored{};
    if (tr)
        isc_rollback_transaction(ignored, &tr);
    isc_detach_database(ignored, &db);
    if (failed)
        throw DbError(problem);
}

} // namespace da
