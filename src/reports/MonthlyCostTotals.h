#pragma once

#include <QDate>
#include <QString>

namespace da {
class Connection;
}

namespace reports {

// The folder's monthly cost totals (COUT_MOIS_VEHICULE, COUT_MOIS_FAMILLE, COUT_MOIS_TRAVAUX):
// the part lines of each month's completed orders added up once, so that a period of ten years
// reads a few thousand totals instead of every line. Saves only mark what they change
// (COUT_MOIS_A_REFAIRE, filled by triggers); the totals are brought up to date by refresh(),
// just before they are read.
namespace monthlyTotals {

// Recomputes the months the marks name (every month when the totals were never made: a folder
// just made or upgraded) and deletes the marks it read, all in one transaction that sees the
// folder as it was when it began and waits for nobody: marks committed meanwhile stay for the
// next refresh. Returns false when that failed (another workstation refreshing at the same
// moment, a read-only folder, a link lost): the transaction is rolled back and the totals must
// not be read. A stop request (da::DbError of kind Cancelled) is thrown on.
bool refresh(const da::Connection& connection);

// The first day of a month; the month of a date.
inline QDate monthOf(const QDate& date) {
    return QDate(date.year(), date.month(), 1);
}

} // namespace monthlyTotals
} // namespace reports
