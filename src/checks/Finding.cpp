/*
 * Gives a finding a stable identity for remembering acceptances.
 */
#include "checks/Finding.h"

#include <QCryptographicHash>

namespace checks {

QString Finding::fingerprint() const {
    // Only rule, table, key and facts go in, so a change of locale or wording leaves the
    // fingerprint unchanged. Changed facts give a new fingerprint.
    const QString source = QStringLiteral("%1|%2|%3|%4").arg(rule).arg(table, key.toString(), facts);
    // A hex SHA-1 has 40 characters; the first 32 are kept.
    return QString::fromLatin1(
        QCryptographicHash::hash(source.toUtf8(), QCryptographicHash::Sha1).toHex().left(32));
}

} // namespace checks
