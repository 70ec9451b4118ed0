/*
 * Implements the program's single database connection on top of the engine wrapper. open()
 * attaches, and for a file on this machine it records the file's device and inode so that
 * fileInPlace() can tell later whether the same file is still at that path. A statement that fails
 * with ConnectionLost goes through failure(), then linkBroken(), then relink(): the attachment is
 * dropped and attached again with the saved name and password. Whether the engine delivers stop
 * requests is switched under cancelMutex_ by CancelWindow and setCancellable(), because
 * cancelRunning() reads the same state from another thread. select(), execute() and scalar() all
 * read a whole Cursor, and the two catalogue caches are cleared on close and on a lost link.
 */
#include "dataaccess/Connection.h"

#include "dataaccess/DbError.h"
#include "dataaccess/Engine.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace da {

namespace {

// A device and inode pair names a file apart from its path, so a file deleted and recreated, or
// another file moved to the same path, gives a different pair.
struct FileIdentity {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
};

// When stat fails, the default identity is returned, with exists false and both numbers 0.
FileIdentity identify(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {true, quint64(info.st_dev), quint64(info.st_ino)};
}

// The file on this machine behind a database name: a plain path, or the path through a server
// of this machine; empty for another machine's file.
QString localFile(const QString& databaseName) {
    const engine::Location location = engine::locate(databaseName);
    // Only the part of the host before the first '/' is compared, so "localhost/3051" also counts
    // as this machine.
    const QString host = location.host.section('/', 0, 0);
    if (host.isEmpty() || host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1"))
        return location.path;
    return {};
}

} // namespace

CancelWindow::CancelWindow(const Connection& connection) {
    // On a connection that is not cancellable, connection_ stays null, so the destructor changes
    // nothing.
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
    // Clearing reading_ and switching delivery off under the same lock means a cancelRunning()
    // that takes the lock after this finds nothing to stop.
    connection_->reading_ = false;
    connection_->setCancelDelivery(false);
}

// Each repeat takes the count of earlier uses of its name: ["A","B","A","A"] gives
// ["A","B","A_1","A_2"].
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

Connection::Connection(QObject* parent) : QObject(parent) {}

Connection::~Connection() {
    close();
}

void Connection::open(const QString& databaseName, const QString& password) {
    // The attach is the first thing to run after close(), so if it throws, the connection stays
    // closed.
    close();
    Firebird::IAttachment* attachment = engine::attach(databaseName, password);
    name_ = databaseName;
    password_ = password;
    {
        // attachment_ is written under the lock because cancelRunning() reads it from another
        // thread.
        const std::lock_guard lock(cancelMutex_);
        attachment_ = attachment;
    }
    // A file this program cannot see (a server's folder closed to it) goes unchecked.
    const QString file = localFile(databaseName);
    const FileIdentity identity = file.isEmpty() ? FileIdentity{} : identify(file);
    // When the file cannot be found (another machine's file, or stat failed), localPath_ stays
    // empty from close(), and fileInPlace() then always answers true.
    if (identity.exists) {
        localPath_ = QFileInfo(file).absoluteFilePath();
        fileDevice_ = identity.device;
        fileInode_ = identity.inode;
    }
    // The new attachment starts with the engine's default delivery, so the cancellable setting is
    // applied to it again here.
    attachmentChanged();
    emit opened();
}

void Connection::close() {
    // A lost link still counts as open, so closing it also emits aboutToClose(), even though there
    // is no attachment to let go of.
    if (attachment_ || lost_) {
        emit aboutToClose();
        dropAttachment();
    }
    lost_ = false;
    procedureCache_.clear();
    columnLengthCache_.clear();
    localPath_.clear();
}

void Connection::dropAttachment() const {
    Firebird::IAttachment* attachment = nullptr;
    {
        // The pointer is taken out under the lock, and the engine calls run after the lock is
        // released, so cancelRunning() never sees an attachment that is being detached.
        const std::lock_guard lock(cancelMutex_);
        attachment = attachment_;
        attachment_ = nullptr;
    }
    engine::rollback(transaction_);
    engine::detach(attachment);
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
    return lost_ || attachment_ != nullptr;
}

QString Connection::databaseName() const {
    return isOpen() ? name_ : QString();
}

bool Connection::relink() const {
    // Dropping first makes relink() start the same way whatever state the old attachment was in;
    // an attach that fails just leaves lost_ set and attachment_ null.
    dropAttachment();
    Firebird::IAttachment* attachment = nullptr;
    try {
        attachment = engine::attach(name_, password_);
    } catch (const DbError&) {
        // Still unreachable: the next statement tries again.
    }
    lost_ = attachment == nullptr;
    {
        const std::lock_guard lock(cancelMutex_);
        attachment_ = attachment;
    }
    attachmentChanged();
    if (!lost_)
        emit const_cast<Connection*>(this)->opened();
    return !lost_;
}

QString Connection::linkBroken() const {
    lost_ = true;
    // The caches are cleared so that catalogue facts are read again through the next attachment.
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

DbError Connection::failure(const DbError& error, const QString& statement) const {
    // Only an error of kind ConnectionLost starts the relink; any other error is returned as it
    // was thrown.
    if (error.kind() != DbError::Kind::ConnectionLost)
        return error;
    return DbError::explained(linkBroken(), statement);
}

void Connection::checkReachable(const QString& statement) const {
    if (!isOpen())
        throw DbError(tr("Aucun dossier de travail n'est ouvert."), statement);
    // A server that has come back is attached here, so the user's next statement runs without any
    // reopening step.
    if (lost_ && !relink())
        throw DbError::explained(tr("La base de données ne répond toujours pas (serveur arrêté ou réseau "
                                    "coupé) : rien n'a été enregistré.\nRefaites l'opération quand le "
                                    "serveur sera de nouveau en marche."),
                                 statement);
}

void Connection::beginTransaction(const unsigned char* parameters, unsigned length) const {
    checkReachable();
    // Only one transaction can run at a time; transactionNumber_ goes up only once the engine has
    // actually started one.
    if (transaction_)
        throw DbError(tr("Une autre transaction est déjà en cours sur ce dossier."));
    engine::Status status;
    try {
        transaction_ = attachment_->startTransaction(&status, length, parameters);
        ++transactionNumber_;
    } catch (const Firebird::FbException& e) {
        throw failure(engine::error(e));
    }
}

void Connection::commitTransaction() const {
    engine::Status status;
    try {
        transaction_->commit(&status);
        // transaction_ is cleared only after a successful commit; after a failed one it stays set,
        // so a later rollback or dropAttachment() still ends it.
        transaction_ = nullptr;
    } catch (const Firebird::FbException& e) {
        throw failure(engine::error(e));
    }
}

void Connection::rollbackTransaction() const {
    engine::rollback(transaction_);
}

void Connection::attachmentChanged() const {
    const std::lock_guard lock(cancelMutex_);
    // The engine delivers stop requests by default: a cancellable connection takes them only
    // while one of its cursors reads.
    if (cancellable_)
        setCancelDelivery(reading_);
}

void Connection::setCancelDelivery(bool on) const {
    engine::cancelOperation(attachment_, on ? fb_cancel_enable : fb_cancel_disable);
}

void Connection::setCancellable(bool cancellable) {
    const std::lock_guard lock(cancelMutex_);
    cancellable_ = cancellable;
    // A connection that is not cancellable gets the engine's default (delivery on); a cancellable
    // one gets delivery only while a cursor is reading.
    setCancelDelivery(!cancellable || reading_);
}

void Connection::cancelRunning() const {
    const std::lock_guard lock(cancelMutex_);
    // A request that arrives while no cursor is reading is ignored, so it cannot stop whatever
    // statement comes next.
    if (cancellable_ && reading_)
        engine::cancelOperation(attachment_, fb_cancel_raise);
}

ResultSet Connection::select(const QString& sql, const QVariantHash& params) const {
    ResultSet result;
    Cursor cursor(*this, sql, params);
    result.fields = cursor.fields();
    const int columns = cursor.columnCount();
    // Every row is copied into memory before finish() commits; finish() throws when the commit is
    // refused, and then no result is returned.
    while (cursor.next()) {
        Row row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = cursor.value(i);
        result.rows.append(std::move(row));
    }
    cursor.finish();
    return result;
}

QVariantHash Connection::execute(const QString& sql, const QVariantHash& params) const {
    const ResultSet result = select(sql, params);
    QVariantHash row;
    // Only the first row is used; with no rows the hash is empty. A field name that appears twice
    // in fields would keep only its last value.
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
    // The key is uppercased, so lookups ignore case. A procedure with no parameters is cached as
    // an empty list only after the existence check proves it is real.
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
        // Nothing is cached for an unknown procedure, so each later call queries the catalogue
        // again and throws again.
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
    // For table "items" and column "name", the lookup key is "ITEMS.NAME". After the first read,
    // "ITEMS." alone is present and marks the table as read.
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
    // A column the table lacks, or a table that does not exist, gives 0, the same as a column that
    // is not text.
    return columnLengthCache_.value(tableKey + column.toUpper(), 0);
}

} // namespace da
