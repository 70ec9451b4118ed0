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

    // Entries sealed per transaction.
    static constexpr int kEntriesPerTransaction = 5000;

private:
    struct Mark {
        qint64 lastKey = 0;
        qint64 newestRunning = 0; // the newest transaction running when lastKey was read
    };
    std::optional<Mark> mark_;
};

} // namespace journal
