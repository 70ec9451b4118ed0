#include "journal/JournalSealer.h"

#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"
#include "dataaccess/Transaction.h"
#include "journal/JournalChain.h"

#include <QVector>

namespace journal {

namespace {

// Seals go to JOURNAL_SCELLER in lots of fixed-width records (see the procedure). The engine
// takes a text parameter in the connection's character set, UTF-8, so at most 8191 characters
// of it: 80 records of 102.
constexpr int kSealsPerCall = 80;

QByteArray sealRecord(qint64 entry, const std::optional<qint64>& previous, const QByteArray& seal) {
    QByteArray record = QByteArray::number(entry).rightJustified(19, ' ');
    record += previous ? QByteArray::number(*previous).rightJustified(19, ' ') : QByteArray(19, ' ');
    record += seal.toHex();
    return record;
}

struct Entry {
    qint64 key = 0;
    QByteArray content;
};

} // namespace

std::optional<qint64> JournalSealer::sealableUpTo(da::Connection& connection) {
    std::optional<qint64> upTo;
    // Every entry up to the last mark is there for good once the transactions running then
    // have ended: each one whose key it is has ended by then, or was among them. Until then the
    // mark stays, so that transactions begun since do not hold it back.
    if (mark_) {
        const qint64 stillRunning =
            connection
                .scalar(QStringLiteral("select count(*) from MON$TRANSACTIONS where MON$READ_ONLY = 0 "
                                       "and MON$TRANSACTION_ID <= :NEWEST"),
                        {{QStringLiteral("NEWEST"), mark_->newestRunning}})
                .toLongLong();
        if (stillRunning > 0)
            return std::nullopt;
        upTo = mark_->lastKey;
    }
    // The key first, then the transactions: one that took a key up to it and is still running
    // is then among them. Every transaction listed there is running, whether a statement is under
    // way in it or not (MON$STATE tells only that); one that only reads never writes an entry.
    const qint64 lastKey =
        connection
            .scalar(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(JournalChain::sequence()))
            .toLongLong();
    const QVariant newest = connection.scalar(
        QStringLiteral("select max(MON$TRANSACTION_ID) from MON$TRANSACTIONS "
                       "where MON$READ_ONLY = 0 and MON$TRANSACTION_ID <> CURRENT_TRANSACTION"));
    if (newest.isNull()) {
        mark_.reset();
        return lastKey;
    }
    mark_ = Mark{lastKey, newest.toLongLong()};
    return upTo;
}

std::optional<qint64> JournalSealer::moveInbox(da::Connection& connection, qint64 upTo,
                                               const std::atomic<bool>* stop) {
    const QString firstWaiting = QStringLiteral("select min(ID_JOURNAL) from %1 where ID_JOURNAL <= :UPTO")
                                     .arg(JournalChain::inboxTable());
    const QString columns = JournalChain::columnNames();
    try {
        while (!(stop && stop->load())) {
            // A batch is a span of keys: the inbox has no index to sort it by, and its keys
            // follow each other but for those of transactions rolled back.
            da::Transaction transaction(connection, da::Transaction::Conflicts::NoWait);
            const QVariant first = connection.scalar(firstWaiting, {{QStringLiteral("UPTO"), upTo}});
            if (first.isNull())
                break;
            const qint64 last = qMin(upTo, first.toLongLong() + kEntriesPerTransaction - 1);
            const QVariantHash span{{QStringLiteral("LAST"), last}};
            // Another workstation moving the same entries: the engine refuses at once our insert
            // (their keys, not committed yet, or committed since this transaction began) or our
            // deletion (rows they deleted).
            connection.execute(
                QStringLiteral("insert into %1 (%2) select %2 from %3 where ID_JOURNAL <= :LAST")
                    .arg(JournalChain::entryTable(), columns, JournalChain::inboxTable()),
                span);
            connection.execute(
                QStringLiteral("delete from %1 where ID_JOURNAL <= :LAST").arg(JournalChain::inboxTable()),
                span);
            transaction.commit();
            if (last == upTo)
                break;
        }
    } catch (const da::DbError&) {
        // Refused, or stopped half-way: what was committed stays moved, the rest waits for the
        // next pass. A folder out of reach throws again just below.
    }
    const QVariant left = connection.scalar(firstWaiting, {{QStringLiteral("UPTO"), upTo}});
    return left.isNull() ? std::nullopt : std::optional<qint64>(left.toLongLong());
}

int JournalSealer::seal(da::Connection& connection, const std::atomic<bool>* stop) {
    std::optional<qint64> upTo = sealableUpTo(connection);
    if (!upTo)
        return 0;
    // The chain follows the keys: it stops before the first entry still waiting in the inbox.
    if (const std::optional<qint64> waiting = moveInbox(connection, *upTo, stop))
        upTo = *waiting - 1;
    int sealed = 0;
    // A transaction refused after others committed ends the pass with what they sealed.
    try {
        for (;;) {
            if (stop && stop->load())
                return sealed;
            da::Transaction transaction(connection);
            const da::ResultSet last = connection.select(
                QStringLiteral("select first 1 ID_JOURNAL, SCEAU from %1 order by ID_JOURNAL desc")
                    .arg(JournalChain::sealTable()));
            std::optional<qint64> previous;
            QByteArray previousSeal;
            if (!last.rows.isEmpty()) {
                previous = last.rows[0][0].toLongLong();
                previousSeal = JournalChain::fromText(last.rows[0][1].toString());
            }
            if (previous && *previous >= *upTo)
                return sealed;
            QVector<Entry> entries;
            {
                JournalChain::Entries reader(
                    connection,
                    QStringLiteral("select first %1 %2 from %3 J where J.ID_JOURNAL > :AFTER "
                                   "and J.ID_JOURNAL <= :UPTO order by J.ID_JOURNAL")
                        .arg(kEntriesPerTransaction)
                        .arg(JournalChain::contentColumns(), JournalChain::entryTable()),
                    {{QStringLiteral("AFTER"), previous.value_or(-1)}, {QStringLiteral("UPTO"), *upTo}});
                while (reader.next())
                    entries.append({reader.key(), reader.content()});
            }
            if (entries.isEmpty())
                return sealed;
            JournalChain::Sealer chain(previousSeal);
            QByteArray lot;
            const auto flush = [&] {
                if (lot.isEmpty())
                    return;
                connection.execute(QStringLiteral("EXECUTE PROCEDURE JOURNAL_SCELLER(:LOT)"),
                                   {{QStringLiteral("LOT"), QString::fromLatin1(lot)}});
                lot.clear();
            };
            int inLot = 0;
            for (const Entry& entry : std::as_const(entries)) {
                lot += sealRecord(entry.key, previous, chain.next(entry.content));
                previous = entry.key;
                if (++inLot == kSealsPerCall) {
                    flush();
                    inLot = 0;
                }
            }
            flush();
            transaction.commit();
            sealed += int(entries.size());
            if (entries.size() < kEntriesPerTransaction)
                return sealed;
        }
    } catch (const da::DbError&) {
        if (sealed == 0)
            throw;
        return sealed;
    }
}

} // namespace journal
