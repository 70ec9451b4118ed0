#include "journal/JournalChain.h"

#include <QStringList>

namespace journal {

namespace {

// A nullable text as "-" or its length, "=" and itself: no two rows read as the same text.
QString field(const QString& column) {
    return QStringLiteral("COALESCE(CHAR_LENGTH(J.%1) || '=' || J.%1, '-')").arg(column);
}

} // namespace

QString JournalChain::contentColumns() {
    const QStringList parts{QStringLiteral("J.ID_JOURNAL"),
                            QStringLiteral("CAST(J.DATE_JOURNAL AS VARCHAR(24))"),
                            field(QStringLiteral("NOM_UTILISATEUR")),
                            field(QStringLiteral("ADRESSE_POSTE")),
                            field(QStringLiteral("NOM_POSTE")),
                            field(QStringLiteral("NOM_TABLE")),
                            field(QStringLiteral("CLE_ENREGISTREMENT")),
                            field(QStringLiteral("TABLE_FICHE")),
                            field(QStringLiteral("CLE_FICHE")),
                            field(QStringLiteral("ACTION_JOURNAL")),
                            field(QStringLiteral("VALEURS"))};
    return QStringLiteral("J.ID_JOURNAL, %1 AS CONTENU, J.VALEURS_LONGUES")
        .arg(parts.join(QStringLiteral(" || '|' || ")));
}

QByteArray JournalChain::content(const QString& text, const QVariant& longValues) {
    QByteArray bytes = text.toUtf8();
    bytes += '|';
    if (longValues.isNull()) {
        bytes += '-';
    } else {
        const QString values = longValues.toString();
        bytes += QByteArray::number(values.toUcs4().size()) + '=' + values.toUtf8();
    }
    return bytes;
}

QByteArray JournalChain::Sealer::expected(const QByteArray& content) {
    hash_.reset();
    hash_.addData(previous_);
    hash_.addData(content);
    return hash_.result();
}

QByteArray JournalChain::Sealer::next(const QByteArray& content) {
    previous_ = expected(content);
    return previous_;
}

QByteArray JournalChain::fromText(const QString& text) {
    const QByteArray hex = text.trimmed().toLatin1();
    if (hex.size() != 64)
        return {};
    const QByteArray bytes = QByteArray::fromHex(hex);
    return bytes.size() == 32 ? bytes : QByteArray();
}

} // namespace journal
