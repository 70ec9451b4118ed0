#include "kit/GridModel.h"

#include "kit/Money.h"
#include "kit/NumberFormat.h"

#include <QDate>
#include <QThread>
#include <cmath>
#include <numeric>
#include <optional>

namespace kit {

namespace {

// Past this share of the rows a filter scans whole column buffers rather than single cells.
constexpr int scanDivisor = 16;

bool refines(const QByteArray& narrower, const QByteArray& wider) {
    return narrower.contains(wider);
}

// A date as the grid shows it ("dd/MM/yyyy"), written straight into the folded text; false
// for a year that format would not write in four digits.
bool appendShownDate(QByteArray& out, std::int32_t julianDay) {
    int year = 0;
    int month = 0;
    int day = 0;
    QDate::fromJulianDay(julianDay).getDate(&year, &month, &day);
    if (year < 1000 || year > 9999)
        return false;
    const char text[10] = {char('0' + day / 10),    char('0' + day % 10),        '/',
                           char('0' + month / 10),  char('0' + month % 10),      '/',
                           char('0' + year / 1000), char('0' + year / 100 % 10), char('0' + year / 10 % 10),
                           char('0' + year % 10)};
    out.append(text, sizeof text);
    return true;
}

// The folded text of every cell of a column, as displayText() would show it. Texts and dates
// are folded from the column's own storage; other values go through their shown form.
// Returns nothing when cancelled (a text column, folded in a few milliseconds, is not stopped).
// It is written into the memory of room, an old column's text.
std::optional<FoldedColumn> foldColumn(const da::Column& values, const QString& format, const QLocale& locale,
                                       const std::atomic<bool>* cancelled, FoldedColumn&& room) {
    using Kind = da::Column::Kind;
    FoldedColumn folded = FoldedColumn::reusing(std::move(room));
    const int count = values.size();
    const Kind kind = values.kind();
    if (kind == Kind::Text) {
        if (cancelled && cancelled->load())
            return std::nullopt;
        folded.appendUtf8Cells(count, values.textBytes(), [&values](int row) {
            return values.isNull(row) ? QByteArrayView() : values.utf8(row);
        });
        return folded;
    }
    folded.reserve(count, qsizetype(count) * 11);
    QByteArray date;
    std::optional<NumberShaper> shaper;
    if (!format.isEmpty())
        shaper.emplace(format, locale);
    for (int row = 0; row < count; ++row) {
        if ((row & 4095) == 0 && cancelled && cancelled->load())
            return std::nullopt;
        if (kind != Kind::Variant && values.isNull(row)) {
            folded.appendFoldedCell({});
            continue;
        }
        if (kind == Kind::Date) {
            date.clear();
            if (appendShownDate(date, values.julianDay(row))) {
                folded.appendFoldedCell(date);
                continue;
            }
        }
        if (shaper && (kind == Kind::Double || kind == Kind::Int || kind == Kind::Int64)) {
            folded.append((*shaper)(values.number(row)));
            continue;
        }
        folded.append(formatValue(values.at(row), format, locale));
    }
    return folded;
}

} // namespace

GridModel::GridModel(QObject* parent)
    : QAbstractTableModel(parent), cancelled_(std::make_shared<std::atomic<bool>>(false)) {
    // One core is left to the window, which may have to fold a column itself when the user
    // types into it before its turn came.
    pool_.setMaxThreadCount(qBound(1, QThread::idealThreadCount() - 1, 4));
}

GridModel::~GridModel() {
    cancelled_->store(true);
    pool_.waitForDone();
}

void GridModel::setSource(da::Dataset* dataset) {
    if (source_)
        source_->disconnect(this);
    source_ = dataset;
    if (dataset) {
        connect(dataset, &QAbstractItemModel::modelReset, this, &GridModel::resetFromSource);
        connect(dataset, &QAbstractItemModel::layoutChanged, this, &GridModel::resetFromSource);
        connect(dataset, &QAbstractItemModel::columnsInserted, this, &GridModel::resetFromSource);
        connect(dataset, &QAbstractItemModel::columnsRemoved, this, &GridModel::resetFromSource);
        connect(dataset, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) { sourceAboutToRemove(first, last); });
        connect(dataset, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) { sourceRemoved(first, last); });
        connect(dataset, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { sourceInserted(first, last); });
        connect(dataset, &QAbstractItemModel::dataChanged, this, &GridModel::sourceDataChanged);
    }
    resetFromSource();
}

void GridModel::setColumns(const QList<GridColumn>& columns) {
    beginResetModel();
    columns_ = columns;
    columnFilters_.clear();
    mapFields();
    dropSearchText();
    rows_.clear();
    applyFilterRows(false);
    endResetModel();
    scheduleBuild();
}

int GridModel::columnOf(const QString& field) const {
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void GridModel::setColumnVisible(int column, bool visible) {
    if (column < 0 || column >= columns_.size() || columns_[column].visible == visible)
        return;
    columns_[column].visible = visible;
    readyAnnounced_ = readyAnnounced_ && searchTextReady();
    // What can be searched changed with what can be seen.
    if (!filterText_.trimmed().isEmpty() || columnFilters_.contains(column))
        applyFilter(false);
    scheduleBuild();
}

void GridModel::setFilterText(const QString& text) {
    if (text == filterText_)
        return;
    filterText_ = text;
    applyFilter(true);
}

void GridModel::setColumnFilterText(int column, const QString& text) {
    if (column < 0 || column >= columns_.size() || text == columnFilters_.value(column))
        return;
    if (text.isEmpty())
        columnFilters_.remove(column);
    else
        columnFilters_.insert(column, text);
    applyFilter(true);
}

void GridModel::clearFilters() {
    if (filterText_.isEmpty() && columnFilters_.isEmpty())
        return;
    filterText_.clear();
    columnFilters_.clear();
    applyFilter(false);
}

void GridModel::setSummedFields(const QStringList& fields, const QVector<int>& decimals) {
    summedNames_ = fields;
    summedDecimals_ = decimals;
    summedDecimals_.resize(fields.size(), -1);
    mapFields();
    numbers_ = QVector<QVector<double>>(fields.size());
    numbersReady_ = QVector<bool>(fields.size(), false);
    scheduleBuild();
}

double GridModel::numberAt(int sourceRow, qsizetype sum) const {
    const int field = summedFields_[sum];
    const double number = field >= 0 ? source_->column(field).number(sourceRow) : 0.0;
    const int decimals = summedDecimals_[sum];
    if (decimals < 0)
        return number;
    // Kept as the whole number of units shown, so that the sum is the sum of the amounts shown.
    const std::optional<qint64> units = roundedUnits(number, decimals);
    return units ? double(*units) : qQNaN();
}

QVector<double> GridModel::sums() const {
    QVector<double> totals(summedFields_.size(), 0.0);
    if (!source_ || summedFields_.isEmpty())
        return totals;
    for (qsizetype i = 0; i < totals.size(); ++i) {
        readNumbers(i);
        const double* numbers = numbers_[i].constData();
        const int decimals = summedDecimals_[i];
        if (decimals < 0) {
            double total = 0.0;
            for (const int row : rows_)
                total += numbers[row];
            totals[i] = total;
            continue;
        }
        // Whole units add exactly; a value that has none (not finite, too large) spoils the sum.
        qint64 total = 0;
        bool valid = true;
        for (const int row : rows_) {
            const double units = numbers[row];
            valid = valid && !std::isnan(units) && !__builtin_add_overflow(total, qint64(units), &total);
        }
        totals[i] = valid ? double(total) / std::pow(10.0, decimals) : qQNaN();
    }
    return totals;
}

bool GridModel::searchTextReady() const {
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].visible && fieldOfColumn_[c] >= 0 && texts_[c].state != ColumnText::Ready)
            return false;
    return true;
}

bool GridModel::columnTextReady(int column) const {
    return column >= 0 && column < texts_.size() && texts_[column].state == ColumnText::Ready;
}

void GridModel::prepareColumn(int column) {
    if (!source_ || column < 0 || column >= columns_.size() || !columns_[column].visible ||
        fieldOfColumn_[column] < 0)
        return;
    ensureText(column);
    announceIfReady();
}

int GridModel::sourceRow(int row) const {
    if (row < 0 || row >= rows_.size())
        return -1;
    return rows_[row];
}

int GridModel::rowOf(int sourceRow) const {
    if (sourceRow < 0)
        return -1;
    // Shown rows keep the source order, so the list is sorted.
    const auto it = std::lower_bound(rows_.cbegin(), rows_.cend(), sourceRow);
    return it != rows_.cend() && *it == sourceRow ? int(it - rows_.cbegin()) : -1;
}

QString GridModel::displayText(int sourceRow, int column) const {
    if (!source_ || column < 0 || column >= columns_.size())
        return {};
    return formatValue(source_->value(sourceRow, fieldOfColumn_[column]), columns_[column].format);
}

QVariant GridModel::value(int sourceRow, int column) const {
    if (!source_ || column < 0 || column >= columns_.size() || fieldOfColumn_[column] < 0)
        return {};
    return source_->value(sourceRow, fieldOfColumn_[column]);
}

void GridModel::mapFields() {
    fieldOfColumn_.clear();
    for (const GridColumn& column : columns_)
        fieldOfColumn_ << (source_ ? source_->fieldIndex(column.field) : -1);
    summedFields_.clear();
    for (const QString& field : std::as_const(summedNames_))
        summedFields_ << (source_ ? source_->fieldIndex(field) : -1);
}

void GridModel::resetFromSource() {
    beginResetModel();
    mapFields();
    dropSearchText();
    rows_.clear();
    applyFilterRows(false);
    endResetModel();
    scheduleBuild();
}

// ---- Filtering

QVector<GridModel::Term> GridModel::currentTerms() const {
    QVector<Term> terms;
    const QString all = filterText_.trimmed();
    if (!all.isEmpty())
        terms.append({-1, foldedUtf8(all)});
    for (auto it = columnFilters_.cbegin(); it != columnFilters_.cend(); ++it) {
        const QString text = it.value().trimmed();
        if (text.isEmpty() || !columns_[it.key()].visible || fieldOfColumn_[it.key()] < 0)
            continue;
        terms.append({it.key(), foldedUtf8(text)});
    }
    // Folding may leave nothing (a lone accent): such a term keeps every row.
    terms.removeIf([](const Term& term) { return term.needle.isEmpty(); });
    std::sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) { return a.column < b.column; });
    return terms;
}

void GridModel::applyFilter(bool narrow) {
    const QVector<Term> terms = currentTerms();
    if (narrow && terms == appliedTerms_)
        return;
    beginResetModel();
    applyFilterRows(narrow);
    endResetModel();
    announceIfReady();
}

void GridModel::applyFilterRows(bool narrow) {
    const QVector<Term> terms = currentTerms();
    const int count = source_ ? source_->count() : 0;
    if (terms.isEmpty()) {
        rows_.resize(count);
        std::iota(rows_.begin(), rows_.end(), 0);
        appliedTerms_.clear();
        return;
    }
    // A text that only grows keeps a subset of what it kept: look only at those rows.
    bool haveCandidates = false;
    QVector<Term> todo = terms;
    if (narrow && !appliedTerms_.isEmpty() &&
        std::all_of(appliedTerms_.cbegin(), appliedTerms_.cend(), [&terms](const Term& old) {
            return std::any_of(terms.cbegin(), terms.cend(), [&old](const Term& term) {
                return term.column == old.column && refines(term.needle, old.needle);
            });
        })) {
        haveCandidates = true;
        todo.removeIf([this](const Term& term) { return appliedTerms_.contains(term); });
    }
    if (!haveCandidates)
        rows_.clear();
    for (const Term& term : std::as_const(todo)) {
        if (term.column >= 0) {
            ensureText(term.column);
        } else {
            for (int c = 0; c < columns_.size(); ++c)
                if (columns_[c].visible)
                    ensureText(c);
        }
    }
    for (const Term& term : std::as_const(todo)) {
        if (haveCandidates && rows_.size() < count / scanDivisor) {
            rows_.removeIf([this, &term](int row) { return !termMatches(term, row); });
            continue;
        }
        std::vector<char> hits(std::size_t(count), 0);
        scanTerm(term, hits);
        if (haveCandidates) {
            rows_.removeIf([&hits](int row) { return !hits[std::size_t(row)]; });
        } else {
            for (int row = 0; row < count; ++row)
                if (hits[std::size_t(row)])
                    rows_.append(row);
            haveCandidates = true;
        }
    }
    appliedTerms_ = terms;
}

bool GridModel::termMatches(const Term& term, int sourceRow) const {
    if (term.column >= 0)
        return texts_[term.column].text.contains(sourceRow, term.needle);
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].visible && fieldOfColumn_[c] >= 0 && texts_[c].text.contains(sourceRow, term.needle))
            return true;
    return false;
}

void GridModel::scanTerm(const Term& term, std::vector<char>& hits) const {
    if (term.column >= 0) {
        texts_[term.column].text.scan(term.needle, hits);
        return;
    }
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].visible && fieldOfColumn_[c] >= 0)
            texts_[c].text.scan(term.needle, hits);
}

bool GridModel::rowMatches(int sourceRow) const {
    for (const Term& term : appliedTerms_)
        if (!termMatches(term, sourceRow))
            return false;
    return true;
}

// ---- Following the source

void GridModel::sourceAboutToRemove(int first, int last) {
    emit sourceRowsChanging();
    const auto from = std::lower_bound(rows_.cbegin(), rows_.cend(), first);
    const auto to = std::lower_bound(from, rows_.cend(), last + 1);
    pendingRemovalFirst_ = int(from - rows_.cbegin());
    pendingRemovalLast_ = int(to - rows_.cbegin()) - 1;
    if (pendingRemovalFirst_ <= pendingRemovalLast_)
        beginRemoveRows({}, pendingRemovalFirst_, pendingRemovalLast_);
}

void GridModel::sourceRemoved(int first, int last) {
    const int count = last - first + 1;
    bool requeued = false;
    for (int c = 0; c < texts_.size(); ++c) {
        ColumnText& text = texts_[c];
        if (text.state == ColumnText::Ready) {
            text.text.remove(first, count);
        } else if (text.state == ColumnText::Building) {
            // The rows it was built from moved: build it again.
            text.state = ColumnText::Queued;
            text.ticket = 0;
            requeued = true;
        }
    }
    if (requeued)
        changedWhileBuilding_.clear();
    for (qsizetype i = 0; i < numbers_.size(); ++i)
        if (numbersReady_[i])
            numbers_[i].remove(first, count);
    const bool removing = pendingRemovalFirst_ <= pendingRemovalLast_;
    const int at = pendingRemovalFirst_;
    if (removing)
        rows_.remove(at, pendingRemovalLast_ - pendingRemovalFirst_ + 1);
    for (int i = at; i < rows_.size(); ++i)
        rows_[i] -= count;
    pendingRemovalFirst_ = pendingRemovalLast_ = -1;
    if (removing)
        endRemoveRows();
    if (requeued)
        scheduleBuild();
    emit sourceRowsChanged();
}

void GridModel::sourceInserted(int first, int last) {
    emit sourceRowsChanging();
    const int count = last - first + 1;
    bool requeued = false;
    for (int c = 0; c < texts_.size(); ++c) {
        ColumnText& text = texts_[c];
        if (text.state == ColumnText::Ready) {
            QList<QByteArray> cells;
            for (int row = first; row <= last; ++row)
                cells << foldedUtf8(displayText(row, c));
            text.text.insert(first, cells);
        } else if (text.state == ColumnText::Building) {
            text.state = ColumnText::Queued;
            text.ticket = 0;
            requeued = true;
        }
    }
    if (requeued)
        changedWhileBuilding_.clear();
    for (qsizetype i = 0; i < numbers_.size(); ++i) {
        if (!numbersReady_[i])
            continue;
        numbers_[i].insert(first, count, 0.0);
        for (int row = first; row <= last; ++row)
            numbers_[i][row] = numberAt(row, i);
    }
    // The rows behind the new ones move down first, so the shown rows stay the same rows.
    const int at = int(std::lower_bound(rows_.cbegin(), rows_.cend(), first) - rows_.cbegin());
    for (int i = at; i < rows_.size(); ++i)
        rows_[i] += count;
    QVector<int> shown;
    for (int row = first; row <= last; ++row)
        if (rowMatches(row))
            shown << row;
    if (!shown.isEmpty()) {
        beginInsertRows({}, at, at + int(shown.size()) - 1);
        rows_.insert(at, shown.size(), 0);
        std::copy(shown.cbegin(), shown.cend(), rows_.begin() + at);
        endInsertRows();
    }
    if (requeued)
        scheduleBuild();
    emit sourceRowsChanged();
}

void GridModel::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                  const QList<int>& roles) {
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    emit sourceRowsChanging();
    for (qsizetype i = 0; i < numbers_.size(); ++i) {
        const int field = summedFields_[i];
        if (numbersReady_[i] && field >= topLeft.column() && field <= bottomRight.column())
            for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                numbers_[i][row] = numberAt(row, i);
    }
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        int firstColumn = -1;
        int lastColumn = -1;
        for (int c = 0; c < columns_.size(); ++c) {
            const int field = fieldOfColumn_[c];
            if (field < topLeft.column() || field > bottomRight.column())
                continue;
            if (firstColumn < 0)
                firstColumn = c;
            lastColumn = c;
            ColumnText& text = texts_[c];
            if (text.state == ColumnText::Ready)
                text.text.replace(row, displayText(row, c));
            else if (text.state == ColumnText::Building)
                changedWhileBuilding_.insert(row);
        }
        if (firstColumn < 0)
            continue;
        const int at = int(std::lower_bound(rows_.cbegin(), rows_.cend(), row) - rows_.cbegin());
        const bool shown = at < rows_.size() && rows_[at] == row;
        const bool matching = rowMatches(row);
        if (shown && matching) {
            emit dataChanged(index(at, firstColumn), index(at, lastColumn), roles);
        } else if (shown) {
            beginRemoveRows({}, at, at);
            rows_.remove(at);
            endRemoveRows();
        } else if (matching) {
            beginInsertRows({}, at, at);
            rows_.insert(at, row);
            endInsertRows();
        }
    }
    emit sourceRowsChanged();
}

// ---- Building the search text

void GridModel::dropSearchText() {
    // Builds still running for the old rows stop at their next check.
    cancelled_->store(true);
    cancelled_ = std::make_shared<std::atomic<bool>>(false);
    spare_.resize(texts_.size());
    for (qsizetype c = 0; c < texts_.size(); ++c)
        if (texts_[c].state == ColumnText::Ready)
            spare_[c] = std::move(texts_[c].text);
    texts_ = QVector<ColumnText>(columns_.size());
    changedWhileBuilding_.clear();
    numbers_ = QVector<QVector<double>>(summedNames_.size());
    numbersReady_ = QVector<bool>(summedNames_.size(), false);
    readyAnnounced_ = false;
}

void GridModel::ensureText(int column) {
    ColumnText& text = texts_[column];
    if (text.state == ColumnText::Ready)
        return;
    // Typed before the worker was done: build it here, the worker's result is then dropped.
    text.text = FoldedColumn();
    if (source_ && fieldOfColumn_[column] >= 0)
        text.text = *foldColumn(source_->column(fieldOfColumn_[column]), columns_[column].format, QLocale(),
                                nullptr, takeSpare(column));
    else
        for (int row = 0, count = source_ ? source_->count() : 0; row < count; ++row)
            text.text.appendFoldedCell({});
    text.state = ColumnText::Ready;
    text.ticket = 0;
}

void GridModel::scheduleBuild() {
    bool queued = numbersReady_.contains(false);
    for (int c = 0; c < columns_.size(); ++c) {
        if (!columns_[c].visible || fieldOfColumn_[c] < 0)
            continue;
        ColumnText& text = texts_[c];
        if (text.state == ColumnText::Missing)
            text.state = ColumnText::Queued;
        queued = queued || text.state == ColumnText::Queued;
    }
    if (!queued) {
        announceIfReady();
        return;
    }
    if (!buildScheduled_) {
        buildScheduled_ = true;
        QMetaObject::invokeMethod(this, &GridModel::startNextBuild, Qt::QueuedConnection);
    }
}

// The footer's numbers are read on this thread: reading is all their cost, so a worker
// would gain nothing. A sum asked for before its turn reads them at once.
void GridModel::readNumbers(qsizetype sum) const {
    if (numbersReady_[sum])
        return;
    const int count = source_ ? source_->count() : 0;
    const int field = summedFields_[sum];
    QVector<double>& numbers = numbers_[sum];
    numbers.fill(0.0, count);
    if (field >= 0) {
        const da::Column& values = source_->column(field);
        const int decimals = summedDecimals_[sum];
        for (int row = 0; row < count; ++row) {
            const double number = values.number(row);
            if (decimals < 0) {
                numbers[row] = number;
                continue;
            }
            const std::optional<qint64> units = roundedUnits(number, decimals);
            numbers[row] = units ? double(*units) : qQNaN();
        }
    }
    numbersReady_[sum] = true;
}

bool GridModel::buildNumbers() {
    const qsizetype sum = numbersReady_.indexOf(false);
    if (sum < 0)
        return false;
    readNumbers(sum);
    return true;
}

void GridModel::startNextBuild() {
    buildScheduled_ = false;
    if (buildNumbers()) {
        scheduleBuild();
        return;
    }
    int column = -1;
    for (int c = 0; c < columns_.size() && column < 0; ++c) {
        if (texts_[c].state != ColumnText::Queued)
            continue;
        if (columns_[c].visible && fieldOfColumn_[c] >= 0)
            column = c;
        else
            texts_[c].state = ColumnText::Missing;
    }
    if (column < 0 || !source_ || running_ >= pool_.maxThreadCount())
        return;
    // The worker gets its own copy of the column: copying is quick (the texts are shared),
    // formatting and folding are not, and the dataset may change while it works.
    auto values = std::make_shared<const da::Column>(source_->column(fieldOfColumn_[column]));
    ColumnText& text = texts_[column];
    text.state = ColumnText::Building;
    text.ticket = nextTicket_++;
    const quint64 ticket = text.ticket;
    const QString format = columns_[column].format;
    const QLocale locale;
    auto room = std::make_shared<FoldedColumn>(takeSpare(column));
    ++running_;
    pool_.start([this, column, ticket, values, format, locale, room, cancelled = cancelled_] {
        std::optional<FoldedColumn> built =
            foldColumn(*values, format, locale, cancelled.get(), std::move(*room));
        const auto folded = built ? std::make_shared<FoldedColumn>(std::move(*built)) : nullptr;
        // Always answered, so the model knows the thread is free again.
        QMetaObject::invokeMethod(
            this, [this, column, ticket, folded] { install(column, ticket, folded); }, Qt::QueuedConnection);
    });
    // One column per turn of the event loop keeps the window responsive while copying.
    scheduleBuild();
}

void GridModel::install(int column, quint64 ticket, const std::shared_ptr<FoldedColumn>& folded) {
    --running_;
    if (!folded || column >= texts_.size() || texts_[column].state != ColumnText::Building ||
        texts_[column].ticket != ticket || !source_ || folded->size() != source_->count()) {
        scheduleBuild();
        return;
    }
    ColumnText& text = texts_[column];
    text.text = std::move(*folded);
    for (int row : std::as_const(changedWhileBuilding_))
        text.text.replace(row, displayText(row, column));
    text.state = ColumnText::Ready;
    text.ticket = 0;
    if (std::none_of(texts_.cbegin(), texts_.cend(),
                     [](const ColumnText& t) { return t.state == ColumnText::Building; }))
        changedWhileBuilding_.clear();
    scheduleBuild();
}

FoldedColumn GridModel::takeSpare(int column) {
    return column < spare_.size() ? std::move(spare_[column]) : FoldedColumn();
}

void GridModel::announceIfReady() {
    if (readyAnnounced_ || !searchTextReady())
        return;
    readyAnnounced_ = true;
    spare_.clear();
    emit searchTextBuilt();
}

// ---- Item model

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !source_)
        return {};
    const int row = sourceRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return displayText(row, index.column());
    case Qt::EditRole:
        return source_->value(row, fieldOfColumn_[index.column()]);
    case Qt::TextAlignmentRole: {
        const bool number = isNumeric(source_->value(row, fieldOfColumn_[index.column()]));
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_[section].caption;
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QString(); // the row indicator draws itself
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace kit
