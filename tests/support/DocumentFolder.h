#pragma once

// The orders the printed documents are judged on, added to a sample working folder: a long
// order of outside work (36 lines, long and Arabic designations, a 30-character registration),
// an internal order, an order with both sides, orders whose lines land on half cents, 110 orders
// spread over 2025 and 2026 in every subdivision, and a catalogue family of over a hundred parts.
// Amounts are computed as the picking window computes them (HT = price × quantity, TTC = (rate ×
// price / 100 + price) × quantity), with prices of three decimals, so that many lines hold a half
// cent in binary noise either way.

#include <QDate>
#include <QString>
#include <QVector>

namespace da {
class Connection;
}

namespace document_folder {

constexpr int kLongOrder = 201;
constexpr int kInternalOrder = 202;
constexpr int kMixedOrder = 203;
constexpr int kFirstHalfCentOrder = 204; // and the two after it
constexpr int kFirstSpreadOrder = 301;   // and the 109 after it
constexpr int kSpreadOrders = 110;
constexpr int kLongOrderLines = 36;
constexpr int kExtraParts = 90; // added to the catalogue's first family

// The period every added order was completed in.
inline QDate firstDay() {
    return {2025, 1, 1};
}
inline QDate lastDay() {
    return {2026, 12, 31};
}

QString longRegistration(); // 30 characters, no space

struct Line {
    int part = 1;
    QString label;
    double price = 0;
    double quantity = 1;
    int rate = 0;
    QString type = QStringLiteral("Interne");
    QString observation = {};
};

// Adds one order completed on `completed` with its lines, through the order's columns as the
// entry screen writes them; `type` is "interne", "externe" or "interne et externe".
void addOrder(da::Connection& connection, int id, int vehicle, const QDate& completed, const QString& type,
              const QVector<Line>& lines, const QString& registration = {});

// Adds every order above to a folder holding the sample rows.
void fill(da::Connection& connection);

} // namespace document_folder
