#include "dataaccess/DatabaseService.h"

#include "dataaccess/DbError.h"
#include "dataaccess/Engine.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <iberror.h>

namespace da {

namespace {

using Firebird::IXpbBuilder;

// One service request run to its end, through the service manager of the engine that holds the
// database (this process's own, or a server's). Errors of the work itself come back while its
// output is read, so the output is read until the service says there is no more.
class ServiceRun {
public:
    ServiceRun(const QString& host, const QString& password)
        : service_(engine::attachService(host, password)) {}
    ~ServiceRun() { engine::detach(service_); }
    ServiceRun(const ServiceRun&) = delete;
    ServiceRun& operator=(const ServiceRun&) = delete;

    // The request: its action, then the items that build() adds.
    template <typename Build> void run(unsigned char action, Build build) {
        engine::Status status;
        try {
            start(status, action, build);
            const unsigned char item = isc_info_svc_line;
            unsigned char output[1024];
            for (;;) {
                service_->query(&status, 0, nullptr, 1, &item, sizeof output, output);
                if (output[0] != isc_info_svc_line || isc_portable_integer(output + 1, 2) == 0)
                    return;
            }
        } catch (const Firebird::FbException& e) {
            throw engine::error(e);
        }
    }

    // A run that hands each output line to the watch and waits at most a second for each, so
    // that a stop request is seen while the engine is quiet. stop runs once, at the first
    // request; from then on the run ends as stopped, whatever the engine answers.
    template <typename Build>
    void runWatched(unsigned char action, Build build, const DatabaseService::Watch& watch,
                    const std::function<void()>& stop = {}) {
        engine::Status status;
        bool stopping = false;
        try {
            start(status, action, build);
            const unsigned char item = isc_info_svc_line;
            unsigned char result[1024];
            for (;;) {
                service_->query(&status, sizeof oneSecond, oneSecond, 1, &item, sizeof result, result);
                if (result[0] != isc_info_svc_line)
                    break;
                const int length = int(isc_portable_integer(result + 1, 2));
                if (length > 0 && watch.line)
                    watch.line(
                        QString::fromUtf8(reinterpret_cast<const char*>(result) + 3, length).trimmed());
                if (!stopping && watch.stopRequested && watch.stopRequested()) {
                    stopping = true;
                    if (stop)
                        stop();
                }
                const unsigned char after =
                    length + 3 < int(sizeof result) ? result[3 + length] : (unsigned char)isc_info_end;
                if (length == 0 && after != isc_info_svc_timeout && after != isc_info_data_not_ready)
                    break;
            }
        } catch (const Firebird::FbException& e) {
            if (stopping)
                throw stopped();
            throw engine::error(e);
        }
        if (stopping)
            throw stopped();
    }

    // A run whose input comes from the caller, as the engine asks for it (the service's
    // "stdin"), its output lines to the watch. A stop request ends the input, which makes the
    // engine give up at once.
    template <typename Build>
    void runFed(unsigned char action, Build build, const DatabaseService::BackupSource& source,
                const DatabaseService::Watch& watch) {
        engine::Status status;
        bool stopping = false;
        try {
            start(status, action, build);
            const unsigned char wanted[] = {isc_info_svc_stdin, isc_info_svc_line};
            // The length of a query's items is a 16-bit number: input goes in pieces.
            constexpr qint64 piece = 60000;
            QByteArray send;
            unsigned char result[2048];
            qint64 requested = 0;
            bool inputEnded = false;
            for (;;) {
                send.clear();
                send.append(reinterpret_cast<const char*>(oneSecond), sizeof oneSecond);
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
                service_->query(&status, unsigned(send.size()),
                                reinterpret_cast<const unsigned char*>(send.constData()), sizeof wanted,
                                wanted, sizeof result, result);
                requested = 0;
                bool more = false;
                bool lineEnded = false;
                for (const unsigned char* item = result;
                     item < result + sizeof result && *item != isc_info_end;) {
                    const unsigned char kind = *item++;
                    if (kind == isc_info_svc_stdin) {
                        requested = isc_portable_integer(item, 4);
                        item += 4;
                    } else if (kind == isc_info_svc_line) {
                        const int length = int(isc_portable_integer(item, 2));
                        item += 2;
                        if (length > 0 && watch.line)
                            watch.line(
                                QString::fromUtf8(reinterpret_cast<const char*>(item), length).trimmed());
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
        } catch (const Firebird::FbException& e) {
            if (stopping)
                throw stopped();
            throw engine::error(e);
        }
        if (stopping)
            throw stopped();
    }

private:
    template <typename Build> void start(engine::Status& status, unsigned char action, Build build) {
        IXpbBuilder* request = engine::util()->getXpbBuilder(&status, IXpbBuilder::SPB_START, nullptr, 0);
        try {
            request->insertTag(&status, action);
            build(status, request);
            service_->start(&status, request->getBufferLength(&status), request->getBuffer(&status));
        } catch (...) {
            request->dispose();
            throw;
        }
        request->dispose();
    }

    // A run stopped on request ends as the engine's own cancelled statements do.
    static DbError stopped() {
        const intptr_t status[] = {isc_arg_gds, isc_cancelled, isc_arg_end};
        return DbError::fromStatus(status);
    }

    // Sent with each query of a watched run: wait at most one second for a line (the item, its
    // length 4, the value 1), so that a stop request is seen while the engine is quiet.
    static constexpr unsigned char oneSecond[] = {isc_info_svc_timeout, 4, 0, 1, 0, 0, 0};

    Firebird::IService* service_;
};

void addText(engine::Status& status, IXpbBuilder* request, unsigned char item, const QString& text) {
    request->insertString(&status, item, text.toUtf8().constData());
}

} // namespace

void DatabaseService::backup(const QString& databaseName, const QString& backupFile,
                             const QString& password) {
    const engine::Location database = engine::locate(databaseName);
    ServiceRun(database.host, password)
        .run(isc_action_svc_backup, [&](engine::Status& status, IXpbBuilder* request) {
            addText(status, request, isc_spb_dbname, database.path);
            addText(status, request, isc_spb_bkp_file, backupFile);
        });
}

void DatabaseService::restore(const QString& backupFile, const QString& databaseName,
                              const QString& password) {
    const engine::Location database = engine::locate(databaseName);
    ServiceRun(database.host, password)
        .run(isc_action_svc_restore, [&](engine::Status& status, IXpbBuilder* request) {
            addText(status, request, isc_spb_bkp_file, backupFile);
            addText(status, request, isc_spb_dbname, database.path);
            request->insertInt(&status, isc_spb_options, isc_spb_res_create);
        });
}

void DatabaseService::copy(const QString& databaseName, const QString& target, const QString& password) {
    if (QFileInfo::exists(target))
        throw DbError(QStringLiteral("%1 existe déjà.").arg(target));
    // The backup sits beside the target: a server writes both with its own rights.
    const QString backupFile = target + QStringLiteral(".fbk");
    const QString host = engine::locate(databaseName).host;
    QFile::remove(backupFile);
    try {
        backup(databaseName, backupFile, password);
        restore(backupFile, host.isEmpty() ? target : host + ':' + target, password);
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
    const engine::Location database = engine::locate(databaseName);
    const auto request = [&](engine::Status& status, IXpbBuilder* items) {
        addText(status, items, isc_spb_dbname, database.path);
        addText(status, items, isc_spb_bkp_file, backupFile);
        items->insertInt(&status, isc_spb_verbint, int(recordsPerLine));
        items->insertInt(&status, isc_spb_options, isc_spb_bkp_no_garbage_collect);
    };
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
        ServiceRun(database.host, password).runWatched(isc_action_svc_backup, request, reading, [&] {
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
    const engine::Location database = engine::locate(databaseName);
    if (QFileInfo::exists(database.path))
        throw DbError(QStringLiteral("%1 existe déjà.").arg(database.path));
    const auto request = [&](engine::Status& status, IXpbBuilder* items) {
        addText(status, items, isc_spb_bkp_file, QStringLiteral("stdin"));
        addText(status, items, isc_spb_dbname, database.path);
        items->insertInt(&status, isc_spb_verbint, int(recordsPerLine));
        items->insertInt(&status, isc_spb_options, isc_spb_res_create);
    };
    bool ended = false;
    Watch reading = watch;
    reading.line = [&](const QString& line) {
        ended = ended || isRestoreEnd(line);
        if (watch.line)
            watch.line(line);
    };
    try {
        ServiceRun(database.host, password).runFed(isc_action_svc_restore, request, source, reading);
        if (!ended)
            throw DbError(QStringLiteral("Restauration incomplète : la sauvegarde s'arrête avant sa fin "
                                         "(fichier tronqué ?)."));
    } catch (...) {
        QFile::remove(database.path);
        throw;
    }
}

void DatabaseService::validate(const QString& databaseName, const QString& password) {
    const engine::Location database = engine::locate(databaseName);
    ServiceRun(database.host, password)
        .run(isc_action_svc_repair, [&](engine::Status& status, IXpbBuilder* request) {
            addText(status, request, isc_spb_dbname, database.path);
            request->insertInt(&status, isc_spb_options, isc_spb_rpr_validate_db | isc_spb_rpr_full);
        });
}

void DatabaseService::endWatchedBackups(const QString& databaseName, const QString& password) {
    Firebird::IAttachment* attachment = engine::attach(databaseName, password);
    Firebird::ITransaction* transaction = nullptr;
    // Ending an attachment through the monitoring tables stops what it runs; only the backups of
    // watchedBackup() are local attachments without garbage collection.
    static const char* const sql =
        "delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
        "and MON$SYSTEM_FLAG = 0 and MON$GARBAGE_COLLECTION = 0 "
        "and coalesce(MON$REMOTE_PROTOCOL, '') = ''";
    try {
        engine::Status status;
        transaction = attachment->startTransaction(&status, 0, nullptr);
        attachment->execute(&status, transaction, 0, sql, SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        transaction->commit(&status);
        transaction = nullptr;
    } catch (const Firebird::FbException& e) {
        const DbError problem = engine::error(e);
        engine::rollback(transaction);
        engine::detach(attachment);
        throw problem;
    }
    engine::detach(attachment);
}

} // namespace da
