#pragma once

#include "checks/Finding.h"

#include <QList>

namespace da {
class Connection;
}

namespace checks {

// The findings a person has looked at and accepted (CONTROLE_ACCEPTE), each with the reason,
// the user and the day. An acceptance holds for the finding as it was: once its figures change
// it is a new finding, shown again.
class AcceptedFindings {
public:
    explicit AcceptedFindings(const da::Connection& connection) : connection_(connection) {}

    // Fills in who accepted each finding that was accepted, reading the table once.
    void mark(QList<Finding>& findings) const;
    // Records the finding as accepted; accepting it again replaces the reason and the user.
    void accept(Finding& finding, const QString& reason, const QString& user) const;
    // Shows it again on the next run.
    void withdraw(const Finding& finding) const;

private:
    const da::Connection& connection_;
};

} // namespace checks
