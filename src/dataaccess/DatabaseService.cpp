#include "dataaccess/DatabaseService.h"

#include "dataaccess/DbError.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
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
            throw DbError::fromStatus(status);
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
            throw DbError::fromStatus(status);
        const char item = isc_info_svc_line;
        char result[1024];
        for (;;) {
            if (isc_service_query(status, &handle_, nullptr, 0, nullptr, 1, &item, sizeof result, result))
                throw DbError::fromStatus(status);
            if (result[0] != isc_info_svc_line)
                return;
            if (isc_vax_integer(result + 1, 2) == 0)
                return;
        }
    }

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

} // namespace da
