#include "FolderSnapshot.h"

#include <QHash>
#include <QSet>

namespace FolderSnapshot {

namespace {

QString text(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("∅");
    if (value.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(value.toByteArray().toHex());
    return value.toString().trimmed();
}

QStringList lines(const da::Connection& connection, const QString& kind, const QString& sql) {
    QStringList result;
    for (const da::Row& row : connection.select(sql).rows) {
        QStringList fields{kind};
        for (const QVariant& value : row)
            fields << text(value);
        result << fields.join('|');
    }
    return result;
}

// A type as the engine stores it, whatever the name of the domain behind it. A restore writes 0
// where the engine left some attributes null.
const char* const typeColumns = "f.RDB$FIELD_TYPE, coalesce(f.RDB$FIELD_SUB_TYPE, 0), f.RDB$FIELD_LENGTH, "
                                "coalesce(f.RDB$FIELD_SCALE, 0), "
                                "coalesce(f.RDB$FIELD_PRECISION, 0), coalesce(f.RDB$CHARACTER_LENGTH, 0), "
                                "coalesce(f.RDB$CHARACTER_SET_ID, 0)";

// Index columns by index name, in key order.
QHash<QString, QString> indexSegments(const da::Connection& connection) {
    QHash<QString, QString> segments;
    const auto rows = connection
                          .select(QStringLiteral("select trim(RDB$INDEX_NAME), trim(RDB$FIELD_NAME) "
                                                 "from RDB$INDEX_SEGMENTS order by 1, RDB$FIELD_POSITION"))
                          .rows;
    for (const da::Row& row : rows) {
        QString& list = segments[row[0].toString()];
        list += (list.isEmpty() ? QString() : QStringLiteral(",")) + row[1].toString();
    }
    return segments;
}

bool madeUpName(const QString& name) {
    return name.startsWith(QLatin1String("RDB$")) || name.startsWith(QLatin1String("INTEG_")) ||
           name.startsWith(QLatin1String("CHECK_"));
}

} // namespace

QStringList metadata(const da::Connection& connection) {
    QStringList result;
    const QString types = QString::fromLatin1(typeColumns);
    result << lines(
        connection, "RELATION",
        "select trim(RDB$RELATION_NAME), coalesce(RDB$RELATION_TYPE, 0), RDB$VIEW_BLR, RDB$EXTERNAL_FILE "
        "from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
    result << lines(
        connection, "COLUMN",
        "select trim(rf.RDB$RELATION_NAME), trim(rf.RDB$FIELD_NAME), rf.RDB$FIELD_POSITION, "
        "iif(rf.RDB$FIELD_SOURCE starting with 'RDB$', '', trim(rf.RDB$FIELD_SOURCE)), " +
            types +
            ", coalesce(rf.RDB$COLLATION_ID, f.RDB$COLLATION_ID, 0), "
            "coalesce(rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, 0), "
            "coalesce(rf.RDB$DEFAULT_SOURCE, f.RDB$DEFAULT_SOURCE), f.RDB$COMPUTED_BLR, "
            "rf.RDB$IDENTITY_TYPE "
            "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "where coalesce(rf.RDB$SYSTEM_FLAG, 0) = 0");
    result << lines(
        connection, "DOMAIN",
        "select trim(f.RDB$FIELD_NAME), " + types +
            ", coalesce(f.RDB$NULL_FLAG, 0), f.RDB$DEFAULT_SOURCE, f.RDB$VALIDATION_BLR from RDB$FIELDS f "
            "where coalesce(f.RDB$SYSTEM_FLAG, 0) = 0 and f.RDB$FIELD_NAME not starting with 'RDB$'");
    result << lines(connection, "PROCEDURE",
                    "select trim(RDB$PROCEDURE_NAME), coalesce(RDB$PROCEDURE_TYPE, 0), RDB$PROCEDURE_BLR, "
                    "trim(RDB$PACKAGE_NAME) from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
    result << lines(
        connection, "PARAMETER",
        "select trim(p.RDB$PROCEDURE_NAME), trim(p.RDB$PARAMETER_NAME), p.RDB$PARAMETER_TYPE, "
        "p.RDB$PARAMETER_NUMBER, " +
            types +
            ", coalesce(p.RDB$NULL_FLAG, 0), coalesce(p.RDB$PARAMETER_MECHANISM, 0), p.RDB$DEFAULT_SOURCE "
            "from RDB$PROCEDURE_PARAMETERS p join RDB$FIELDS f on f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE "
            "where coalesce(p.RDB$SYSTEM_FLAG, 0) = 0");
    result << lines(connection, "FUNCTION",
                    "select trim(RDB$FUNCTION_NAME), RDB$FUNCTION_BLR, trim(RDB$PACKAGE_NAME), "
                    "trim(RDB$MODULE_NAME), trim(RDB$ENTRYPOINT) from RDB$FUNCTIONS "
                    "where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
    result << lines(connection, "PACKAGE",
                    "select trim(RDB$PACKAGE_NAME), RDB$PACKAGE_HEADER_SOURCE, RDB$PACKAGE_BODY_SOURCE "
                    "from RDB$PACKAGES where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
    // User triggers, and those the engine makes for check and referential constraints.
    result << lines(connection, "TRIGGER",
                    "select iif(RDB$TRIGGER_NAME starting with 'CHECK_', '', trim(RDB$TRIGGER_NAME)), "
                    "trim(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
                    "coalesce(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_BLR, coalesce(RDB$SYSTEM_FLAG, 0) "
                    "from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) in (0, 3, 4, 5)");
    result << lines(connection, "GENERATOR",
                    "select trim(RDB$GENERATOR_NAME), coalesce(RDB$INITIAL_VALUE, 0), "
                    "coalesce(RDB$GENERATOR_INCREMENT, 1) "
                    "from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0");
    result << lines(connection, "EXCEPTION",
                    "select trim(RDB$EXCEPTION_NAME), RDB$MESSAGE from RDB$EXCEPTIONS "
                    "where coalesce(RDB$SYSTEM_FLAG, 0) = 0");

    const QHash<QString, QString> segments = indexSegments(connection);
    const auto indices =
        connection
            .select(QStringLiteral(
                "select trim(RDB$INDEX_NAME), trim(RDB$RELATION_NAME), coalesce(RDB$UNIQUE_FLAG, 0), "
                "coalesce(RDB$INDEX_TYPE, 0), coalesce(RDB$INDEX_INACTIVE, 0), "
                "trim(RDB$FOREIGN_KEY), RDB$EXPRESSION_BLR from RDB$INDICES "
                "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"))
            .rows;
    QHash<QString, QString> relationOfIndex;
    for (const da::Row& row : indices)
        relationOfIndex.insert(row[0].toString(), row[1].toString());
    const auto describeIndex = [&](const QString& name) {
        return relationOfIndex.value(name) + '(' + segments.value(name) + ')';
    };
    for (const da::Row& row : indices) {
        const QString name = row[0].toString();
        const QString foreign = row[5].toString();
        result << QStringList{QStringLiteral("INDEX"),
                              madeUpName(name) ? QString() : name,
                              describeIndex(name),
                              text(row[2]),
                              text(row[3]),
                              text(row[4]),
                              foreign.isEmpty() ? QString() : QStringLiteral("→") + describeIndex(foreign),
                              text(row[6])}
                      .join('|');
    }
    const auto constraints =
        connection
            .select(
                QStringLiteral("select trim(c.RDB$CONSTRAINT_NAME), trim(c.RDB$CONSTRAINT_TYPE), "
                               "trim(c.RDB$RELATION_NAME), trim(c.RDB$INDEX_NAME), trim(k.RDB$TRIGGER_NAME) "
                               "from RDB$RELATION_CONSTRAINTS c left join RDB$CHECK_CONSTRAINTS k "
                               "on k.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME "
                               "and c.RDB$CONSTRAINT_TYPE = 'NOT NULL'"))
            .rows;
    for (const da::Row& row : constraints) {
        const QString name = row[0].toString();
        result << QStringList{QStringLiteral("CONSTRAINT"),
                              madeUpName(name) ? QString() : name,
                              row[1].toString(),
                              row[2].toString(),
                              row[3].isNull() ? QString() : describeIndex(row[3].toString()),
                              text(row[4])}
                      .join('|');
    }
    result.sort();
    return result;
}

QStringList data(const da::Connection& connection) {
    QStringList result;
    const auto tables =
        connection
            .select(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                   "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"))
            .rows;
    for (const da::Row& table : tables)
        result << lines(connection, table[0].toString(),
                        QStringLiteral("select * from ") + table[0].toString());
    result.sort();
    return result;
}

QString difference(const QStringList& expected, const QStringList& actual) {
    const QSet<QString> expectedSet(expected.begin(), expected.end());
    const QSet<QString> actualSet(actual.begin(), actual.end());
    QStringList lines;
    for (const QString& line : expected)
        if (!actualSet.contains(line))
            lines << QStringLiteral("- ") + line.left(300);
    for (const QString& line : actual)
        if (!expectedSet.contains(line))
            lines << QStringLiteral("+ ") + line.left(300);
    if (lines.isEmpty() && expected != actual)
        lines << QStringLiteral("same lines, not as many times");
    return lines.join('\n');
}

} // namespace FolderSnapshot
