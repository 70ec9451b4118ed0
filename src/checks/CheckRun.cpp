/*
 * Runs the data-quality rules over the repair orders (REPARATION), their lines, the meter readings
 * and some reference records, and turns each anomaly into a Finding. run picks the rules the scope
 * wants and calls runRule for each one, reporting progress through a callback that can stop the
 * run. runRule dispatches each rule code to its own method. Most rules query through orderRows,
 * which appends the scope's date and subdivision filter to the rule's own condition. The judge
 * functions or inline code then word the problem, the figures and a facts string for each finding.
 */
#include "checks/CheckRun.h"

#include "checks/OrderJudge.h"
#include "checks/Rules.h"
#include "dataaccess/Connection.h"
#include "planning/ReadingCheck.h"

#include <QObject>
#include <algorithm>

namespace checks {

namespace {

// The columns every order finding shows.
const QString orderColumns = QStringLiteral("r.ID_REPARATION, r.NUM_REPARATION, r.DATE_BON_COMMANDE, "
                                            "r.IMATRTICULE_VEHICULE, r.ID_SUBDIVISION");

// The scope's conditions on the orders aliased r, their values bound.
struct OrderFilter {
    // A fragment that starts with " and", ready to append after a where clause; it is empty when
    // the scope sets nothing.
    QString sql;
    // The values for the :SCOPE_ names used in the fragment.
    QVariantHash params;
};

// Each bound the scope sets adds one condition and one parameter. An empty scope gives an empty
// fragment, which leaves the query unfiltered. A scope with only "from" set gives " and
// r.DATE_BON_COMMANDE >= :SCOPE_FROM".
OrderFilter orderFilter(const CheckScope& scope) {
    OrderFilter filter;
    if (scope.from.isValid()) {
        filter.sql += QStringLiteral(" and r.DATE_BON_COMMANDE >= :SCOPE_FROM");
        filter.params.insert(QStringLiteral("SCOPE_FROM"), scope.from);
    }
    if (scope.to.isValid()) {
        filter.sql += QStringLiteral(" and r.DATE_BON_COMMANDE <= :SCOPE_TO");
        filter.params.insert(QStringLiteral("SCOPE_TO"), scope.to);
    }
    if (!scope.subdivision.isNull()) {
        filter.sql += QStringLiteral(" and r.ID_SUBDIVISION = :SCOPE_SUBDIVISION");
        filter.params.insert(QStringLiteral("SCOPE_SUBDIVISION"), scope.subdivision);
    }
    return filter;
}

// Applies the same test as orderFilter to a row already read. An order without a date fails any
// scope that has a date bound, just as a SQL comparison with null does.
bool inScope(const CheckScope& scope, const QVariantHash& order) {
    const QDate date = order.value(QStringLiteral("DATE_BON_COMMANDE")).toDate();
    if (scope.from.isValid() && (!date.isValid() || date < scope.from))
        return false;
    if (scope.to.isValid() && (!date.isValid() || date > scope.to))
        return false;
    return scope.subdivision.isNull() ||
           order.value(QStringLiteral("ID_SUBDIVISION")).toInt() == scope.subdivision.toInt();
}

// The keys are the result's field names, so the aliases written in the SQL (GROUPE, V_ID,
// OTHER_LEB…) are the names the rule code reads back.
QVariantHash named(const da::ResultSet& result, const da::Row& row) {
    QVariantHash values;
    for (int field = 0; field < result.fields.size(); ++field)
        values.insert(result.fields.at(field), row.at(field));
    return values;
}

// Runs a query as written, with no scope filter added.
QList<QVariantHash> rows(const da::Connection& connection, const QString& sql, const QVariantHash& params) {
    const da::ResultSet result = connection.select(sql, params);
    QList<QVariantHash> list;
    list.reserve(result.rows.size());
    for (const da::Row& row : result.rows)
        list << named(result, row);
    return list;
}

// The rule's condition is wrapped in parentheses before the scope's " and …" terms. Without them,
// an "or" chain such as the one in dates would escape the filter. params is taken by value so the
// filter's parameters can be merged into it.
da::ResultSet selectOrders(const da::Connection& connection, const CheckScope& scope, const QString& select,
                           const QString& where, QVariantHash params = {}) {
    const OrderFilter filter = orderFilter(scope);
    params.insert(filter.params);
    return connection.select(select + QStringLiteral(" where (") + where + QStringLiteral(")") + filter.sql,
                             params);
}

QList<QVariantHash> orderRows(const da::Connection& connection, const CheckScope& scope,
                              const QString& select, const QString& where, QVariantHash params = {}) {
    const da::ResultSet result = selectOrders(connection, scope, select, where, std::move(params));
    QList<QVariantHash> list;
    list.reserve(result.rows.size());
    for (const da::Row& row : result.rows)
        list << named(result, row);
    return list;
}

// A null value gives an empty string, and any other value is trimmed, so captions and comparisons
// ignore padding.
QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString().trimmed();
}

} // namespace

// Rules run in the order of rules(), not the order of the scope. step receives (done, total)
// before each rule and (total, total) at the end; with three rules it sees (0,3), (1,3), (2,3),
// (3,3). A false answer stops the run with nullopt, and the findings gathered so far are dropped.
std::optional<QList<Finding>> CheckRun::run(const CheckScope& scope, const Step& step) const {
    QList<int> chosen;
    for (const Rule& each : rules())
        if (scope.wants(each.code))
            chosen << each.code;
    QList<Finding> found;
    for (int done = 0; done < chosen.size(); ++done) {
        if (step && !step(done, int(chosen.size())))
            return std::nullopt;
        found << runRule(chosen.at(done), scope);
    }
    if (step && !step(int(chosen.size()), int(chosen.size())))
        return std::nullopt;
    return found;
}

// A code that matches none of the cases yields no findings.
QList<Finding> CheckRun::runRule(int code, const CheckScope& scope) const {
    switch (code) {
    case rule::amount:
        return amounts(scope);
    case rule::duplicate:
        return duplicates(scope);
    case rule::noLines:
        return withoutLines(scope);
    case rule::linePrice:
        return linePrices(scope);
    case rule::dates:
        return dates(scope);
    case rule::staleCopy:
        return staleCopies(scope);
    case rule::subdivision:
        return subdivisions(scope);
    case rule::maintenanceType:
        return maintenanceTypes(scope);
    case rule::meter:
        return meters(scope);
    case rule::words:
        return words(scope);
    }
    return {};
}

// The inner join on the line sums leaves out orders that have no lines. The SQL keeps an order
// only when its non-zero amount differs by more than half a cent from both the sum without tax and
// the sum with tax. judge::amount then words the problem, or returns nothing and the order is not
// reported.
QList<Finding> CheckRun::amounts(const CheckScope& scope) const {
    QList<Finding> found;
    const QList<QVariantHash> list = orderRows(
        connection_, scope,
        QStringLiteral(
            "select %1, r.MONTANT_REPARATION, l.HT, l.TTC from REPARATION r "
            "join (select ID_REPARATION, sum(MONTANT_HT_PIECES) HT, sum(MONTANT_TTC_PIECES) TTC "
            "from REPARATION_PIECES group by ID_REPARATION) l on l.ID_REPARATION = r.ID_REPARATION")
            .arg(orderColumns),
        QStringLiteral("r.MONTANT_REPARATION <> 0 and abs(r.MONTANT_REPARATION - coalesce(l.HT, 0)) > 0.005 "
                       "and abs(r.MONTANT_REPARATION - coalesce(l.TTC, 0)) > 0.005"));
    for (const QVariantHash& order : list)
        if (const auto problem = judge::amount(order.value(QStringLiteral("MONTANT_REPARATION")),
                                               order.value(QStringLiteral("HT")).toDouble(),
                                               order.value(QStringLiteral("TTC")).toDouble()))
            found << orderFinding(rule::amount, order, *problem);
    return found;
}

QList<Finding> CheckRun::duplicates(const CheckScope& scope) const {
    QList<Finding> found;
    // The orders sharing a number, whatever the scope: the other order of a pair may lie outside it.
    struct Kind {
        QString sql;
        QString problem;
        QString numberField;
    };
    // Two kinds of duplicate: the same invoice number at the same provider (ID_ENTRETIEN), and the
    // same order number within one calendar year, both compared trimmed and in upper case. Each
    // query returns every member of each group, with a GROUPE key built as "key|NUMBER"; provider
    // 7 with invoice " f12 " gives "7|F12".
    const Kind kinds[] = {
        {QStringLiteral("select %1, r.NUM_FACTURE, r.ID_ENTRETIEN, r.NOM_ENTRETIEN, "
                        "r.ID_ENTRETIEN || '|' || upper(trim(r.NUM_FACTURE)) GROUPE from REPARATION r "
                        "join (select ID_ENTRETIEN, upper(trim(NUM_FACTURE)) F from REPARATION "
                        "where trim(coalesce(NUM_FACTURE, '')) <> '' and coalesce(ID_ENTRETIEN, 0) <> 0 "
                        "group by 1, 2 having count(*) > 1) d "
                        "on d.ID_ENTRETIEN = r.ID_ENTRETIEN and d.F = upper(trim(r.NUM_FACTURE)) "
                        "order by r.ID_REPARATION")
             .arg(orderColumns),
         QObject::tr("Même n° de facture chez le même prestataire"), QStringLiteral("NUM_FACTURE")},
        {QStringLiteral(
             "select %1, r.NUM_BON_COMMANDE, "
             "extract(year from r.DATE_BON_COMMANDE) || '|' || upper(trim(r.NUM_BON_COMMANDE)) GROUPE "
             "from REPARATION r join (select extract(year from DATE_BON_COMMANDE) Y, "
             "upper(trim(NUM_BON_COMMANDE)) N from REPARATION "
             "where trim(coalesce(NUM_BON_COMMANDE, '')) <> '' and DATE_BON_COMMANDE is not null "
             "group by 1, 2 having count(*) > 1) d "
             "on d.Y = extract(year from r.DATE_BON_COMMANDE) and d.N = upper(trim(r.NUM_BON_COMMANDE)) "
             "order by r.ID_REPARATION")
             .arg(orderColumns),
         QObject::tr("Même n° de bon de commande dans la même année"), QStringLiteral("NUM_BON_COMMANDE")},
    };
    for (const Kind& kind : kinds) {
        // The hash gathers the members of each group, and the list keeps the groups in first-seen
        // order. Together with the SQL's order by ID_REPARATION, this makes the output order
        // repeat from run to run, which iterating over the hash would not.
        QHash<QString, QList<QVariantHash>> groups;
        QStringList order;
        for (const QVariantHash& row : rows(connection_, kind.sql, {})) {
            const QString group = row.value(QStringLiteral("GROUPE")).toString();
            if (!groups.contains(group))
                order << group;
            groups[group] << row;
        }
        for (const QString& group : std::as_const(order)) {
            const QList<QVariantHash>& members = groups.value(group);
            for (const QVariantHash& member : members) {
                // Only members inside the scope produce findings, but the "also on" list names
                // every other member of the group, in scope or not.
                if (!inScope(scope, member))
                    continue;
                QStringList others;
                QStringList otherKeys;
                for (const QVariantHash& other : members)
                    if (other.value(QStringLiteral("ID_REPARATION")) !=
                        member.value(QStringLiteral("ID_REPARATION"))) {
                        others << orderCaption(other);
                        otherKeys << other.value(QStringLiteral("ID_REPARATION")).toString();
                    }
                QString figures = QStringLiteral("N° %1").arg(text(member.value(kind.numberField)));
                // Only the invoice query selects NOM_ENTRETIEN, so only invoice findings name the
                // provider.
                if (member.contains(QStringLiteral("NOM_ENTRETIEN")))
                    figures += QObject::tr(" de %1").arg(text(member.value(QStringLiteral("NOM_ENTRETIEN"))));
                figures += QObject::tr(" ; aussi sur : %1").arg(others.join(QStringLiteral(", ")));
                // The facts are field|group|other keys, for example "NUM_FACTURE|7|F12|102,240".
                // When the group gains or loses a member, the facts string differs.
                found << orderFinding(
                    rule::duplicate, member,
                    {kind.problem, figures,
                     QStringLiteral("%1|%2|%3").arg(kind.numberField, group, otherKeys.join(u','))});
            }
        }
    }
    return found;
}

QList<Finding> CheckRun::withoutLines(const CheckScope& scope) const {
    QList<Finding> found;
    // Only orders older than daysWithoutLines are flagged. With 30, an order placed 20 days before
    // scope.today is skipped, and one placed 40 days before is reported.
    const QDate limit = scope.today.addDays(-settings_.daysWithoutLines);
    const QList<QVariantHash> list = orderRows(
        connection_, scope, QStringLiteral("select %1 from REPARATION r").arg(orderColumns),
        QStringLiteral("r.DATE_BON_COMMANDE < :LIMIT and not exists "
                       "(select 1 from REPARATION_PIECES p where p.ID_REPARATION = r.ID_REPARATION)"),
        {{QStringLiteral("LIMIT"), limit}});
    for (const QVariantHash& order : list) {
        const QDate date = order.value(QStringLiteral("DATE_BON_COMMANDE")).toDate();
        found << orderFinding(
            rule::noLines, order,
            {QObject::tr("Bon sans aucune ligne"),
             QObject::tr("Commandé le %1, il y a %2 jours").arg(day(date)).arg(date.daysTo(scope.today)),
             QStringLiteral("sans lignes")});
    }
    return found;
}

// Gives each part the median of its positive unit prices over orders dated in the year up to end,
// with the start excluded and end included. With an empty parts list, every line with a catalogue
// part (ID_PIECES > 0) counts. Otherwise the query starts from the lines of the named parts.
QHash<int, double> medianPrices(const da::Connection& connection, const QDate& end, const QList<int>& parts) {
    // Every part: the orders of the year by their date, then their lines. A few parts: their
    // lines, then their orders. The "+ 0" keep the engine from the other way round.
    QString sql = parts.isEmpty()
                      ? QStringLiteral("select p.ID_PIECES, p.PRIX_U_PIECES from REPARATION r "
                                       "join REPARATION_PIECES p on p.ID_REPARATION = r.ID_REPARATION + 0 "
                                       "where p.ID_PIECES + 0 > 0 and p.PRIX_U_PIECES > 0 ")
                      : QStringLiteral("select p.ID_PIECES, p.PRIX_U_PIECES from REPARATION_PIECES p "
                                       "join REPARATION r on r.ID_REPARATION = p.ID_REPARATION "
                                       "where p.PRIX_U_PIECES > 0 ");
    sql += QStringLiteral("and r.DATE_BON_COMMANDE > :YEAR_FROM and r.DATE_BON_COMMANDE <= :YEAR_TO");
    QVariantHash params{{QStringLiteral("YEAR_FROM"), end.addYears(-1)}, {QStringLiteral("YEAR_TO"), end}};
    if (!parts.isEmpty()) {
        // The parts named, each found through the index of the lines' parts.
        QStringList names;
        // Each part is bound as :PART0, :PART1…, so no value is written into the SQL text.
        for (int index = 0; index < parts.size(); ++index) {
            const QString name = QStringLiteral("PART%1").arg(index);
            names << QLatin1Char(':') + name;
            params.insert(name, parts.at(index));
        }
        sql += QStringLiteral(" and p.ID_PIECES in (%1)").arg(names.join(QStringLiteral(", ")));
    }
    QHash<int, QVector<double>> prices;
    for (const da::Row& row : connection.select(sql, params).rows)
        prices[row.at(0).toInt()] << row.at(1).toDouble();
    QHash<int, double> medians;
    for (auto it = prices.begin(); it != prices.end(); ++it) {
        QVector<double>& values = it.value();
        // The values are sorted, then an odd count takes the middle value and an even count
        // averages the two middle ones. {4, 10, 6} gives 6, and {4, 6, 10, 12} gives 8.
        std::sort(values.begin(), values.end());
        const qsizetype middle = values.size() / 2;
        medians.insert(it.key(), values.size() % 2 ? values.at(middle)
                                                   : (values.at(middle - 1) + values.at(middle)) / 2);
    }
    return medians;
}

QList<Finding> CheckRun::linePrices(const CheckScope& scope) const {
    // The price year ends at the scope's end date, but never later than today.
    const QDate end = scope.to.isValid() ? std::min(scope.to, scope.today) : scope.today;
    // The medians of the year first, then the lines of the scope judged against them here: the
    // engine cannot join an aggregate to each line without working it out again for every one.
    const QHash<int, double> medians = medianPrices(connection_, end);
    // Most lines are right: only their figures are read, and the wrong ones named afterwards.
    // The lines of the scope's orders, found from the orders (by their date where the scope has
    // one); without a scope, the lines alone.
    const QString wrongOrCatalogue =
        QStringLiteral("p.QTE_PIECES is null or p.PRIX_U_PIECES is null or "
                       "p.QTE_PIECES <= 0 or p.PRIX_U_PIECES <= 0 or p.ID_PIECES + 0 > 0");
    // The first pass reads only the ids and the figures judge::line needs. The condition keeps
    // lines with a missing or non-positive quantity or price, and every line with a catalogue
    // part, since only those can be compared with a median.
    const QString figures = QStringLiteral("select p.ID_RP, p.ID_PIECES, p.QTE_PIECES, p.PRIX_U_PIECES ");
    // When the scope sets no date and no subdivision, the lines are read straight from
    // REPARATION_PIECES without joining the orders.
    const bool wholeFolder = !scope.from.isValid() && !scope.to.isValid() && scope.subdivision.isNull();
    const da::ResultSet lines =
        wholeFolder ? connection_.select(figures + QStringLiteral("from REPARATION_PIECES p where ") +
                                         wrongOrCatalogue)
                    : selectOrders(connection_, scope,
                                   figures + QStringLiteral("from REPARATION r join REPARATION_PIECES p "
                                                            "on p.ID_REPARATION = r.ID_REPARATION + 0"),
                                   wrongOrCatalogue);
    QList<QPair<int, Problem>> wrong;
    for (const da::Row& row : lines.rows) {
        // A line whose part has no price in the year gets nullopt, and judge::line judges it
        // without a median.
        const auto median = medians.constFind(row.at(1).toInt());
        if (const auto problem =
                judge::line(row.at(2).toDouble(), row.at(3).toDouble(),
                            median == medians.constEnd() ? std::nullopt : std::optional<double>(*median),
                            settings_.priceFactor))
            wrong << qMakePair(row.at(0).toInt(), *problem);
    }

    QHash<int, QVariantHash> named;
    // The second pass fetches the order columns and the label of each wrong line, at most 500
    // bound ids (:L0…:L499) per query, which keeps each IN list bounded. 1203 wrong lines take
    // three queries, of 500, 500 and 203 ids.
    constexpr int chunk = 500;
    for (qsizetype first = 0; first < wrong.size(); first += chunk) {
        QStringList names;
        QVariantHash params;
        for (qsizetype index = first; index < std::min(wrong.size(), first + chunk); ++index) {
            const QString name = QStringLiteral("L%1").arg(index - first);
            names << QLatin1Char(':') + name;
            params.insert(name, wrong.at(index).first);
        }
        for (const QVariantHash& line :
             rows(connection_,
                  QStringLiteral(
                      "select %1, p.ID_RP, p.LIB_PIECES from REPARATION_PIECES p "
                      "join REPARATION r on r.ID_REPARATION = p.ID_REPARATION where p.ID_RP in (%2)")
                      .arg(orderColumns, names.join(QStringLiteral(", "))),
                  params))
            named.insert(line.value(QStringLiteral("ID_RP")).toInt(), line);
    }
    QList<Finding> found;
    // Findings keep the order of the first pass. Table and key are switched from the order to the
    // line itself, and the line's label is appended to the order caption.
    for (const auto& [key, problem] : std::as_const(wrong)) {
        const QVariantHash line = named.value(key);
        Finding finding = orderFinding(rule::linePrice, line, problem);
        finding.table = QStringLiteral("REPARATION_PIECES");
        finding.key = key;
        finding.record += QStringLiteral(" — ") + text(line.value(QStringLiteral("LIB_PIECES")));
        found << finding;
    }
    return found;
}

QList<Finding> CheckRun::dates(const CheckScope& scope) const {
    QList<Finding> found;
    // The SQL keeps orders with an invoice or completion date before the order date, a payment
    // before the invoice, or any date after today or before 1990. judge::dates can return several
    // problems for one order, and each becomes its own finding.
    const QList<QVariantHash> list = orderRows(
        connection_, scope,
        QStringLiteral("select %1, r.DATE_ACHEVEMENT, r.DATE_FACTURE, r.DATE_PAIMENT from REPARATION r")
            .arg(orderColumns),
        QStringLiteral("r.DATE_FACTURE < r.DATE_BON_COMMANDE or r.DATE_ACHEVEMENT < r.DATE_BON_COMMANDE "
                       "or r.DATE_PAIMENT < r.DATE_FACTURE "
                       "or r.DATE_BON_COMMANDE > :TODAY or r.DATE_ACHEVEMENT > :TODAY "
                       "or r.DATE_FACTURE > :TODAY or r.DATE_PAIMENT > :TODAY "
                       "or r.DATE_BON_COMMANDE < :EARLIEST or r.DATE_ACHEVEMENT < :EARLIEST "
                       "or r.DATE_FACTURE < :EARLIEST or r.DATE_PAIMENT < :EARLIEST"),
        {{QStringLiteral("TODAY"), scope.today}, {QStringLiteral("EARLIEST"), QDate(1990, 1, 1)}});
    for (const QVariantHash& order : list)
        for (const Problem& problem : judge::dates(order, scope.today))
            found << orderFinding(rule::dates, order, problem);
    return found;
}

QList<Finding> CheckRun::staleCopies(const CheckScope& scope) const {
    QList<Finding> found;
    const QList<QVariantHash> list = orderRows(
        connection_, scope,
        QStringLiteral("select %1, r.ID_VEHICULE, r.NOM_VEHICULE, r.ID_CHAUFFEUR, r.NOM_CHAUFFEUR, "
                       "r.LEB_SUBDIVISION, v.ID_VEHICULE V_ID, v.NOM_VEHICULE V_NOM, "
                       "v.IMATRTICULE_VEHICULE V_IMMAT, c.ID_CHAUFFEUR C_ID, c.NOM_CHAUFFEUR C_NOM, "
                       "s.ID_SUBDIVISION S_ID, s.LEB_SUBDIVISION S_LEB from REPARATION r "
                       "left join VEHICULE v on v.ID_VEHICULE = r.ID_VEHICULE "
                       "left join CHAUFFEUR c on c.ID_CHAUFFEUR = r.ID_CHAUFFEUR "
                       "left join SUBDIVISION s on s.ID_SUBDIVISION = r.ID_SUBDIVISION")
            .arg(orderColumns),
        QStringLiteral(
            "(coalesce(r.ID_VEHICULE, 0) <> 0 and (v.ID_VEHICULE is null "
            "or trim(coalesce(v.NOM_VEHICULE, '')) <> trim(coalesce(r.NOM_VEHICULE, '')) "
            "or trim(coalesce(v.IMATRTICULE_VEHICULE, '')) <> trim(coalesce(r.IMATRTICULE_VEHICULE, '')))) "
            "or (coalesce(r.ID_CHAUFFEUR, 0) <> 0 and (c.ID_CHAUFFEUR is null "
            "or trim(coalesce(c.NOM_CHAUFFEUR, '')) <> trim(coalesce(r.NOM_CHAUFFEUR, '')))) "
            "or (coalesce(r.ID_SUBDIVISION, 0) <> 0 and (s.ID_SUBDIVISION is null "
            "or trim(coalesce(s.LEB_SUBDIVISION, '')) <> trim(coalesce(r.LEB_SUBDIVISION, ''))))"));
    // The check is skipped when the order holds no id (0 or null). A null live id, left by the
    // left join, means the record was deleted since. A different trimmed name means it was
    // renamed. The facts carry the key name and the names, for example
    // "ID_CHAUFFEUR|renomme|old|new".
    const auto copy = [&](const QVariantHash& order, const char* key, const char* copied, const char* liveKey,
                          const QString& live, const QString& what) {
        if (order.value(QLatin1String(key)).toInt() == 0)
            return;
        const QString stored = text(order.value(QLatin1String(copied)));
        if (order.value(QLatin1String(liveKey)).isNull())
            found << orderFinding(rule::staleCopy, order,
                                  {QObject::tr("%1 supprimé(e) depuis (copie conservée)").arg(what),
                                   QObject::tr("Copie : « %1 »").arg(stored),
                                   QStringLiteral("%1|supprime|%2").arg(QLatin1String(key), stored)});
        else if (live != stored)
            found << orderFinding(rule::staleCopy, order,
                                  {QObject::tr("%1 renommé(e) depuis (copie conservée)").arg(what),
                                   QObject::tr("Copie : « %1 » ; fiche : « %2 »").arg(stored, live),
                                   QStringLiteral("%1|renomme|%2|%3").arg(QLatin1String(key), stored, live)});
    };
    for (const QVariantHash& order : list) {
        copy(order, "ID_VEHICULE", "NOM_VEHICULE", "V_ID", text(order.value(QStringLiteral("V_NOM"))),
             QObject::tr("Véhicule"));
        // The registration is a second copied field of the vehicle, so it is compared on its own,
        // and only while the vehicle record still exists.
        if (!order.value(QStringLiteral("V_ID")).isNull() &&
            text(order.value(QStringLiteral("V_IMMAT"))) !=
                text(order.value(QStringLiteral("IMATRTICULE_VEHICULE"))))
            found << orderFinding(rule::staleCopy, order,
                                  {QObject::tr("Immatriculation changée depuis (copie conservée)"),
                                   QObject::tr("Copie : « %1 » ; fiche : « %2 »")
                                       .arg(text(order.value(QStringLiteral("IMATRTICULE_VEHICULE"))),
                                            text(order.value(QStringLiteral("V_IMMAT")))),
                                   QStringLiteral("immat|%1|%2")
                                       .arg(text(order.value(QStringLiteral("IMATRTICULE_VEHICULE"))),
                                            text(order.value(QStringLiteral("V_IMMAT"))))});
        copy(order, "ID_CHAUFFEUR", "NOM_CHAUFFEUR", "C_ID", text(order.value(QStringLiteral("C_NOM"))),
             QObject::tr("Chauffeur"));
        copy(order, "ID_SUBDIVISION", "LEB_SUBDIVISION", "S_ID", text(order.value(QStringLiteral("S_LEB"))),
             QObject::tr("Annexe"));
    }

    // Records left pointing at a deleted subdivision or family; the subdivision filter has
    // nothing to go by for them, the period none either.
    struct Orphans {
        QString table;
        QString sql;
        QString problem;
    };
    const Orphans orphans[] = {
        {QStringLiteral("VEHICULE"),
         QStringLiteral(
             "select v.ID_VEHICULE KEY_ID, v.NOM_VEHICULE NAME, v.IMATRTICULE_VEHICULE DETAIL, "
             "v.ID_SUBDIVISION LOST from VEHICULE v where coalesce(v.ID_SUBDIVISION, 0) <> 0 and not exists "
             "(select 1 from SUBDIVISION s where s.ID_SUBDIVISION = v.ID_SUBDIVISION) order by 1"),
         QObject::tr("Véhicule rattaché à une annexe supprimée")},
        {QStringLiteral("CHAUFFEUR"),
         QStringLiteral(
             "select c.ID_CHAUFFEUR KEY_ID, c.NOM_CHAUFFEUR NAME, c.LEB_SUBDIVISION_CHAUFFEUR DETAIL, "
             "c.ID_SUBDIVISION LOST from CHAUFFEUR c where coalesce(c.ID_SUBDIVISION, 0) <> 0 and not exists "
             "(select 1 from SUBDIVISION s where s.ID_SUBDIVISION = c.ID_SUBDIVISION) order by 1"),
         QObject::tr("Chauffeur rattaché à une annexe supprimée")},
        {QStringLiteral("BIB_PIECES"),
         QStringLiteral(
             "select b.ID_PIECES KEY_ID, b.LIBELLE_PIECES NAME, b.REF_PIECES DETAIL, "
             "b.ID_FAMILLIE_PIECES LOST from BIB_PIECES b where coalesce(b.ID_FAMILLIE_PIECES, 0) <> 0 "
             "and not exists (select 1 from FAMILLIES_PIECES f "
             "where f.ID_FAMILLIE_PIECES = b.ID_FAMILLIE_PIECES) order by 1"),
         QObject::tr("Pièce rattachée à une famille supprimée")},
    };
    // Orphan records are reported only when the scope names no subdivision; the scope's dates are
    // not applied to them.
    if (scope.subdivision.isNull())
        for (const Orphans& kind : orphans)
            for (const QVariantHash& row : rows(connection_, kind.sql, {})) {
                Finding finding;
                finding.rule = rule::staleCopy;
                finding.table = kind.table;
                finding.key = row.value(QStringLiteral("KEY_ID"));
                finding.record = text(row.value(QStringLiteral("NAME")));
                if (const QString detail = text(row.value(QStringLiteral("DETAIL"))); !detail.isEmpty())
                    finding.record += QStringLiteral(" — ") + detail;
                finding.problem = kind.problem;
                // The figures and the facts both carry the id of the missing subdivision or
                // family.
                finding.figures =
                    QObject::tr("Clé disparue : %1").arg(row.value(QStringLiteral("LOST")).toInt());
                finding.facts = QStringLiteral("orphelin|%1").arg(row.value(QStringLiteral("LOST")).toInt());
                found << finding;
            }
    return found;
}

QList<Finding> CheckRun::subdivisions(const CheckScope& scope) const {
    QList<Finding> found;
    struct Kind {
        QString join;
        QString problem;
    };
    // Each kind joins the vehicle or the driver of the order. A finding needs both subdivisions to
    // be set and to differ.
    const Kind kinds[] = {
        {QStringLiteral("VEHICULE x on x.ID_VEHICULE = r.ID_VEHICULE"),
         QObject::tr("Véhicule d'une autre annexe que le bon")},
        {QStringLiteral("CHAUFFEUR x on x.ID_CHAUFFEUR = r.ID_CHAUFFEUR"),
         QObject::tr("Chauffeur d'une autre annexe que le bon")},
    };
    for (const Kind& kind : kinds) {
        const QList<QVariantHash> list = orderRows(
            connection_, scope,
            QStringLiteral(
                "select %1, r.LEB_SUBDIVISION, x.ID_SUBDIVISION OTHER_ID, s.LEB_SUBDIVISION OTHER_LEB "
                "from REPARATION r join %2 left join SUBDIVISION s on s.ID_SUBDIVISION = x.ID_SUBDIVISION")
                .arg(orderColumns, kind.join),
            QStringLiteral("coalesce(x.ID_SUBDIVISION, 0) <> 0 and coalesce(r.ID_SUBDIVISION, 0) <> 0 "
                           "and x.ID_SUBDIVISION <> r.ID_SUBDIVISION"));
        // The facts start with the first 8 characters of the problem text ("Véhicule" or
        // "Chauffeu"), which keeps the two kinds apart when the ids are the same.
        for (const QVariantHash& order : list)
            found << orderFinding(rule::subdivision, order,
                                  {kind.problem,
                                   QObject::tr("Bon : « %1 » ; fiche : « %2 »")
                                       .arg(text(order.value(QStringLiteral("LEB_SUBDIVISION"))),
                                            text(order.value(QStringLiteral("OTHER_LEB")))),
                                   QStringLiteral("%1|%2|%3")
                                       .arg(kind.problem.left(8))
                                       .arg(order.value(QStringLiteral("ID_SUBDIVISION")).toInt())
                                       .arg(order.value(QStringLiteral("OTHER_ID")).toInt())});
    }
    return found;
}

QList<Finding> CheckRun::maintenanceTypes(const CheckScope& scope) const {
    QList<Finding> found;
    // The SQL keeps internal orders that name a provider, external orders with neither a provider
    // id nor a name, and orders with a provider name but no id. judge::maintenanceType can return
    // several problems for one order.
    const QList<QVariantHash> list = orderRows(
        connection_, scope,
        QStringLiteral("select %1, r.INT_EXT, r.ID_ENTRETIEN, r.NOM_ENTRETIEN from REPARATION r")
            .arg(orderColumns),
        QStringLiteral("(lower(trim(r.INT_EXT)) = 'interne' and (coalesce(r.ID_ENTRETIEN, 0) <> 0 "
                       "or trim(coalesce(r.NOM_ENTRETIEN, '')) <> '')) "
                       "or (lower(trim(r.INT_EXT)) = 'externe' and coalesce(r.ID_ENTRETIEN, 0) = 0 "
                       "and trim(coalesce(r.NOM_ENTRETIEN, '')) = '') "
                       "or (coalesce(r.ID_ENTRETIEN, 0) = 0 and trim(coalesce(r.NOM_ENTRETIEN, '')) <> '')"));
    for (const QVariantHash& order : list)
        for (const Problem& problem : judge::maintenanceType(order))
            found << orderFinding(rule::maintenanceType, order, problem);
    return found;
}

QList<Finding> CheckRun::meters(const CheckScope& scope) const {
    QList<Finding> found;
    // Readings are not filtered through the orders. The scope's subdivision applies through the
    // reading's vehicle, and the order by vehicle, date and id makes each reading follow its
    // predecessor on the same vehicle.
    QString sql = QStringLiteral(
        "select m.ID_RELEVE, m.ID_VEHICULE, m.DATE_RELEVE, m.VALEUR_RELEVE, m.UNITE_RELEVE, m.REMPLACEMENT, "
        "m.ID_REPARATION, v.NOM_VEHICULE, v.IMATRTICULE_VEHICULE from RELEVE_COMPTEUR m "
        "left join VEHICULE v on v.ID_VEHICULE = m.ID_VEHICULE");
    QVariantHash params;
    if (!scope.subdivision.isNull()) {
        sql += QStringLiteral(" where v.ID_SUBDIVISION = :SCOPE_SUBDIVISION");
        params.insert(QStringLiteral("SCOPE_SUBDIVISION"), scope.subdivision);
    }
    sql += QStringLiteral(" order by m.ID_VEHICULE, m.DATE_RELEVE, m.ID_RELEVE");
    // Each reading against the one before it on the same meter, as the entry judged it.
    QVariant vehicle;
    std::optional<planning::ReadingPoint> previous;
    for (const QVariantHash& row : rows(connection_, sql, params)) {
        // A new vehicle clears the previous reading, so the first reading of each vehicle is never
        // judged.
        if (row.value(QStringLiteral("ID_VEHICULE")) != vehicle) {
            vehicle = row.value(QStringLiteral("ID_VEHICULE"));
            previous.reset();
        }
        planning::ReadingPoint point;
        point.id = row.value(QStringLiteral("ID_RELEVE"));
        point.date = row.value(QStringLiteral("DATE_RELEVE")).toDate();
        point.value = row.value(QStringLiteral("VALEUR_RELEVE")).toDouble();
        // The replacement flag is stored as the text "True"; any other value counts as false.
        point.replacement = row.value(QStringLiteral("REMPLACEMENT")).toString() == QLatin1String("True");
        // A reading with an unknown unit code is judged as kilometres.
        const planning::MeterUnit unit =
            planning::unitFromCode(row.value(QStringLiteral("UNITE_RELEVE")).toString())
                .value_or(planning::MeterUnit::Kilometres);
        const double perDay =
            unit == planning::MeterUnit::Hours ? settings_.hoursPerDay : settings_.kilometresPerDay;
        // The date bounds apply only to the reading being judged. Since previous is set for every
        // row, a reading before "from" still serves as the reference for the first one inside the
        // scope.
        const bool wanted = (!scope.from.isValid() || point.date >= scope.from) &&
                            (!scope.to.isValid() || point.date <= scope.to);
        if (previous && wanted) {
            // checkReading is given only the single reading before this one.
            const planning::ReadingVerdict verdict = planning::checkReading({*previous}, point, unit, perDay);
            if (verdict.anomaly != planning::Anomaly::None) {
                Finding finding;
                finding.rule = rule::meter;
                finding.table = QStringLiteral("RELEVE_COMPTEUR");
                finding.key = point.id;
                finding.order = row.value(QStringLiteral("ID_REPARATION"));
                finding.record = QObject::tr("Relevé du %1 — %2 %3")
                                     .arg(day(point.date), text(row.value(QStringLiteral("NOM_VEHICULE"))),
                                          text(row.value(QStringLiteral("IMATRTICULE_VEHICULE"))));
                finding.problem = verdict.anomaly == planning::Anomaly::Lower
                                      ? QObject::tr("Compteur en baisse")
                                      : QObject::tr("Saut de compteur invraisemblable");
                finding.figures = QObject::tr("%1 le %2 ; %3 le %4")
                                      .arg(planning::formatMeter(previous->value, unit), day(previous->date),
                                           planning::formatMeter(point.value, unit), day(point.date));
                // Values are written with 15 significant digits, so the same readings give the
                // same facts string on every run.
                finding.facts =
                    QStringLiteral("%1|%2|%3|%4")
                        .arg(previous->id.toString(), QString::number(previous->value, 'g', 15),
                             QString::number(point.value, 'g', 15), point.date.toString(Qt::ISODate));
                found << finding;
            }
        }
        previous = point;
    }
    return found;
}

QList<Finding> CheckRun::words(const CheckScope& scope) const {
    QList<Finding> found;
    const QList<QVariantHash> list =
        orderRows(connection_, scope,
                  QStringLiteral("select %1, r.MONTANT_REPARATION, r.LETTRE_FACTURE from REPARATION r")
                      .arg(orderColumns),
                  QStringLiteral("trim(coalesce(r.LETTRE_FACTURE, '')) <> ''"));
    // Only orders with an amount in words reach the check, and judge::words decides whether it
    // disagrees with the amount.
    for (const QVariantHash& order : list)
        if (const auto problem = judge::words(order))
            found << orderFinding(rule::words, order, *problem);
    return found;
}

} // namespace checks
