/*
 * Reads and writes per-user option rows after turning the textual user key into an integer. A key
 * that does not parse makes read return empty text and write do nothing, with no query sent.
 */
#include "core/UserOptionStore.h"

#include <optional>

namespace {
std::optional<int> userKeyOf(const QString& text) {
    bool ok = false;
    // Surrounding spaces are dropped, so " 12 " gives 12, while "12a" or empty text fails.
    const int key = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(key) : std::nullopt;
}
} // namespace

QString UserOptionStore::read(const QString& userKey, const QString& option) const {
    const auto key = userKeyOf(userKey);
    if (!key)
        return {};
    const QVariant value = connection_.scalar(
        QStringLiteral(
            "select PARAM from OPTION_LOCALS_UTILISATEUR where CLE_USER = :CLE_USER and OPTI = :OPTI"),
        {{QStringLiteral("CLE_USER"), *key}, {QStringLiteral("OPTI"), option}});
    return value.isNull() ? QString() : value.toString();
}

void UserOptionStore::write(const QString& userKey, const QString& option, const QString& value) const {
    const auto key = userKeyOf(userKey);
    if (!key)
        return;
    // update or insert matching (CLE_USER, OPTI) means a second write for the same user and option
    // updates that row's PARAM rather than adding another.
    connection_.execute(
        QStringLiteral("update or insert into OPTION_LOCALS_UTILISATEUR (CLE_USER, OPTI, PARAM) "
                       "values (:CLE_USER, :OPTI, :PARAM) matching (CLE_USER, OPTI)"),
        {{QStringLiteral("CLE_USER"), *key},
         {QStringLiteral("OPTI"), option},
         {QStringLiteral("PARAM"), value}});
}
