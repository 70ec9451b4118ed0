#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace da {
class Connection;
}

namespace journal {

// What "Vérifier le journal" found.
struct Verification {
    enum class Problem {
        Changed,    // the entry no longer matches its seal: changed after sealing (or its seal)
        Removed,    // the entry was deleted after sealing
        OutOfOrder, // the entry is not sealed while later entries are: slipped in afterwards
    };
    struct Finding {
        qint64 entry = 0;
        Problem problem = Problem::Changed;
    };

    bool cancelled = false;
    qint64 sealed = 0;            // sealed entries checked
    qint64 unsealed = 0;          // entries not sealed yet, after the last seal or in the inbox
    std::optional<Finding> first; // the first entry that no longer matches, in key order
    qint64 findings = 0;          // how many entries no longer match

    bool intact() const { return !cancelled && findings == 0; }
    // What the user reads.
    QString message() const;
};

// Recomputes the seal chain of the whole journal, reading entries and seals in the order of
// their keys in one transaction. Runs on the thread that calls it, on a connection of the
// caller's (another thread's connection is fine: the window runs it off its own thread).
class JournalVerifier {
public:
    // Told how far the reading is, from 0 to 1, about every thousand entries; returning false
    // stops the verification (the result is then cancelled).
    using Progress = std::function<bool(double done)>;

    static Verification verify(da::Connection& connection, const Progress& progress = {});
};

} // namespace journal
