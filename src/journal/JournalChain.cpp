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
// same bytes. The text is the engine's UTF-8; one that is not plain ASCII goes through QString
// as it always has, so that its bytes and its count are those every seal was made with.
void appendField(QByteArray& bytes, const std::optional<QByteArrayView>& value) {
    if (!value) {
        bytes += '-';
        return;
    }
    const QByteArrayView text = *value;
    bool ascii = true;
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        bytes += QByteArray::number(text.size());
        bytes += '=';
        bytes += text;
        return;
    }
    const QString decoded = QString::fromUtf8(text);
    qsizetype characters = decoded.size();
    for (QChar c : decoded)
        if (c.isLowSurrogate())
            --characters;
    bytes += QByteArray::number(characters);
    bytes += '=';
    bytes += decoded.toUtf8();
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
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
        appendField(bytes, cursor.utf8(column));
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

QByteArray JournalChain::fromText(QByteArrayView text) {
    text = text.trimmed();
    if (text.size() != 64)
        return {};
    QByteArray bytes(32, Qt::Uninitialized);
    for (qsizetype i = 0; i < 32; ++i) {
        const int high = hexDigit(text[2 * i]);
        const int low = hexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return {};
        bytes[i] = char(high << 4 | low);
    }
    return bytes;
}

QByteArray JournalChain::fromText(const QString& text) {
    return fromText(QByteArrayView(text.toLatin1()));
}

} // namespace journal
