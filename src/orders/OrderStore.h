#pragma once

#include "orders/OrderLine.h"

#include <QObject>
#include <QVariant>
#include <QVariantHash>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

namespace da {
class Connection;
class Transaction;
} // namespace da

namespace orders {

// A write the order rules refuse (the order or the line is gone, the order still has lines):
// nothing was written, and the message tells the user why.
class OrderRefused : public std::runtime_error {
public:
    explicit OrderRefused(const QString& message);
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One write of the store, as its participants are told of it.
struct OrderChange {
    enum class Kind { OrderAdded, OrderChanged, OrderRemoved, LineAdded, LineChanged, LineRemoved };
    Kind kind;
    QVariant order;      // ID_REPARATION
    QVariant line;       // ID_RP; null for a change of the order itself
    QVariantHash values; // the parameters written; empty for a removal
};

// The one place where repair orders (REPARATION) and their part lines (REPARATION_PIECES)
// are written. Each write runs in a transaction of its own, with the rules it depends on
// checked inside it: a line goes only to an order that exists, an order goes only once it has
// no line, a changed order or line must still exist. Once committed, the store says what
// changed, by key; the windows follow these signals instead of re-reading what they think
// another window changed.
//
// Every window on a connection shares that connection's store:
//
//   orders::OrderStore& store = orders::OrderStore::of(connection);
//   connect(&store, &orders::OrderStore::lineAdded, this, &MyView::showLine);
//   const QVariant line = store.addLine(line);   // throws OrderRefused or da::DbError
//
// Work of other parts of the program that must land with an order write, or not at all, joins
// the write as a participant: it is called inside the transaction, after the write and before
// the commit, and may run statements on the connection or throw to call the write off.
class OrderStore : public QObject {
    Q_OBJECT
public:
    // The store of that connection, made at the first call; it lives as long as the connection.
    static OrderStore& of(da::Connection& connection);

    da::Connection& connection() const { return connection_; }

    // REPARATION_INS with the header's parameters (ID_REPARATION is the database's to give);
    // returns the key of the row this call inserted.
    QVariant addOrder(const QVariantHash& header);
    // REPARATION_UPD of the header's ID_REPARATION. Refused when the order is gone.
    void changeOrder(const QVariantHash& header);
    // Deletes the order. Refused while it has a line; an order already gone is only announced.
    void removeOrder(const QVariant& order);

    // REPARATION_PIECES_INS; returns the new line's key. Refused when its order is gone.
    QVariant addLine(const OrderLine& line);
    // REPARATION_PIECES_UPD of line.id. Refused when the line is gone.
    void changeLine(const OrderLine& line);
    // Deletes the line; a line already gone is only announced.
    void removeLine(const QVariant& line);

    // Called for each write with its transaction active; see the class comment.
    using Participant = std::function<void(const OrderChange& change, da::Transaction& transaction)>;
    // Returns what removeParticipant() takes.
    int addParticipant(Participant participant);
    void removeParticipant(int handle);

signals:
    void orderAdded(const QVariant& order);
    void orderChanged(const QVariant& order);
    void orderRemoved(const QVariant& order);
    void lineAdded(const QVariant& order, const QVariant& line);
    void lineChanged(const QVariant& order, const QVariant& line);
    void lineRemoved(const QVariant& order, const QVariant& line);

private:
    explicit OrderStore(da::Connection& connection);

    // Runs one write in a transaction with the participants, then commits. The work returns
    // the change, or nothing when there was nothing left to write (and nothing to commit).
    void write(const std::function<std::optional<OrderChange>()>& work);
    // Takes the order's row for the rest of the transaction; false when it is gone.
    bool takeOrder(const QVariant& order) const;
    QVariantHash execute(const QString& procedure, const QVariantHash& parameters) const;

    da::Connection& connection_;
    std::map<int, Participant> participants_;
    int nextHandle_ = 0;
};

} // namespace orders
