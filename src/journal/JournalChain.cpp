#include "journal/JournalChain.h"

#include "dataaccess/Connection.h"

#include <QStringList>

namespace journal {

namespace {

// The columns of an entry a seal covers, after its key, in this order.
const char* const kSealedColumns[] = {
    "NOM_UTILISATEUR", "ADRESSE_POSTE", "NOM_POSTE",      "NOM_TABLE", "CLE_ENREGISTREMENT",
    "TABLE_FICHE",     "CLE_FICHE",     "ACTION_JOURNAL", "VALEURS",   "VALEURS_LONGUES"};

// A nullable text as "-" or its length in characters, "=" and itself: no two rows read as the
// same bytes.
void appendField(QByteArray& bytes, const QVariant& value) {
    if (value.isNull()) {
        bytes += '-';
        return;
    }
    const QString text = value.toString();
    qsizetype characters = text.size();
    for (QChar c : text)
        if (c.isLowSurrogate())
            --characters;
    bytes += QByteArray::number(characters);
    bytes += '=';
    bytes += text.toUtf8();
}

} // namespace

QString JournalChain::contentColumns() {
    // The columns are read as they are and put together here: the engine would spend most of a
    // verification joining them. The time is read as the engine writes it, to the ten-thousandth
    // of a second that the driver's QDateTime would lose.
    QStringList columns{QStringLiteral("J.ID_JOURNAL"),
                        QStringLiteral("CAST(J.DATE_JOURNAL AS VARCHAR(24))")};
    for (const char* column : kSealedColumns)
        columns << QStringLiteral("J.") + QLatin1String(column);
    return columns.join(QStringLiteral(", "));
}

QByteArray JournalChain::content(const da::Cursor& cursor) {
    QByteArray bytes;
    bytes.reserve(512);
    bytes += QByteArray::number(cursor.value(0).toLongLong());
    for (int column = 1; column < kContentColumnCount; ++column) {
        bytes += '|';
        appendField(bytes, cursor.value(column));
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
