#include "dataaccess/Connection.h"

#include "dataaccess/DbError.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace da {

namespace {

QAtomicInt connectionCounter;

QString errorText(const QSqlError& error) {
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

void bindAll(QSqlQuery& query, const QVariantHash& params) {
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QString placeholder = it.key().startsWith(':') ? it.key() : ':' + it.key();
        query.bindValue(placeholder, it.value());
    }
}

// Text blobs arrive as bytes; everything the program shows is UTF-8.
QVariant decoded(const QVariant& value, bool textBlob) {
    if (textBlob && !value.isNull() && value.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(value.toByteArray());
    return value;
}

} // namespace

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
    QSqlDatabase db = database();
    db.setDatabaseName(databaseName);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setPassword(password);
    if (!db.open()) {
        const QString message = errorText(db.lastError());
        db.setDatabaseName(QString());
        throw DbError(message);
    }
    emit opened();
}

void Connection::close() {
    QSqlDatabase db = database();
    if (db.isOpen()) {
        emit aboutToClose();
        db.close();
    }
    procedureCache_.clear();
    columnLengthCache_.clear();
    textBlobColumns_.clear();
    textBlobColumnsLoaded_ = false;
}

bool Connection::isOpen() const {
    return database().isOpen();
}

QString Connection::databaseName() const {
    return isOpen() ? database().databaseName() : QString();
}

QSqlDatabase Connection::database() const {
    return QSqlDatabase::database(connectionName_, false);
}

ResultSet Connection::select(const QString& sql, const QVariantHash& params) const {
    if (!isOpen())
        throw DbError(tr("Aucun dossier de travail n'est ouvert."), sql);
    ResultSet result;
    {
        QSqlQuery query(database());
        query.setForwardOnly(true);
        // Without parameters the text goes to the database untouched: procedure bodies hold
        // ":NAME" variables that must not be taken for placeholders.
        if (params.isEmpty()) {
            if (!query.exec(sql))
                throw DbError(errorText(query.lastError()), sql);
        } else {
            if (!query.prepare(sql))
                throw DbError(errorText(query.lastError()), sql);
            bindAll(query, params);
            if (!query.exec())
                throw DbError(errorText(query.lastError()), sql);
        }
        if (query.isSelect()) {
            const QSqlRecord record = query.record();
            QStringList names;
            for (int i = 0; i < record.count(); ++i)
                names << record.fieldName(i);
            result.fields = uniqueFieldNames(names);
            QVector<bool> textBlob(record.count());
            for (int i = 0; i < record.count(); ++i)
                textBlob[i] =
                    record.field(i).metaType().id() == QMetaType::QByteArray && isTextBlobColumn(names[i]);
            // The driver hands an EXECUTE PROCEDURE's output row again on every fetch.
            const bool singleRow =
                sql.trimmed().startsWith(QLatin1String("EXECUTE PROCEDURE"), Qt::CaseInsensitive);
            // A procedure without outputs has nothing to fetch (and the driver must not try).
            while ((!singleRow || record.count() > 0) && query.next()) {
                Row row(record.count());
                for (int i = 0; i < record.count(); ++i)
                    row[i] = decoded(query.value(i), textBlob[i]);
                result.rows.append(std::move(row));
                if (singleRow)
                    break;
            }
            // A value longer than the column it is compared with fails only while fetching.
            if (query.lastError().isValid())
                throw DbError(errorText(query.lastError()), sql);
        } else {
            // EXECUTE PROCEDURE with outputs: the driver exposes the single output row.
            const QSqlRecord record = query.record();
            if (record.count() > 0 && query.next()) {
                QStringList names;
                Row row(record.count());
                for (int i = 0; i < record.count(); ++i) {
                    names << record.fieldName(i);
                    row[i] = query.value(i);
                }
                result.fields = uniqueFieldNames(names);
                result.rows.append(row);
            }
        }
    } // the query, and with it its transaction, ends here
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
    const QString key = table.toUpper() + '.' + column.toUpper();
    auto it = columnLengthCache_.constFind(key);
    if (it != columnLengthCache_.constEnd())
        return *it;
    const ResultSet rows =
        select(QStringLiteral("select trim(rf.RDB$FIELD_NAME), f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_TYPE "
                              "from RDB$RELATION_FIELDS rf join RDB$FIELDS f "
                              "on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                              "where rf.RDB$RELATION_NAME = cast(:TABLE_NAME as varchar(63))"),
               {{QStringLiteral("TABLE_NAME"), table.toUpper()}});
    for (const Row& row : rows.rows) {
        const bool text = row[2].toInt() == 37 || row[2].toInt() == 14; // VARCHAR, CHAR
        columnLengthCache_.insert(table.toUpper() + '.' + row[0].toString().trimmed(),
                                  text ? row[1].toInt() : 0);
    }
    return columnLengthCache_.value(key, 0);
}

bool Connection::isTextBlobColumn(const QString& column) const {
    if (!textBlobColumnsLoaded_)
        loadTextBlobColumns();
    return textBlobColumns_.contains(column.toUpper());
}

void Connection::loadTextBlobColumns() const {
    textBlobColumnsLoaded_ = true;
    QSqlQuery query(database());
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("select distinct trim(rf.RDB$FIELD_NAME) from RDB$RELATION_FIELDS rf "
                                  "join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                  "where f.RDB$FIELD_TYPE = 261 and f.RDB$FIELD_SUB_TYPE = 1 "
                                  "and coalesce(rf.RDB$SYSTEM_FLAG, 0) = 0"))) {
        while (query.next())
            textBlobColumns_.insert(query.value(0).toString().trimmed());
    }
}

} // namespace da
