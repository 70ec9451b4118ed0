#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

namespace da {
class Connection;
class Dataset;
} // namespace da

namespace orders {

class OrderStore;

// The part lines of one order as a window lists them: the window's own query over
// REPARATION_PIECES for the order given as :P, kept in step with the order store. A line the
// store adds to the order comes in alone, a changed one is read again in place, a removed one
// leaves; only a query that sorts its lines reads them all again when one comes or moves.
// Views of some of the lines (a template prints the outside-work ones apart) are datasets of
// their own that follow the lines.
class OrderLines : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString name;              // the dataset's name, as grids and templates know it
        QString sql;               // the lines of the order :P, ID_RP among their fields
        QString sortField;         // the field the query sorts the lines on, if any
        bool currentOnAdd = false; // a line added to the order becomes the current one
    };

    OrderLines(da::Connection& connection, Options options, QObject* parent = nullptr);
    ~OrderLines() override;

    da::Dataset* lines() const { return lines_; }
    // The order whose lines are read; null before the first read.
    QVariant order() const { return order_; }

    // Reads the lines of that order (none for a null order). Throws da::DbError, leaving the
    // lines as they were.
    void show(const QVariant& order);
    // Reads the line again from the database, moving it when the sort field changed.
    void refreshLine(const QVariant& line);

    // A dataset of the lines whose field holds that text (blanks at its end aside, as the
    // database compares texts), in the lines' order.
    da::Dataset* addView(const QString& name, const QString& field, const QString& text);

signals:
    // Reading after a change of the store failed: what the user should read.
    void readFailed(const QString& message);

private:
    struct View {
        da::Dataset* rows;
        QString field;
        QString text;
    };
    void follow(OrderStore& store);
    void lineAdded(const QVariant& order, const QVariant& line);
    void lineRemoved(const QVariant& line);
    void rebuildViews();
    // Runs a read the store's signal asked for; an error is reported, never thrown at the store.
    template <typename Read> void afterStoreChange(Read read);

    Options options_;
    da::Dataset* lines_;
    QVariant order_;
    std::vector<View> views_;
};

} // namespace orders
