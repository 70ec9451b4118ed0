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
    // Where the triggers write the entries, without any index so that a save writes no index
    // page for them: the sealer moves them into entryTable() before sealing them.
    static QString inboxTable() { return QStringLiteral("JOURNAL_ATTENTE"); }
    static QString sealTable() { return QStringLiteral("JOURNAL_SCEAU"); }
    static QString sequence() { return QStringLiteral("GEN_JOURNAL_MODIFICATION"); }

    // The select list that gives, for rows of the journal named J, the columns a seal covers:
    // ID_JOURNAL first, then the others (kContentColumnCount in all).
    static QString contentColumns();
    static constexpr int kContentColumnCount = 12;
    // Every column of an entry, by name: those of the journal and of the inbox alike.
    static QString columnNames();
    // The bytes a seal covers, from a row read through contentColumns().
    static QByteArray content(const da::Cursor& cursor);

    // The rows of a statement read from the engine lot by lot straight into columns: their
    // texts come as the engine's UTF-8, with no QVariant or QString per value.
    class Lots {
    public:
        Lots(const da::Connection& connection, const QString& sql, const QVariantHash& params = {});
        // Moves to the next row; false once there is none.
        bool next();
        // The lot holding the current row, and the row's place in it.
        const da::ColumnStore& lot() const { return lot_; }
        int row() const { return row_; }

    private:
        static constexpr int kRowsPerLot = 2048;
        da::Cursor cursor_;
        da::ColumnStore lot_;
        int row_ = -1;
        bool more_ = true;
    };

    // The entries a statement selects through contentColumns().
    class Entries {
    public:
        Entries(const da::Connection& connection, const QString& sql, const QVariantHash& params = {})
            : rows_(connection, sql, params) {}
        bool next() { return rows_.next(); }
        qint64 key() const { return rows_.lot().value(rows_.row(), 0).toLongLong(); }
        // The bytes its seal covers.
        QByteArray content() const { return JournalChain::content(rows_.lot(), rows_.row()); }

    private:
        Lots rows_;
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
        struct FreeContext {
            void operator()(EVP_MD_CTX* context) const;
        };
        QByteArray previous_;
        std::unique_ptr<EVP_MD_CTX, FreeContext> context_;
    };

    // A seal as stored (64 hexadecimal digits) and back; an empty array for a malformed text.
    static QString toText(const QByteArray& seal) { return QString::fromLatin1(seal.toHex()); }
    static QByteArray fromText(const QString& text);
    static QByteArray fromText(QByteArrayView text);

private:
    static constexpr int kSealBytes = 32; // SHA-256
    static QByteArray content(const da::ColumnStore& rows, int row);
};

} // namespace journal
