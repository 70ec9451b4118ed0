#include "dataaccess/Connection.h"

#include "dataaccess/DbError.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <ibase.h>
#include <sys/stat.h>
#include <type_traits>

namespace da {

namespace {

QAtomicInt connectionCounter;

struct FileIdentity {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
};

FileIdentity identify(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, quint64(info.st_dev), quint64(info.st_ino)};
}

bool readsOnly(const QString& sql) {
    const QString text = sql.trimmed();
    return text.startsWith(QLatin1String("select"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("with"), Qt::CaseInsensitive);
}

// The file on this machine behind a database name: a plain path (a one-letter drive is no
// host), or the path through a server of this machine; empty for another machine's file.
QString localFile(const QString& databaseName) {
    const qsizetype colon = databaseName.indexOf(':');
    const qsizetype slash = databaseName.indexOf('/');
    if (colon <= 1 || (slash >= 0 && slash < colon))
        return databaseName;
    const QString host = databaseName.left(colon);
    if (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1"))
        return databaseName.mid(colon + 1);
    return {};
}

QString errorText(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

// The error with the engine's SQLCODE, which the driver hands over as its native code.
DbError engineError(const QSqlError& error, const QString& sql = {}) {
    return DbError(errorText(error), sql, error.nativeErrorCode().toInt());
}

void bindAll(QSqlQuery& query, const QVariantHash& params) {
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QString placeholder = it.key().startsWith(':') ? it.key() : ':' + it.key();
        query.bindValue(placeholder, it.value());
    }
}

// Text blobs arrive as bytes; everything the program shows is UTF-8. Taken and given back by
// value: a fetch passes every value through here, and a moved QVariant costs no copy.
QVariant decoded(QVariant value, bool textBlob) {
    if (textBlob && !value.isNull() && value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value;
}

enum class StatementKind { Rows, OneRow, NoRows };

// What the engine says the prepared statement is. A select (and a selectable EXECUTE BLOCK)
// delivers rows to fetch; an EXECUTE PROCEDURE, an executable EXECUTE BLOCK or an
// INSERT ... RETURNING hands back at most its one output row, which the driver would repeat
// on every fetch; anything else has nothing to fetch.
isc_stmt_handle statementHandle(const QSqlQuery& query) {
    const QVariant handle = query.result()->handle();
    if (handle.metaType() != QMetaType::fromType<isc_stmt_handle>())
        return 0;
    return *static_cast<const isc_stmt_handle*>(handle.constData());
}

StatementKind statementKind(const QSqlQuery& query) {
    isc_stmt_handle statement = statementHandle(query);
    ISC_STATUS_ARRAY status{};
    char item = isc_info_sql_stmt_type;
    char buffer[16]{};
    if (isc_dsql_sql_info(status, &statement, 1, &item, sizeof buffer, buffer) || buffer[0] != item)
        return StatementKind::NoRows;
    const short length = short(isc_vax_integer(buffer + 1, 2));
    switch (isc_vax_integer(buffer + 3, length)) {
    case isc_info_sql_stmt_select:
    case isc_info_sql_stmt_select_for_upd:
        return StatementKind::Rows;
    case isc_info_sql_stmt_exec_procedure:
        return StatementKind::OneRow;
    default:
        return StatementKind::NoRows;
    }
}

// Which result columns are text BLOBs (sub-type 1), as the prepared statement describes them:
// the driver hands every BLOB over as bytes.
QVector<bool> textBlobColumns(const QSqlQuery& query, int count) {
    QVector<bool> result(count, false);
    isc_stmt_handle statement = statementHandle(query);
    std::vector<char> memory(XSQLDA_LENGTH(count));
    auto* description = reinterpret_cast<XSQLDA*>(memory.data());
    description->version = SQLDA_VERSION1;
    description->sqln = short(count);
    ISC_STATUS_ARRAY status{};
    if (isc_dsql_describe(status, &statement, SQLDA_VERSION1, description) || description->sqld != count)
        return result;
    for (int i = 0; i < count; ++i)
        result[i] =
            (description->sqlvar[i].sqltype & ~1) == SQL_BLOB && description->sqlvar[i].sqlsubtype == 1;
    return result;
}

// The handle type is an integer on 64-bit systems and a pointer on 32-bit ones.
template <typename Handle> quintptr handleToInteger(Handle handle) {
    if constexpr (std::is_pointer_v<Handle>)
        return reinterpret_cast<quintptr>(handle);
    else
        return quintptr(handle);
}

template <typename Handle> Handle integerToHandle(quintptr value) {
    if constexpr (std::is_pointer_v<Handle>)
        return reinterpret_cast<Handle>(value);
    else
        return Handle(value);
}

// The engine's attachment handle behind a driver connection, 0 when it has none.
quintptr attachmentHandle(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver())
        return 0;
    const QVariant handle = db.driver()->handle();
    if (handle.metaType() != QMetaType::fromType<isc_db_handle>())
        return 0;
    return handleToInteger(*static_cast<const isc_db_handle*>(handle.constData()));
}

void cancelOperation(quintptr attachment, ISC_USHORT option) {
    if (!attachment)
        return;
    isc_db_handle handle = integerToHandle<isc_db_handle>(attachment);
    ISC_STATUS_ARRAY status{};
    // Fails only on a handle already gone: nothing is running on it then.
    fb_cancel_operation(status, &handle, option);
}

} // namespace

CancelWindow::CancelWindow(const Connection& connection) {
    if (!connection.cancellable_)
        return;
    connection_ = &connection;
    const std::lock_guard lock(connection.cancelMutex_);
    // Enabling again also drops a stop request that came too late for the previous statement.
    connection.setCancelDelivery(true);
    connection.reading_ = true;
}

CancelWindow::~CancelWindow() {
    if (!connection_)
        return;
    const std::lock_guard lock(connection_->cancelMutex_);
    connection_->reading_ = false;
    connection_->setCancelDelivery(false);
}

Cursor::Cursor(const Connection& connection, const QString& sql, const QVariantHash& params)
    : connection_(&connection), sql_(sql) {
    if (!connection.isOpen())
        throw DbError(Connection::tr("Aucun dossier de travail n'est ouvert."), sql);
    if (connection.linkLost() && !connection.relink())
        throw DbError::explained(
            Connection::tr("La base de données ne répond toujours pas (serveur arrêté ou réseau "
                           "coupé) : rien n'a été enregistré.\nRefaites l'opération quand le "
                           "serveur sera de nouveau en marche."),
            sql);
    query_ = std::make_unique<QSqlQuery>(connection.database());
    cancelWindow_ = std::make_unique<CancelWindow>(connection);
    // Reading what the engine still holds harms nothing; a write would go nowhere.
    if (!readsOnly(sql))
        connection.checkFileInPlace();
    QSqlQuery& query = *query_;
    query.setForwardOnly(true);
    // Without parameters the text goes to the database untouched: procedure bodies hold
    // ":NAME" variables that must not be taken for placeholders.
    if (params.isEmpty()) {
        if (!query.exec(sql))
            fail(query.lastError());
    } else {
        if (!query.prepare(sql))
            fail(query.lastError());
        bindAll(query, params);
        if (!query.exec())
            fail(query.lastError());
    }
    const QSqlRecord record = query.record();
    const StatementKind kind = record.isEmpty() ? StatementKind::NoRows : statementKind(query);
    done_ = kind == StatementKind::NoRows;
    singleRow_ = kind == StatementKind::OneRow;
    if (done_)
        return;
    QStringList names;
    bool bytes = false;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        names << field.name();
        types_ << field.metaType();
        bytes = bytes || field.metaType().id() == QMetaType::QByteArray;
    }
    fields_ = uniqueFieldNames(names);
    textBlob_ = bytes ? textBlobColumns(query, int(record.count())) : QVector<bool>(record.count(), false);
}

Cursor::~Cursor() {
    // No stop request may reach the end of the query's transaction.
    cancelWindow_.reset();
}

bool Cursor::next() {
    if (done_)
        return false;
    done_ = singleRow_;
    if (query_->next())
        return true;
    done_ = true;
    // A value longer than the column it is compared with fails only while fetching.
    if (query_->lastError().isValid())
        fail(query_->lastError());
    return false;
}

void Cursor::fail(const QSqlError& error) {
    if (!Connection::isLinkFailure(errorText(error)))
        throw engineError(error, sql_);
    // The statement dies with the link; the query must go before the link is dropped.
    query_.reset();
    throw DbError::explained(connection_->linkBroken(), sql_);
}

QVariant Cursor::value(int column) const {
    return decoded(query_->value(column), textBlob_[column]);
}

QStringList uniqueFieldNames(const QStringList& names) {
    QStringList result;
    QHash<QString, int> seen;
    for (const QString& name : names) {
        const int count = seen.value(name, 0);
        result << (count == 0 ? name : name + '_' + QString::number(count));
        seen[name] = count + 1;
    }
    return result;
}

Connection::Connection(QObject* parent)
    : QObject(parent),
      connectionName_(QStringLiteral("reparation-%1").arg(connectionCounter.fetchAndAddOrdered(1))) {
    QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName_);
}

Connection::~Connection() {
    close();
    QSqlDatabase::removeDatabase(connectionName_);
}

void Connection::open(const QString& databaseName, const QString& password) {
    close();
    name_ = databaseName;
    password_ = password;
    QSqlDatabase db = database();
    db.setDatabaseName(databaseName);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(password);
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db.setDatabaseName(QString());
        throw engineError(error);
    }
    // A file this program cannot see (a server's folder closed to it) goes unchecked.
    const QString file = localFile(databaseName);
    const FileIdentity identity = file.isEmpty() ? FileIdentity{} : identify(file);
    if (identity.exists) {
        localPath_ = QFileInfo(file).absoluteFilePath();
        fileDevice_ = identity.device;
        fileInode_ = identity.inode;
    }
    attachmentChanged();
    emit opened();
}

void Connection::close() {
    QSqlDatabase db = database();
    if (db.isOpen() || lost_) {
        emit aboutToClose();
        {
            const std::lock_guard lock(cancelMutex_);
            attachment_ = 0;
        }
        db.close();
    }
    lost_ = false;
    procedureCache_.clear();
    columnLengthCache_.clear();
    localPath_.clear();
}

bool Connection::fileInPlace() const {
    if (localPath_.isEmpty())
        return true;
    const FileIdentity identity = identify(localPath_);
    return identity.exists && identity.device == fileDevice_ && identity.inode == fileInode_;
}

void Connection::checkFileInPlace() const {
    if (!fileInPlace())
        throw DbError::explained(
            tr("Le fichier du dossier de travail %1 a été supprimé ou déplacé pendant que le "
               "programme l'utilisait : cette opération n'a pas été enregistrée.\n"
               "Remettez le fichier à sa place, ou quittez le programme : l'archive faite à la "
               "sortie garde tout ce qui a été enregistré jusqu'ici.")
                .arg(localPath_));
}

bool Connection::isOpen() const {
    return lost_ || database().isOpen();
}

QString Connection::databaseName() const {
    return isOpen() ? name_ : QString();
}

bool Connection::isLinkFailure(const QString& message) {
    static const char* const signs[] = {"connection shutdown",
                                        "connection lost",
                                        "Error reading data from the connection",
                                        "Error writing data to the connection",
                                        "Unable to complete network request",
                                        "Connection reset by peer",
                                        "Broken pipe"};
    for (const char* sign : signs)
        if (message.contains(QLatin1String(sign), Qt::CaseInsensitive))
            return true;
    return false;
}

bool Connection::relink() const {
    QSqlDatabase db = database();
    {
        const std::lock_guard lock(cancelMutex_);
        attachment_ = 0;
    }
    db.close();
    db.setDatabaseName(name_);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(password_);
    lost_ = !db.open();
    attachmentChanged();
    if (!lost_)
        emit const_cast<Connection*>(this)->opened();
    return !lost_;
}

QString Connection::linkBroken() const {
    lost_ = true;
    procedureCache_.clear();
    columnLengthCache_.clear();
    const QString what = tr("La liaison avec la base de données a été coupée (serveur arrêté, réseau ou "
                            "connexion interrompus) : cette opération n'a pas été enregistrée.");
    if (relink())
        return what + '\n' + tr("La liaison a été rétablie : refaites l'opération.");
    return what + '\n' +
           tr("Le serveur ne répond pas encore : refaites l'opération quand il sera de nouveau en marche, "
              "la liaison sera reprise d'elle-même.");
}

void Connection::attachmentChanged() const {
    const std::lock_guard lock(cancelMutex_);
    attachment_ = attachmentHandle(database());
    // The engine delivers stop requests by default: a cancellable connection takes them only
    // while one of its cursors reads.
    if (cancellable_)
        setCancelDelivery(reading_);
}

void Connection::setCancelDelivery(bool on) const {
    cancelOperation(attachment_, on ? fb_cancel_enable : fb_cancel_disable);
}

void Connection::setCancellable(bool cancellable) {
    const std::lock_guard lock(cancelMutex_);
    cancellable_ = cancellable;
    setCancelDelivery(!cancellable || reading_);
}

void Connection::cancelRunning() const {
    const std::lock_guard lock(cancelMutex_);
    if (cancellable_ && reading_)
        cancelOperation(attachment_, fb_cancel_raise);
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(connectionName_, false);
}

ResultSet Connection::select(const QString& sql, const QVariantHash& params) const {
    ResultSet result;
    Cursor cursor(*this, sql, params);
    result.fields = cursor.fields();
    const int columns = cursor.columnCount();
    while (cursor.next()) {
        Row row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = cursor.value(i);
        result.rows.append(std::move(row));
    }
    return result;
}

QVariantHash Connection::execute(const QString& sql, const QVariantHash& params) const {
    const ResultSet result = select(sql, params);
    QVariantHash row;
    if (!result.rows.isEmpty())
        for (int i = 0; i < result.fields.size(); ++i)
            row.insert(result.fields[i], result.rows.first()[i]);
    return row;
}

QVariant Connection::scalar(const QString& sql, const QVariantHash& params) const {
    const ResultSet result = select(sql, params);
    if (result.rows.isEmpty() || result.rows.first().isEmpty())
        return {};
    return result.rows.first().first();
}

QVector<ProcedureParameter> Connection::procedureParameters(const QString& procedure) const {
    const QString key = procedure.toUpper();
    auto it = procedureCache_.constFind(key);
    if (it != procedureCache_.constEnd())
        return *it;
    const ResultSet rows = select(QStringLiteral("select trim(RDB$PARAMETER_NAME), RDB$PARAMETER_TYPE "
                                                 "from RDB$PROCEDURE_PARAMETERS "
                                                 "where RDB$PROCEDURE_NAME = cast(:NAME as varchar(63)) "
                                                 "order by RDB$PARAMETER_TYPE, RDB$PARAMETER_NUMBER"),
                                  {{QStringLiteral("NAME"), key}});
    QVector<ProcedureParameter> parameters;
    for (const Row& row : rows.rows)
        parameters.append({row[0].toString().trimmed(), row[1].toInt() == 1});
    if (parameters.isEmpty()) {
        const bool exists = scalar(QStringLiteral("select count(*) from RDB$PROCEDURES "
                                                  "where RDB$PROCEDURE_NAME = cast(:NAME as varchar(63))"),
                                   {{QStringLiteral("NAME"), key}})
                                .toInt() > 0;
        if (!exists)
            throw DbError(tr("Procédure inconnue : %1").arg(procedure));
    }
    procedureCache_.insert(key, parameters);
    return parameters;
}

int Connection::textColumnLength(const QString& table, const QString& column) const {
    // The whole table is read at the first question about it, and marked read under
    // "TABLE." so that asking for a column it lacks does not read the catalogue again.
    const QString tableKey = table.toUpper() + '.';
    if (!columnLengthCache_.contains(tableKey)) {
        const ResultSet rows =
            select(QStringLiteral("select trim(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_TYPE "
                                  "from RDB$RELATION_FIELDS rf join RDB$FIELDS f "
                                  "on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                  "where rf.RDB$RELATION_NAME = cast(:TABLE_NAME as varchar(63))"),
                   {{QStringLiteral("TABLE_NAME"), table.toUpper()}});
        for (const Row& row : rows.rows) {
            const bool text = row[2].toInt() == 37 || row[2].toInt() == 14; // VARCHAR, CHAR
            columnLengthCache_.insert(tableKey + row[0].toString().trimmed(), text ? row[1].toInt() : 0);
        }
        columnLengthCache_.insert(tableKey, 0);
    }
    return columnLengthCache_.value(tableKey + column.toUpper(), 0);
}

} // namespace da
