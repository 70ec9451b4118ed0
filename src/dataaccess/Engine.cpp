#include "dataaccess/Engine.h"

#include <QFile>

namespace da::engine {

using namespace Firebird;

namespace {

constexpr int kPageSize = 8192;

// Closes an object through call, or releases it when the call fails.
template <typename Object, typename Call> void end(Object*& object, Call call) noexcept {
    if (!object)
        return;
    IStatus* raw = master()->getStatus();
    CheckStatusWrapper status(raw);
    call(object, &status);
    if (status.getState() & IStatus::STATE_ERRORS)
        object->release();
    raw->dispose();
    object = nullptr;
}

QByteArray nameBytes(const QString& databaseName) {
    return QFile::encodeName(databaseName);
}

// The parameters every attachment gives: the user, the password and the text encoding.
IXpbBuilder* connectionParameters(Status& status, const QString& password) {
    IXpbBuilder* dpb = util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&status, isc_dpb_user_name, "SYSDBA");
    dpb->insertString(&status, isc_dpb_password, password.toUtf8().constData());
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    return dpb;
}

// Disposes of a parameter block builder at the end of a scope.
struct Builder {
    IXpbBuilder* builder;
    ~Builder() {
        if (builder)
            builder->dispose();
    }
};

} // namespace

IMaster* master() {
    static IMaster* const instance = fb_get_master_interface();
    return instance;
}

IUtil* util() {
    static IUtil* const instance = master()->getUtilInterface();
    return instance;
}

DbError error(const FbException& exception, const QString& statement) {
    return DbError::fromStatus(exception.getStatus()->getErrors(), statement);
}

void close(IResultSet*& resultSet) noexcept {
    end(resultSet, [](IResultSet* object, CheckStatusWrapper* status) { object->close(status); });
}

void close(IBlob*& blob) noexcept {
    end(blob, [](IBlob* object, CheckStatusWrapper* status) { object->close(status); });
}

void free(IStatement*& statement) noexcept {
    end(statement, [](IStatement* object, CheckStatusWrapper* status) { object->free(status); });
}

void rollback(ITransaction*& transaction) noexcept {
    end(transaction, [](ITransaction* object, CheckStatusWrapper* status) { object->rollback(status); });
}

void commitOrRollback(ITransaction*& transaction) noexcept {
    if (!transaction)
        return;
    IStatus* raw = master()->getStatus();
    CheckStatusWrapper status(raw);
    transaction->commit(&status);
    const bool committed = !(status.getState() & IStatus::STATE_ERRORS);
    raw->dispose();
    if (committed)
        transaction = nullptr;
    else
        rollback(transaction);
}

void cancelOperation(IAttachment* attachment, int option) noexcept {
    if (!attachment)
        return;
    IStatus* raw = master()->getStatus();
    CheckStatusWrapper status(raw);
    attachment->cancelOperation(&status, option);
    raw->dispose();
}

void detach(IAttachment*& attachment) noexcept {
    end(attachment, [](IAttachment* object, CheckStatusWrapper* status) { object->detach(status); });
}

void detach(IService*& service) noexcept {
    end(service, [](IService* object, CheckStatusWrapper* status) { object->detach(status); });
}

Location locate(const QString& databaseName) {
    const qsizetype colon = databaseName.indexOf(':');
    const qsizetype slash = databaseName.indexOf('/');
    if (colon > 1 && (slash < 0 || colon < slash))
        return {databaseName.left(colon), databaseName.mid(colon + 1)};
    // "host/port:/path": the port's slash comes before the colon.
    if (colon > 1 && slash > 0 && databaseName.at(colon + 1) == '/' &&
        !databaseName.left(slash).contains('/')) {
        const QString beforeColon = databaseName.left(colon);
        bool port = false;
        beforeColon.mid(slash + 1).toInt(&port);
        if (port)
            return {beforeColon, databaseName.mid(colon + 1)};
    }
    return {QString(), databaseName};
}

namespace {

// The provider every attachment and service goes through, held for the whole run.
IProvider* dispatcher() {
    static IProvider* const instance = master()->getDispatcher();
    return instance;
}

// Attaches to a database, or creates it (8 KB pages, dialect 3, UTF8 texts).
IAttachment* attachment(const QString& databaseName, const QString& password, bool create) {
    Status status;
    try {
        const Builder dpb{connectionParameters(status, password)};
        if (create) {
            dpb.builder->insertInt(&status, isc_dpb_page_size, kPageSize);
            dpb.builder->insertInt(&status, isc_dpb_sql_dialect, SQL_DIALECT_V6);
            dpb.builder->insertString(&status, isc_dpb_set_db_charset, "UTF8");
        }
        const QByteArray name = nameBytes(databaseName);
        const unsigned length = dpb.builder->getBufferLength(&status);
        const unsigned char* parameters = dpb.builder->getBuffer(&status);
        return create ? dispatcher()->createDatabase(&status, name.constData(), length, parameters)
                      : dispatcher()->attachDatabase(&status, name.constData(), length, parameters);
    } catch (const FbException& e) {
        throw error(e);
    }
}

} // namespace

IAttachment* attach(const QString& databaseName, const QString& password) {
    return attachment(databaseName, password, false);
}

IAttachment* create(const QString& databaseName, const QString& password) {
    return attachment(databaseName, password, true);
}

IService* attachService(const QString& host, const QString& password) {
    Status status;
    try {
        const Builder spb{util()->getXpbBuilder(&status, IXpbBuilder::SPB_ATTACH, nullptr, 0)};
        spb.builder->insertString(&status, isc_spb_user_name, "SYSDBA");
        spb.builder->insertString(&status, isc_spb_password, password.toUtf8().constData());
        const QByteArray name = (host.isEmpty() ? QString() : host + ':').toUtf8() + "service_mgr";
        return dispatcher()->attachServiceManager(&status, name.constData(),
                                                  spb.builder->getBufferLength(&status),
                                                  spb.builder->getBuffer(&status));
    } catch (const FbException& e) {
        throw error(e);
    }
}

} // namespace da::engine
