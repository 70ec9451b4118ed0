#include "reports/MonthlyCostTotals.h"

#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"
#include "dataaccess/Transaction.h"
#include "reports/CostFigures.h"

#include <QVector>
#include <set>
#include <utility>

namespace reports::monthlyTotals {

namespace {

// The month of an order's completion, as a date (its first day).
const QString kMonth =
    QStringLiteral("dateadd(1 - extract(day from r.DATE_ACHEVEMENT) day to r.DATE_ACHEVEMENT)");

// The months whose totals the marks say are out of date: those of the marked completion dates,
// of the orders holding lines of a marked part, and of those holding lines of a part of a
// marked family. Empty with `all` set when every month must be made again.
struct Marked {
    bool all = false;
    QVector<QDate> months; // in order, each once
};

Marked markedMonths(const da::Connection& connection) {
    Marked marked;
    // Totals never made while lines exist: a folder just upgraded.
    marked.all =
        connection
            .scalar(QStringLiteral(
                "select iif(exists(select 1 from COUT_MOIS_A_REFAIRE where DATE_ACHEVEMENT is null "
                "and ID_PIECES is null and ID_FAMILLIE_PIECES is null), 1, iif(exists(select 1 from "
                "COUT_MOIS_TRAVAUX), 0, iif(exists(select 1 from REPARATION r join REPARATION_PIECES "
                "p on p.ID_REPARATION = r.ID_REPARATION where r.DATE_ACHEVEMENT is not null), 1, 0))) "
                "from RDB$DATABASE"))
            .toInt() == 1;
    if (marked.all)
        return marked;
    // The marks first, then the lines of each marked part on its own by the parts' index: a join
    // of the marks to the lines lets the engine read every line of the folder.
    std::set<QDate> months;
    std::set<int> parts;
    std::set<int> families;
    for (const da::Row& row :
         connection
             .select(QStringLiteral("select distinct DATE_ACHEVEMENT, ID_PIECES, ID_FAMILLIE_PIECES from "
                                    "COUT_MOIS_A_REFAIRE"))
             .rows) {
        if (!row[0].isNull())
            months.insert(monthOf(row[0].toDate()));
        if (!row[1].isNull())
            parts.insert(row[1].toInt());
        if (!row[2].isNull())
            families.insert(row[2].toInt());
    }
    for (const int family : families)
        for (const da::Row& row : connection
                                      .select(QStringLiteral("select ID_PIECES from BIB_PIECES where "
                                                             "ID_FAMILLIE_PIECES = :FAMILY"),
                                              {{QStringLiteral("FAMILY"), family}})
                                      .rows)
            parts.insert(row[0].toInt());
    for (const int part : parts)
        for (const da::Row& row :
             connection
                 .select(
                     QStringLiteral("select distinct %1 from REPARATION_PIECES p left join REPARATION r on "
                                    "r.ID_REPARATION = p.ID_REPARATION where p.ID_PIECES = :PART and "
                                    "r.DATE_ACHEVEMENT is not null")
                         .arg(kMonth),
                     {{QStringLiteral("PART"), part}})
                 .rows)
            months.insert(row[0].toDate());
    marked.months = QVector<QDate>(months.begin(), months.end());
    return marked;
}

// Runs of consecutive months, each as its first and last month: one statement per run.
QVector<std::pair<QDate, QDate>> runs(const QVector<QDate>& months) {
    QVector<std::pair<QDate, QDate>> result;
    for (const QDate& month : months) {
        if (!result.isEmpty() && result.last().second.addMonths(1) == month)
            result.last().second = month;
        else
            result.append({month, month});
    }
    return result;
}

// Makes again the totals of the orders whose lines meet `condition`, the old totals that
// `totalsCondition` selects deleted first.
void recompute(const da::Connection& connection, const QString& totalsCondition, const QString& condition,
               const QVariantHash& params) {
    const QString ht = centsOf(QStringLiteral("p.MONTANT_HT_PIECES"));
    const QString ttc = centsOf(QStringLiteral("p.MONTANT_TTC_PIECES"));
    for (const QString& table : {QStringLiteral("COUT_MOIS_VEHICULE"), QStringLiteral("COUT_MOIS_FAMILLE"),
                                 QStringLiteral("COUT_MOIS_TRAVAUX")})
        connection.execute(QStringLiteral("delete from %1 where %2").arg(table, totalsCondition), params);
    connection.execute(
        QStringLiteral("insert into COUT_MOIS_VEHICULE (MOIS, ID_SUBDIVISION, ID_VEHICULE, MONTANT_HT, "
                       "MONTANT_TTC, NB_BONS) select %1, r.ID_SUBDIVISION, r.ID_VEHICULE, sum(%2), sum(%3), "
                       "count(distinct r.ID_REPARATION) %4 group by 1, 2, 3")
            .arg(kMonth, ht, ttc, costLinesWhere(condition)),
        params);
    connection.execute(
        QStringLiteral("insert into COUT_MOIS_FAMILLE (MOIS, ID_SUBDIVISION, ID_FAMILLIE_PIECES, MONTANT_HT, "
                       "MONTANT_TTC, NB_BONS) select %1, r.ID_SUBDIVISION, f.ID_FAMILLIE_PIECES, sum(%2), "
                       "sum(%3), count(distinct r.ID_REPARATION) %4 group by 1, 2, 3")
            .arg(kMonth, ht, ttc, costLinesWhere(condition, true)),
        params);
    connection.execute(
        QStringLiteral(
            "insert into COUT_MOIS_TRAVAUX (MOIS, ID_SUBDIVISION, TRAVAUX, MONTANT_HT, MONTANT_TTC) "
            "select %1, r.ID_SUBDIVISION, %2, sum(%3), sum(%4) %5 group by 1, 2, 3")
            .arg(kMonth, workKind(QStringLiteral("p")), ht, ttc, costLinesWhere(condition)),
        params);
}

} // namespace

bool refresh(const da::Connection& connection) {
    try {
        da::Transaction transaction(connection, da::Transaction::Conflicts::NoWait);
        const Marked marked = markedMonths(connection);
        if (marked.all) {
            recompute(connection, QStringLiteral("1 = 1"), QStringLiteral("r.DATE_ACHEVEMENT is not null"),
                      {});
        } else {
            for (const auto& [first, last] : runs(marked.months))
                recompute(connection, QStringLiteral("MOIS between :FROM_MONTH and :TO_MONTH"),
                          QStringLiteral("r.DATE_ACHEVEMENT between :FROM_MONTH and :TO_DAY"),
                          {{QStringLiteral("FROM_MONTH"), first},
                           {QStringLiteral("TO_MONTH"), last},
                           {QStringLiteral("TO_DAY"), last.addMonths(1).addDays(-1)}});
        }
        // Only the marks this transaction sees: those committed since it began stay.
        connection.execute(QStringLiteral("delete from COUT_MOIS_A_REFAIRE"));
        transaction.commit();
        return true;
    } catch (const da::DbError& error) {
        if (error.kind() == da::DbError::Kind::Cancelled)
            throw;
        return false;
    }
}

} // namespace reports::monthlyTotals
