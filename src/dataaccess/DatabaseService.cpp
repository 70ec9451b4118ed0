#include "dataaccess/DatabaseService.h"

#include "dataaccess/DbError.h"
#include "dataaccess/Engine.h"

#include <QFile>
#include <QFileInfo>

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
        IXpbBuilder* request = nullptr;
        try {
            request = engine::util()->getXpbBuilder(&status, IXpbBuilder::SPB_START, nullptr, 0);
            request->insertTag(&status, action);
            build(status, request);
            service_->start(&status, request->getBufferLength(&status), request->getBuffer(&status));
            request->dispose();
            request = nullptr;
            const unsigned char item = isc_info_svc_line;
            unsigned char output[1024];
            for (;;) {
                service_->query(&status, 0, nullptr, 1, &item, sizeof output, output);
                if (output[0] != isc_info_svc_line || isc_portable_integer(output + 1, 2) == 0)
                    return;
            }
        } catch (const Firebird::FbException& e) {
            if (request)
                request->dispose();
            throw engine::error(e);
        }
    }

private:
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

} // namespace da
