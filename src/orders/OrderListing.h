#pragma once

#include "core/OrderSelection.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantHash>
#include <utility>

namespace orders {

// The entries of the register's period menu.
enum class Period { AllOrders, Today, Yesterday, ThisMonth, LastMonth, ThisYear };

// The first and last day a period entry lists on `today`; null dates for AllOrders.
std::pair<QDate, QDate> periodRange(Period period, const QDate& today);

// What the register lists (BON_SUIVI): every column of the order, then the current data of its
// provider, one scalar subquery per column, so that an order without a provider (an internal
// one) is listed too. Ranges are on the order date DATE_BON_COMMANDE, both bounds included.
struct OrderListing {
    QString sql;
    QVariantHash params;

    // "Periode": the orders of the range, oldest first. A null bound lists nothing.
    static OrderListing range(const QVariant& from, const QVariant& to);
    // "Tous les Fiches": every order, oldest first.
    static OrderListing all();
    // A period entry on `today`: its range (every order for AllOrders), newest first.
    static OrderListing period(Period period, const QDate& today);
    // The orders behind a figure of the statistics, by completion date, oldest first.
    static OrderListing selection(const OrderSelection& selection);
    // The SQL that reads one listed order again by its ID_REPARATION.
    static QString rowSql();
};

} // namespace orders
