/*
 * Keeps one order's part lines, read by the window's own query, in step with the order store, and
 * derives filtered views from them. show() binds the order to :P. After that, the store's signals
 * are filtered by that order or by whether the line is shown, and each read they cause goes
 * through afterStoreChange(), so a database error becomes readFailed instead of reaching the
 * store. Every change of the lines' model rebuilds all views.
 */
#include "orders/OrderLines.h"

#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "kit/ErrorDisplay.h"
#include "orders/OrderStore.h"

namespace orders {

namespace {

const QString lineKey = QStringLiteral("ID_RP");
const QString orderParameter = QStringLiteral("P");

// Null on either side never matches, not even null against null; keys compare as 64-bit integers,
// so 12 and "12" match.
bool sameKey(const QVariant& a, const QVariant& b) {
    return !a.isNull() && !b.isNull() && a.toLongLong() == b.toLongLong();
}

// Texts compared as the database compares them: blanks at the end do not count.
QString comparable(const QVariant& value) {
    // For "Externe  " this gives "Externe"; only spaces are chopped, and a null value gives an
    // empty text.
    QString text = value.isNull() ? QString() : value.toString();
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

OrderLines::OrderLines(da::Connection& connection, Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)),
      lines_(new da::Dataset(&connection, options_.name, options_.sql, this)) {
    // A line is read again, or dropped, by its key alone.
    lines_->setKeyFields({lineKey});
    // :P starts as a null int, so the query's parameter is bound before the first show().
    lines_->setParam(orderParameter, QVariant(QMetaType::fromType<int>()));
    connect(lines_, &QAbstractItemModel::modelReset, this, &OrderLines::rebuildViews);
    connect(lines_, &QAbstractItemModel::layoutChanged, this, &OrderLines::rebuildViews);
    connect(lines_, &QAbstractItemModel::rowsInserted, this, &OrderLines::rebuildViews);
    connect(lines_, &QAbstractItemModel::rowsRemoved, this, &OrderLines::rebuildViews);
    connect(lines_, &QAbstractItemModel::dataChanged, this, &OrderLines::rebuildViews);
    follow(OrderStore::of(connection));
}

OrderLines::~OrderLines() = default;

void OrderLines::follow(OrderStore& store) {
    connect(&store, &OrderStore::lineAdded, this, &OrderLines::lineAdded);
    connect(&store, &OrderStore::lineChanged, this, [this](const QVariant& order, const QVariant& line) {
        // A change counts when it belongs to the shown order or when the line is among the rows
        // shown now.
        if (sameKey(order, order_) || lines_->find({{lineKey, line}}) >= 0)
            afterStoreChange([&] { refreshLine(line); });
    });
    connect(&store, &OrderStore::lineRemoved, this,
            [this](const QVariant&, const QVariant& line) { lineRemoved(line); });
}

template <typename Read> void OrderLines::afterStoreChange(Read read) {
    try {
        read();
    } catch (const da::DbError& error) {
        emit readFailed(kit::ErrorDisplay::text(error));
    }
}

void OrderLines::show(const QVariant& order) {
    const QVariant previous = lines_->param(orderParameter);
    lines_->setParam(orderParameter, order);
    try {
        lines_->open();
    } catch (...) {
        // order_ changes only after open() succeeds, so order() keeps naming the lines actually
        // shown.
        lines_->setParam(orderParameter, previous);
        throw;
    }
    order_ = order;
}

void OrderLines::lineAdded(const QVariant& order, const QVariant& line) {
    // Lines of other orders, and any line before the lines are open, are ignored.
    if (!sameKey(order, order_) || !lines_->isOpen())
        return;
    afterStoreChange([&] {
        if (!options_.sortField.isEmpty()) {
            // Its place among the others is the query's to say.
            lines_->refresh();
            return;
        }
        // Only the new line is read: the grid keeps its place and its footer follows row by row.
        const int row = lines_->refreshKey({{lineKey, line}});
        if (row >= 0 && options_.currentOnAdd)
            lines_->setCurrentRow(row);
    });
}

void OrderLines::refreshLine(const QVariant& line) {
    const int row = lines_->find({{lineKey, line}});
    if (row < 0)
        return;
    // The sort value is taken before the row is read again, to tell afterwards whether the line
    // must move.
    const QVariant sortedOn =
        options_.sortField.isEmpty() ? QVariant() : lines_->value(row, options_.sortField);
    lines_->refreshRow(row);
    if (options_.sortField.isEmpty())
        return;
    const int now = lines_->find({{lineKey, line}});
    // Another value of the sort field moves the line among the others.
    if (now >= 0 && lines_->value(now, options_.sortField) != sortedOn)
        lines_->refresh();
}

void OrderLines::lineRemoved(const QVariant& line) {
    if (lines_->find({{lineKey, line}}) < 0)
        return;
    // The line is read again by its key rather than dropped here, and the dataset settles what
    // becomes of its row.
    afterStoreChange([&] { lines_->refreshKey({{lineKey, line}}); });
}

da::Dataset* OrderLines::addView(const QString& name, const QString& field, const QString& text) {
    auto* rows = new da::Dataset(name, {}, this);
    rows->setKeyFields({lineKey});
    views_.push_back({rows, field, text});
    rebuildViews();
    return rows;
}

void OrderLines::rebuildViews() {
    for (const View& view : views_) {
        QVector<QMetaType> types;
        for (int field = 0; field < lines_->fieldNames().size(); ++field)
            types << lines_->column(field).nullType();
        da::ColumnStore rows(types);
        const int field = lines_->fieldIndex(view.field);
        // When the lines have no such field, the view is emptied but keeps the fields.
        for (int row = 0; field >= 0 && row < lines_->count(); ++row)
            if (comparable(lines_->value(row, field)) == view.text)
                rows.appendRow(lines_->rowAt(row));
        view.rows->assign(lines_->fieldNames(), std::move(rows));
    }
}

} // namespace orders
