/*
 * Stores and reads back the check findings that users have accepted, keyed by each finding's
 * fingerprint in CONTROLE_ACCEPTE. mark loads the whole table into a hash in one query and stamps
 * every finding whose fingerprint it holds. accept writes or replaces the row for a finding and
 * updates the finding in memory to match. withdraw deletes the row, so the next mark leaves that
 * finding unaccepted.
 */
#include "checks/AcceptedFindings.h"

#include "dataaccess/Connection.h"

#include <QHash>

namespace checks {

void AcceptedFindings::mark(QList<Finding>& findings) const {
    // An empty list returns before any query is run.
    if (findings.isEmpty())
        return;
    struct Acceptance {
        QString user;
        QDateTime on;
        QString reason;
    };
    QHash<QString, Acceptance> accepted;
    for (const da::Row& row :
         connection_
             .select(
                 QStringLiteral("select EMPREINTE, UTILISATEUR, DATE_ACCEPTE, MOTIF from CONTROLE_ACCEPTE"))
             .rows)
        accepted.insert(row.at(0).toString(),
                        {row.at(1).toString(), row.at(2).toDateTime(), row.at(3).toString()});
    for (Finding& finding : findings) {
        const auto found = accepted.constFind(finding.fingerprint());
        // A finding with no stored acceptance keeps its acceptance fields as they already were.
        if (found == accepted.constEnd())
            continue;
        finding.acceptedBy = found->user;
        finding.acceptedOn = found->on;
        finding.reason = found->reason;
    }
}

void AcceptedFindings::accept(Finding& finding, const QString& reason, const QString& user) const {
    const QDateTime now = QDateTime::currentDateTime();
    // The "matching (EMPREINTE)" clause turns a second acceptance of the same fingerprint into an
    // update of its row instead of a new row. The reason is cut to 200 characters and the user to
    // 40.
    connection_.execute(
        QStringLiteral(
            "update or insert into CONTROLE_ACCEPTE (CODE_REGLE, TABLE_FICHE, CLE_FICHE, EMPREINTE, "
            "MOTIF, UTILISATEUR, DATE_ACCEPTE) values (:CODE_REGLE, :TABLE_FICHE, :CLE_FICHE, "
            ":EMPREINTE, :MOTIF, :UTILISATEUR, :DATE_ACCEPTE) matching (EMPREINTE)"),
        {{QStringLiteral("CODE_REGLE"), finding.rule},
         {QStringLiteral("TABLE_FICHE"), finding.table},
         {QStringLiteral("CLE_FICHE"), finding.key.toString()},
         {QStringLiteral("EMPREINTE"), finding.fingerprint()},
         {QStringLiteral("MOTIF"), reason.left(200)},
         {QStringLiteral("UTILISATEUR"), user.left(40)},
         {QStringLiteral("DATE_ACCEPTE"), now}});
    finding.acceptedBy = user;
    finding.acceptedOn = now;
    // The in-memory reason is cut the same way as the stored one, so it equals what mark would
    // read back later.
    finding.reason = reason.left(200);
}

void AcceptedFindings::withdraw(const Finding& finding) const {
    connection_.execute(QStringLiteral("delete from CONTROLE_ACCEPTE where EMPREINTE = :EMPREINTE"),
                        {{QStringLiteral("EMPREINTE"), finding.fingerprint()}});
}

} // namespace checks
