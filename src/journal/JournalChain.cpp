#include "journal/JournalChain.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <new>
#include <openssl/evp.h>
#include <stdexcept>

namespace journal {

namespace {

// The columns of an entry a seal covers, after its key, in this order.
const char* const kSealedColumns[] = {
    "NOM_UTILISATEUR", "ADRESSE_POSTE", "NOM_POSTE",      "NOM_TABLE", "CLE_ENREGISTREMENT",
    "TABLE_FICHE",     "CLE_FICHE",     "ACTION_JOURNAL", "VALEURS",   "VALEURS_LONGUES"};

// A number's decimal digits, without a QByteArray of their own: a verification writes millions.
void appendNumber(QByteArray& bytes, qint64 number) {
    char digits[24];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    bytes.append(digits, end.ptr - digits);
}

void appendText(QByteArray& bytes, QByteArrayView utf8) {
    // The characters as the engine counts them: one for each byte that does not continue one.
    const qsizetype characters =
        std::count_if(utf8.cbegin(), utf8.cend(), [](char c) { return (uchar(c) & 0xC0) != 0x80; });
    appendNumber(bytes, characters);
    bytes += '=';
    bytes += utf8;
}

// A nullable text as "-" or its length in characters, "=" and its UTF-8: no two rows read as
// the same bytes.
void appendField(QByteArray& bytes, const da::Column& column, int row) {
    if (column.isNull(row)) {
        bytes += '-';
        return;
    }
    if (column.kind() == da::Column::Kind::Text) {
        const QByteArrayView utf8 = column.utf8(row);
        if (std::all_of(utf8.cbegin(), utf8.cend(), [](char c) { return uchar(c) < 0x80; })) {
            appendText(bytes, utf8);
            return;
        }
        // Other characters go through QString as they always did, so that every text reads
        // as the same bytes as when it was sealed, whatever the engine hands over.
        appendText(bytes, QString::fromUtf8(utf8).toUtf8());
        return;
    }
    appendText(bytes, column.at(row).toString().toUtf8());
}

// The SHA-256 of the library, looked up once.
const EVP_MD* sha256() {
    static const EVP_MD* const digest = EVP_sha256();
    return digest;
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

QString JournalChain::columnNames() {
    QStringList columns{QStringLiteral("ID_JOURNAL"), QStringLiteral("DATE_JOURNAL")};
    for (const char* column : kSealedColumns)
        columns << QLatin1String(column);
    return columns.join(QStringLiteral(", "));
}

QByteArray JournalChain::content(const da::ColumnStore& rows, int row) {
    QByteArray bytes;
    bytes.reserve(512);
    appendNumber(bytes, rows.value(row, 0).toLongLong());
    for (int column = 1; column < kContentColumnCount; ++column) {
        bytes += '|';
        appendField(bytes, rows.column(column), row);
    }
    return bytes;
}

QByteArray JournalChain::content(const da::Cursor& cursor) {
    da::ColumnStore row = cursor.newStore();
    cursor.appendRowTo(row);
    return content(row, 0);
}

JournalChain::Lots::Lots(const da::Connection& connection, const QString& sql, const QVariantHash& params)
    : cursor_(connection, sql, params) {}

bool JournalChain::Lots::next() {
    if (++row_ < lot_.rowCount())
        return true;
    if (!more_)
        return false;
    row_ = 0;
    // A fresh store each lot: its columns take the engine's values in their own kinds.
    lot_ = cursor_.newStore();
    while (more_ && lot_.rowCount() < kRowsPerLot) {
        more_ = cursor_.next();
        if (more_)
            cursor_.appendRowTo(lot_);
    }
    return lot_.rowCount() > 0;
}

void JournalChain::Sealer::FreeContext::operator()(EVP_MD_CTX* context) const {
    EVP_MD_CTX_free(context);
}

JournalChain::Sealer::Sealer(const QByteArray& previousSeal)
    : previous_(previousSeal), context_(EVP_MD_CTX_new()) {
    if (!context_)
        throw std::bad_alloc();
}

QByteArray JournalChain::Sealer::expected(const QByteArray& content) {
    // OpenSSL's SHA-256 takes a quarter of the time of Qt's, which was most of a verification.
    EVP_MD_CTX* context = context_.get();
    QByteArray seal(kSealBytes, Qt::Uninitialized);
    unsigned length = 0;
    if (!EVP_DigestInit_ex(context, sha256(), nullptr) ||
        !EVP_DigestUpdate(context, previous_.constData(), std::size_t(previous_.size())) ||
        !EVP_DigestUpdate(context, content.constData(), std::size_t(content.size())) ||
        !EVP_DigestFinal_ex(context, reinterpret_cast<unsigned char*>(seal.data()), &length) ||
        length != unsigned(kSealBytes))
        throw std::runtime_error("SHA-256 unavailable");
    return seal;
}

QByteArray JournalChain::Sealer::next(const QByteArray& content) {
    previous_ = expected(content);
    return previous_;
}

QByteArray JournalChain::fromText(const QString& text) {
    return fromText(QByteArrayView(text.trimmed().toLatin1()));
}

QByteArray JournalChain::fromText(QByteArrayView text) {
    const auto nibble = [](char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    const QByteArrayView hex = text.trimmed();
    if (hex.size() != 2 * kSealBytes)
        return {};
    QByteArray seal(kSealBytes, Qt::Uninitialized);
    for (int i = 0; i < kSealBytes; ++i) {
        const int high = nibble(hex[2 * i]);
        const int low = nibble(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return {};
        seal[i] = char(high << 4 | low);
    }
    return seal;
}

} // namespace journal
