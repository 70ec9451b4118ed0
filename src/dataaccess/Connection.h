#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace da {

using Row = QVector<QVariant>;

// What one statement returned: field names as the database named them (duplicates
// already renamed NAME_1, NAME_2) and every row copied out of the driver.
struct ResultSet {
    QStringList fields;
    QVector<Row> rows;
};

struct ProcedureParameter {
    QString name;
    bool output = false;
};

// The single database connection of the program. Every statement runs in a transaction of
// its own that is committed (or, for reads, ended) before the call returns: the QIBASE
// driver keeps a query's transaction until the query object dies, so no query object
// outlives the call that made it.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(QObject* parent = nullptr);
    ~Connection() override;

    // databaseName is a plain file path (embedded engine) or "host:/path/file" (server).
    void open(const QString& databaseName, const QString& password = QStringLiteral("masterkey"));
    void close();
    bool isOpen() const;
    QString databaseName() const;

    ResultSet select(const QString& sql, const QVariantHash& params = {}) const;
    // Runs a statement that returns at most one row (EXECUTE PROCEDURE with outputs, an
    // aggregate); returns that row by field name, empty when there was none.
    QVariantHash execute(const QString& sql, const QVariantHash& params = {}) const;
    QVariant scalar(const QString& sql, const QVariantHash& params = {}) const;

    // Catalogue facts read once per opening.
    QVector<ProcedureParameter> procedureParameters(const QString& procedure) const;
    int textColumnLength(const QString& table, const QString& column) const; // 0 when not a text
    bool isTextBlobColumn(const QString& column) const;

    QSqlDatabase database() const;

signals:
    void opened();
    void aboutToClose();

private:
    void loadTextBlobColumns() const;

    QString connectionName_;
    mutable QHash<QString, QVector<ProcedureParameter>> procedureCache_;
    mutable QHash<QString, int> columnLengthCache_;
    mutable QSet<QString> textBlobColumns_;
    mutable bool textBlobColumnsLoaded_ = false;
};

// Names a result's fields the way the screens and templates address them: the second
// column of a repeated name becomes NAME_1, the third NAME_2.
QStringList uniqueFieldNames(const QStringList& names);

} // namespace da
