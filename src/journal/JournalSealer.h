#pragma once

#include <QtGlobal>
#include <atomic>
#include <optional>

namespace da {
class Connection;
}

namespace journal {

// Seals the journal's entries that are there for good. An entry's key is taken when it is
// written, but the entry only shows once its transaction commits, so a transaction still
// running may yet show an entry with a smaller key than one already committed; the chain, in
// the order of the keys, must not pass such a key. So a pass notes the journal's last key
// taken and the transactions running at that moment, and seals up to that key once they have
// all ended: at once when none was running, else at a later pass.
//
// The triggers write the entries into an inbox without index (JournalChain::inboxTable()): a
// pass first moves those it may seal into the journal (JournalChain::entryTable()), a few
// thousand per transaction, each moved by one insert and one deletion in the same transaction,
// so that an entry is always in one of the two tables and never in both. Two workstations
// moving at once meet on the same keys: the engine refuses the second at once, which leaves the
// move to the first and seals only up to the entries still in the inbox.
//
// Sealing writes JOURNAL_SCEAU in transactions of a few thousand entries. Two workstations
// sealing at once meet on the first seal both write: the engine makes the second wait for the
// first's commit, then refuses its seal; that pass stops and the next one goes on from there.
class JournalSealer {
public:
    // One pass on that connection (which must not have a transaction of its own running);
    // returns how many entries it sealed. A database error throws da::DbError when nothing was
    // sealed yet, else ends the pass, what was committed staying sealed. `stop`, when given,
    // ends the pass between two transactions.
    int seal(da::Connection& connection, const std::atomic<bool>* stop = nullptr);

    // The journal's last key taken that every entry up to which is there for good, nullopt
    // while some transaction that may have written one of them is still running.
    std::optional<qint64> sealableUpTo(da::Connection& connection);

    // Whether the last pass left entries for a later one, other transactions being under way.
    bool waiting() const { return mark_.has_value(); }

    // Moves the inbox's entries up to `upTo` into the journal, until done or `stop`; returns the
    // first key up to `upTo` still in the inbox (moved by nobody yet), nullopt when none.
    std::optional<qint64> moveInbox(da::Connection& connection, qint64 upTo,
                                    const std::atomic<bool>* stop = nullptr);

    // Entries sealed, and entries moved, per transaction.
    static constexpr int kEntriesPerTransaction = 5000;

private:
    struct Mark {
        qint64 lastKey = 0;
        qint64 newestRunning = 0; // the newest transaction running when lastKey was read
    };
    std::optional<Mark> mark_;
};

} // namespace journal
