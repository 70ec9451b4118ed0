/*
 * Rewrites named placeholders (":name") in SQL text as positional "?" marks and keeps their names
 * in order of appearance, then finds each name's value in a hash of parameters. Text inside quotes
 * and comments is copied as it is, so a colon there is no placeholder. placeholderValues() takes
 * the names that positionalSql() gave, and a name with no value gives an invalid QVariant, which
 * isNullValue() counts as null.
 */
#include "dataaccess/Placeholders.h"

#include <QDateTime>

namespace da {

namespace {

bool isNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == '_';
}

} // namespace

PositionalSql positionalSql(const QString& sql) {
    PositionalSql result;
    result.sql.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    const auto copyThrough = [&](qsizetype end) {
        result.sql += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql[i];
        // The scan copies through the next quote of the same kind, or to the end when none closes
        // it.
        if (c == '\'' || c == '"') {
            // A doubled quote inside is two quoted pieces side by side: the same text.
            const qsizetype close = sql.indexOf(c, i + 1);
            copyThrough(close < 0 ? n : close + 1);
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const qsizetype end = sql.indexOf('\n', i);
            copyThrough(end < 0 ? n : end + 1);
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            copyThrough(end < 0 ? n : end + 2);
        } else if (c == ':' && (i == 0 || sql[i - 1] != ':') && i + 1 < n && isNameCharacter(sql[i + 1])) {
            qsizetype end = i + 2;
            while (end < n && isNameCharacter(sql[end]))
                ++end;
            result.names << sql.mid(i + 1, end - i - 1);
            result.sql += '?';
            i = end;
        } else {
            result.sql += c;
            ++i;
        }
    }
    return result;
}

QVector<QVariant> placeholderValues(const QStringList& names, const QVariantHash& params) {
    QHash<QString, QVariant> byName;
    QHash<QString, QVariant> byUpperName;
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        // Keys may be given with or without their leading colon.
        const QString name = it.key().startsWith(':') ? it.key().mid(1) : it.key();
        byName.insert(name, it.value());
        byUpperName.insert(name.toUpper(), it.value());
    }
    QVector<QVariant> values;
    values.reserve(names.size());
    for (const QString& name : names) {
        const auto exact = byName.constFind(name);
        // An exact name wins; otherwise the name matches regardless of case.
        values << (exact != byName.cend() ? *exact : byUpperName.value(name.toUpper()));
    }
    return values;
}

bool isNullValue(const QVariant& value) {
    // isNull() counts the invalid QVariant; the cases below check the contained value itself, so
    // an empty but null QString, QByteArray or QDate, or an invalid QTime or QDateTime, also binds
    // as NULL.
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate*>(value.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(value.constData())->isValid();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(value.constData())->isValid();
    default:
        return false;
    }
}

} // namespace da
