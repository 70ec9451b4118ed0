#pragma once

#include "dataaccess/Connection.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <openssl/types.h>

namespace journal {

// The seal chain of the journal. Entries are sealed in the order of their keys: the seal of an
// entry is the SHA-256 of the previous entry's seal (nothing before the first one) followed by
// the entry's content, every column of its row. An entry changed, removed or slipped in among
// sealed ones then no longer matches the chain.
class JournalChain {
public:
    static QString entryTable() { return QStringLiteral("JOURNAL_MODIFICATION"); }
    static QString sealTable() { return QStringLiteral("JOURNAL_SCEAU"); }
    static QString sequence() { return QStringLiteral("GEN_JOURNAL_MODIFICATION"); }

    // The select list that gives, for rows of the journal named J, the columns a seal covers:
    // ID_JOURNAL first, then the others (kContentColumnCount in all).
    static QString contentColumns();
    static constexpr int kContentColumnCount = 12;
    // The bytes a seal covers, from a row read through contentColumns().
    static QByteArray content(const da::Cursor& cursor);

    // The entries a statement selects through contentColumns(), read from the engine lot by lot
    // straight into columns: their texts come as the engine's UTF-8, with no QVariant or QString
    // in between.
    class Entries {
    public:
        Entries(const da::Connection& connection, const QString& sql, const QVariantHash& params = {});
        // Moves to the next entry; false once there is none.
        bool next();
        qint64 key() const;
        // The bytes its seal covers.
        QByteArray content() const;

    private:
        static constexpr int kLot = 2048;
        da::Cursor cursor_;
        da::ColumnStore lot_;
        int row_ = -1;
        bool more_ = true;
    };

    // Seals one entry after another, each on the previous one's seal.
    class Sealer {
    public:
        explicit Sealer(const QByteArray& previousSeal = {});
        // The seal of the next entry, which becomes the previous one.
        QByteArray next(const QByteArray& content);
        // What the next entry would be sealed on, without moving on.
        QByteArray expected(const QByteArray& content);
        void restartFrom(const QByteArray& seal) { previous_ = seal; }
        const QByteArray& previous() const { return previous_; }

    private:
        static constexpr int kSealBytes = 32;
        struct FreeContext {
            void operator()(EVP_MD_CTX* context) const;
        };
        QByteArray previous_;
        std::unique_ptr<EVP_MD_CTX, FreeContext> context_;
    };

    // A seal as stored (64 hexadecimal digits) and back; an empty array for a malformed text.
    static QString toText(const QByteArray& seal) { return QString::fromLatin1(seal.toHex()); }
    static QByteArray fromText(const QString& text);

private:
    static QByteArray content(const da::ColumnStore& rows, int row);
};

} // namespace journal
