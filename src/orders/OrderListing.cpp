/*
 * Builds the SQL text and named parameters of the repair-order listings. Every listing starts from
 * one select over REPARATION whose provider details come from correlated subqueries on ENTRETIEN,
 * then adds a condition and an order. periodRange() turns a named period into the dates bound to
 * :d and :d1. rowSql() reads a single order with the same columns as the listings.
 */
#include "orders/OrderListing.h"

namespace orders {

namespace {

QString orderSelect() {
    // The select is built once, on the first call, and reused after that.
    static const QString select = [] {
        QString sql = QStringLiteral(
            "select ID_REPARATION, NUM_BON_COMMANDE, DATE_BON_COMMANDE, DATE_ACHEVEMENT, TYPE_REPARATION, "
            "NOM_ENTRETIEN, MONTANT_REPARATION, OBSERVATION_REPARATION, NUM_REPARATION, LEB_SUBDIVISION, "
            "IMATRTICULE_VEHICULE, NOM_VEHICULE, NOM_CHAUFFEUR, ID_ENTRETIEN, INTERNE, EXTERNE, "
            "MODE_PAIMENT, DATE_PAIMENT, NUM_CHEQUE, NUM_FACTURE, LETTRE_FACTURE, DATE_FACTURE, "
            "TYPE_VEHICULE, INT_EXT, NOM_ENTRETIEN_INTERNE, MAT_SERIE");
        const char* providerColumns[] = {"NOM_ENTRETIEN",    "ADRESSE_ENTRETIEN",  "TEL_ENTRETIEN",
                                         "FAX_ENTRETIEN",    "ACTIVITE_ENTRETIEN", "RC_ENTRETIEN",
                                         "NIF_ENTRETIEN",    "NIS_ENTRETIEN",      "ART_ENTRETIEN",
                                         "NATURE_ENTRETIEN", "RIB_ENTRETIEN",      "BANQUE_ENTRETIEN"};
        // Each provider column is a subquery matched on ID_ENTRETIEN, so an order with no matching
        // provider gets null there rather than dropping out.
        for (const char* column : providerColumns)
            sql += QStringLiteral(",\n(select %1 from ENTRETIEN where REPARATION.ID_ENTRETIEN = "
                                  "ENTRETIEN.ID_ENTRETIEN )")
                       .arg(QLatin1String(column));
        return sql + QStringLiteral("\nfrom REPARATION");
    }();
    return select;
}

const QString periodCondition = QStringLiteral("\nwhere (DATE_BON_COMMANDE between :d and :d1)");
const QString oldestFirst = QStringLiteral("\nOrder by DATE_BON_COMMANDE");
const QString newestFirst = QStringLiteral("\nOrder by DATE_BON_COMMANDE Desc");

} // namespace

std::pair<QDate, QDate> periodRange(Period period, const QDate& today) {
    switch (period) {
    case Period::AllOrders:
        break;
    case Period::Today:
        return {today, today};
    case Period::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case Period::ThisMonth: {
        const QDate first(today.year(), today.month(), 1);
        // Last day of the month: for a 30-day month, the 1st plus 29 days is the 30th.
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    case Period::LastMonth: {
        // The month before is taken from the 1st, so in January it is December of the year before.
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
        return {first, first.addDays(first.daysInMonth() - 1)};
    }
    case Period::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    }
    // AllOrders, and any value the switch does not name, gives two invalid dates.
    return {};
}

OrderListing OrderListing::range(const QVariant& from, const QVariant& to) {
    return {orderSelect() + periodCondition + oldestFirst,
            {{QStringLiteral("d"), from}, {QStringLiteral("d1"), to}}};
}

OrderListing OrderListing::all() {
    return {orderSelect() + oldestFirst, {}};
}

OrderListing OrderListing::period(Period period, const QDate& today) {
    // Only the whole list has no date condition; named periods list the newest first, unlike
    // range() and all().
    if (period == Period::AllOrders)
        return {orderSelect() + newestFirst, {}};
    const auto [from, to] = periodRange(period, today);
    return {orderSelect() + periodCondition + newestFirst,
            {{QStringLiteral("d"), from}, {QStringLiteral("d1"), to}}};
}

OrderListing OrderListing::selection(const OrderSelection& selection) {
    return {orderSelect() + QStringLiteral("\nwhere ") +
                selection.orderCondition(QStringLiteral("REPARATION")) +
                QStringLiteral("\nOrder by DATE_ACHEVEMENT, ID_REPARATION"),
            selection.params()};
}

QString OrderListing::rowSql() {
    return orderSelect() + QStringLiteral("\nwhere ID_REPARATION = :ID_REPARATION");
}

} // namespace orders
