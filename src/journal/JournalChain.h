#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>
#include <QVariant>

namespace da {
class Cursor;
}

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

    // Seals one entry after another, each on the previous one's seal.
    class Sealer {
    public:
        explicit Sealer(const QByteArray& previousSeal = {}) : previous_(previousSeal) {}
        // The seal of the next entry, which becomes the previous one.
        QByteArray next(const QByteArray& content);
        // What the next entry would be sealed on, without moving on.
        QByteArray expected(const QByteArray& content);
        void restartFrom(const QByteArray& seal) { previous_ = seal; }
        const QByteArray& previous() const { return previous_; }

    private:
        QCryptographicHash hash_{QCryptographicHash::Sha256};
        QByteArray previous_;
    };

    // A seal as stored (64 hexadecimal digits) and back; an empty array for a malformed text.
    static QString toText(const QByteArray& seal) { return QString::fromLatin1(seal.toHex()); }
    static QByteArray fromText(const QString& text);
};

} // namespace journal
