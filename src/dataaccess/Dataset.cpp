/*
 * Loads the rows of an SQL query into a table model and keeps a current row on them. fetch() runs
 * the query through a Cursor with the dataset's parameters, copying each row into a ColumnStore.
 * load() then swaps that store in with a model reset, and open() and refresh() differ only in
 * which row becomes current. Single rows are re-read with readRow(), through rowSql_ when set or
 * else through the dataset's own SQL wrapped as a derived table filtered on the key. fields_ and
 * fieldIndex_ are rebuilt together, and current_ is -1 exactly when no row is chosen. A dataset
 * built without a connection holds only what callers put in it.
 */
#include "dataaccess/Dataset.h"

#include "dataaccess/DbError.h"

#include <QElapsedTimer>

namespace da {

namespace {

// Inner double quotes are doubled, so a"b becomes "a""b"; the copy exists because replace()
// changes its string.
QString quotedName(const QString& name) {
    QString copy = name;
    return '"' + copy.replace('"', QStringLiteral("\"\"")) + '"';
}

// The words of an SQL text outside strings, quoted names, comments and parentheses, with
// where each starts.
QVector<QPair<QString, qsizetype>> topLevelWords(const QString& sql) {
    // Words are taken only at depth 0. A string, quoted name or comment left unclosed swallows the
    // rest of the text.
    QVector<QPair<QString, qsizetype>> words;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        // A doubled quote inside a literal ends one skip and starts another at once, so 'it''s' is
        // still skipped as a whole.
        if (c == '\'' || c == '"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const qsizetype end = sql.indexOf('\n', i);
            i = end < 0 ? n : end + 1;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            ++i;
        } else if (c.isLetter() || c == '_') {
            const qsizetype start = i;
            while (i < n && (sql[i].isLetterOrNumber() || sql[i] == '_' || sql[i] == '$'))
                ++i;
            if (depth == 0)
                words.append({sql.mid(start, i - start).toUpper(), start});
        } else {
            ++i;
        }
    }
    return words;
}

// The dataset's SQL as the body of a derived table: no final ';', and no final ORDER BY
// where the order cannot change which rows are in the set (no FIRST, SKIP, ROWS, OFFSET or
// FETCH): the engine would walk the whole ordering index instead of reading the one row.
QString derivedBody(const QString& sql) {
    QString body = sql.trimmed();
    while (body.endsWith(';'))
        body = body.chopped(1).trimmed();
    // For "select * from t order by a;" the loop sees ORDER at offset 16 and nothing of the
    // limits, so "select * from t" is returned.
    const auto words = topLevelWords(body);
    static const QStringList limits{"FIRST", "SKIP", "ROWS", "OFFSET", "FETCH"};
    qsizetype order = -1;
    for (qsizetype w = 0; w < words.size(); ++w) {
        // One limiting word anywhere at top level keeps the whole text, ORDER BY included. When
        // ORDER BY occurs more than once, the last one is cut.
        if (limits.contains(words[w].first))
            return body;
        if (words[w].first == QLatin1String("ORDER") && w + 1 < words.size() && words[w + 1].first == "BY")
            order = words[w].second;
    }
    return order < 0 ? body : body.left(order).trimmed();
}

// The clock is read only every 256 rows, and progress_ is called at most once per 50 ms.
constexpr int kRowsBetweenClockChecks = 256;
constexpr qint64 kProgressIntervalMs = 50;

} // namespace

// Closing the connection empties the dataset through onConnectionClosing().
Dataset::Dataset(Connection* connection, const QString& name, const QString& sql, QObject* parent)
    : QAbstractTableModel(parent), connection_(connection), name_(name), sql_(sql) {
    setObjectName(name);
    if (connection)
        connect(connection, &Connection::aboutToClose, this, &Dataset::onConnectionClosing);
}

// Open at once with fixed fields and no rows; open() and refresh() then return true without doing
// anything.
Dataset::Dataset(const QString& name, const QStringList& fields, QObject* parent)
    : QAbstractTableModel(parent), name_(name) {
    setObjectName(name);
    setFields(fields);
    open_ = true;
}

void Dataset::setSql(const QString& sql) {
    sql_ = sql;
}

void Dataset::setParam(const QString& name, const QVariant& value) {
    params_.insert(name, value);
}

QVariant Dataset::param(const QString& name) const {
    return params_.value(name);
}

void Dataset::clearParams() {
    params_.clear();
}

void Dataset::setKeyFields(const QStringList& fields) {
    keyFields_ = fields;
}

// With no key fields set, the first field serves as the key.
QStringList Dataset::keyFields() const {
    if (!keyFields_.isEmpty())
        return keyFields_;
    return fields_.isEmpty() ? QStringList() : QStringList{fields_.first()};
}

std::optional<Dataset::Loaded> Dataset::fetch() {
    // Asked again from an event handled during its own fetch: the fetch under way stands.
    if (fetching_)
        return std::nullopt;
    fetching_ = true;
    // Resets fetching_ on every way out of fetch, including a thrown DbError and an abandoned
    // load.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{fetching_};

    // An error in preparing or running the query throws out of fetch, and the model is left
    // unchanged.
    Cursor cursor(*connection_, sql_, params_);
    Loaded loaded{cursor.fields(), cursor.newStore()};
    QElapsedTimer clock;
    clock.start();
    qint64 lastReport = 0;
    int rows = 0;
    while (cursor.next()) {
        cursor.appendRowTo(loaded.store);
        // For example, at row 256 after 30 ms nothing is reported (30 − 0 < 50). At row 512 after
        // 60 ms progress_ gets 512 and lastReport becomes 60. A false answer drops every row read
        // so far.
        if (++rows % kRowsBetweenClockChecks == 0 && progress_ &&
            clock.elapsed() - lastReport >= kProgressIntervalMs) {
            lastReport = clock.elapsed();
            if (!progress_(rows))
                return std::nullopt;
        }
    }
    // Ends the read and commits the cursor's own transaction before the rows are handed over.
    cursor.finish();
    loaded.store.squeeze();
    return loaded;
}

// false means that nothing was loaded, because fetch was re-entered or stopped by progress_; the
// old rows stay.
bool Dataset::open() {
    if (!connection_)
        return true;
    std::optional<Loaded> loaded = fetch();
    if (!loaded)
        return false;
    load(std::move(*loaded), 0);
    return true;
}

// Does nothing on a dataset that is already closed and empty. currentRowChanged is sent only when
// a row was current.
void Dataset::close() {
    if (!open_ && store_.rowCount() == 0)
        return;
    beginResetModel();
    store_.clearRows();
    open_ = false;
    endResetModel();
    if (current_ != -1) {
        current_ = -1;
        emit currentRowChanged(-1);
    }
    emit closed();
}

void Dataset::onConnectionClosing() {
    if (connection_)
        close();
}

bool Dataset::refresh() {
    if (!connection_)
        return true;
    // The key is taken before the fetch, from the old rows. With no current row it is empty, and
    // the first row becomes current.
    const QVariantHash key = keyOf(current_);
    std::optional<Loaded> loaded = fetch();
    if (!loaded)
        return false;
    int preferred = 0;
    if (!key.isEmpty()) {
        // Find the row again by its key in the fresh result.
        QVector<QPair<int, QVariant>> wanted;
        // Key fields are looked up by exact name in the fresh field list. A field that is gone
        // gives -1, so no row matches and row 0 is kept.
        for (auto it = key.cbegin(); it != key.cend(); ++it)
            wanted.append({int(loaded->fields.indexOf(it.key())), it.value()});
        for (int r = 0; r < loaded->store.rowCount(); ++r) {
            bool same = true;
            for (const auto& [column, value] : wanted)
                same = same && column >= 0 && loaded->store.column(column).matches(r, value);
            if (same) {
                preferred = r;
                break;
            }
        }
    }
    load(std::move(*loaded), preferred);
    return true;
}

void Dataset::assign(const QStringList& fields, ColumnStore store) {
    load(Loaded{fields, std::move(store)}, 0);
}

void Dataset::load(Loaded loaded, int preferredRow) {
    beginResetModel();
    // fieldIndex_ is rebuilt only when the field list changed.
    if (loaded.fields != fields_) {
        fields_ = loaded.fields;
        fieldIndex_.clear();
        for (int i = 0; i < fields_.size(); ++i)
            fieldIndex_.insert(fields_[i], i);
    }
    store_ = std::move(loaded.store);
    open_ = true;
    // The preferred row is clamped: 7 with 5 rows gives 4, and with no rows the current row is -1.
    current_ = isEmpty() ? -1 : qBound(0, preferredRow, count() - 1);
    endResetModel();
    emit opened();
    // Announced even when the index is the same: the row under it may be another one.
    emit currentRowChanged(current_);
}

// Returns nullopt when the query gives no row. Only the first row read is used.
std::optional<Row> Dataset::readRow(const QVariantHash& key) const {
    QVariantHash params = params_;
    QString sql;
    // Key values join the dataset's parameters under their field names and override any parameter
    // of the same name.
    if (!rowSql_.isEmpty()) {
        sql = rowSql_;
        for (auto it = key.cbegin(); it != key.cend(); ++it)
            params.insert(it.key(), it.value());
    } else {
        // The dataset's own SQL as a derived table, its columns named as the dataset names
        // them (repeated names included), filtered on the key: the engine takes the
        // condition into the inner query, so an indexed key reads one row.
        QStringList columns;
        for (const QString& field : fields_)
            columns << quotedName(field);
        QStringList conditions;
        int k = 0;
        for (auto it = key.cbegin(); it != key.cend(); ++it, ++k) {
            // "=" rather than "is not distinct from": with a parameter the engine then
            // goes through the key's index.
            if (it.value().isNull()) {
                conditions << QStringLiteral("%1 is null").arg(quotedName(it.key()));
                continue;
            }
            // For fields ID and NAME with key {ID: 5}, the text is select * from (body) DS_ROW
            // ("ID", "NAME") where "ID" = :DS_ROW_KEY_0, with DS_ROW_KEY_0 set to 5.
            const QString placeholder = QStringLiteral("DS_ROW_KEY_%1").arg(k);
            conditions << QStringLiteral("%1 = :%2").arg(quotedName(it.key()), placeholder);
            params.insert(placeholder, it.value());
        }
        sql = QStringLiteral("select * from (\n%1\n) DS_ROW (%2) where %3")
                  .arg(derivedBody(sql_), columns.join(QStringLiteral(", ")),
                       conditions.join(QStringLiteral(" and ")));
    }
    Cursor cursor(*connection_, sql, params);
    if (!cursor.next())
        return std::nullopt;
    // Cursor columns the dataset does not have are ignored. Every dataset field must be given, and
    // the first one missing is named in the DbError.
    Row row(fields_.size());
    QVector<bool> given(fields_.size(), false);
    for (int c = 0; c < cursor.columnCount(); ++c) {
        const int column = fieldIndex(cursor.fields()[c]);
        if (column >= 0) {
            row[column] = cursor.value(c);
            given[column] = true;
        }
    }
    const int missing = int(given.indexOf(false));
    if (missing >= 0)
        throw DbError(
            tr("La lecture d'une ligne de « %1 » ne donne pas le champ « %2 ».").arg(name_, fields_[missing]),
            sql);
    return row;
}

// values is expected to hold one value per column. The whole row is announced as changed.
void Dataset::replaceRow(int row, const Row& values) {
    for (int c = 0; c < values.size(); ++c)
        store_.set(row, c, values[c]);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// A row no longer in the database is removed from the model, and false is returned for it.
bool Dataset::refreshRow(int row) {
    if (!connection_ || row < 0 || row >= count())
        return false;
    const std::optional<Row> fresh = readRow(keyOf(row));
    if (!fresh) {
        removeAt(row);
        return false;
    }
    replaceRow(row, *fresh);
    return true;
}

// The result is the row's index, or -1 when the key no longer selects a row.
int Dataset::refreshKey(const QVariantHash& key) {
    if (!connection_)
        return -1;
    if (!open_ || fields_.isEmpty()) {
        open();
        return find(key);
    }
    // The key's names are turned into the dataset's own spelling; columnOf() throws on a name it
    // cannot find.
    QVariantHash named;
    for (auto it = key.cbegin(); it != key.cend(); ++it)
        named.insert(fields_[columnOf(it.key())], it.value());
    // Three outcomes: a row gone from the database is removed here, a row present is replaced, and
    // a new one is appended.
    const int row = find(named);
    const std::optional<Row> fresh = readRow(named);
    if (!fresh) {
        if (row >= 0)
            removeAt(row);
        return -1;
    }
    if (row >= 0) {
        replaceRow(row, *fresh);
        return row;
    }
    return appendRow(*fresh);
}

void Dataset::refreshCurrentRow() {
    refreshRow(current_);
}

// An out-of-range row gives an empty key.
QVariantHash Dataset::keyOf(int row) const {
    QVariantHash key;
    if (row < 0 || row >= count())
        return key;
    for (const QString& field : keyFields()) {
        const int column = columnOf(field);
        key.insert(fields_[column], store_.value(row, column));
    }
    return key;
}

// "name" finds a field stored as "NAME". A mixed-case stored name is found only when written
// exactly.
int Dataset::fieldIndex(const QString& field) const {
    auto it = fieldIndex_.constFind(field);
    if (it != fieldIndex_.constEnd())
        return *it;
    // Field names are upper case in the database; callers may write them otherwise.
    it = fieldIndex_.constFind(field.toUpper());
    return it != fieldIndex_.constEnd() ? *it : -1;
}

// Gives -1 only while the dataset has no fields. Otherwise an unknown field asserts in debug
// builds and throws DbError.
int Dataset::columnOf(const QString& field) const {
    const int column = fieldIndex(field);
    if (column >= 0 || fields_.isEmpty())
        return column;
    const QString message = tr("Le jeu de données « %1 » n'a pas de champ « %2 ».").arg(name_, field);
    Q_ASSERT_X(false, "Dataset", qPrintable(message));
    throw DbError(message, sql_);
}

QVariant Dataset::value(int row, int field) const {
    if (row < 0 || row >= count() || field < 0 || field >= store_.columnCount())
        return {};
    return store_.value(row, field);
}

QVariant Dataset::value(int row, const QString& field) const {
    return value(row, columnOf(field));
}

Row Dataset::rowAt(int row) const {
    return row < 0 || row >= count() ? Row() : store_.row(row);
}

// The row is clamped: -5 gives 0 and 100 with 10 rows gives 9. The signal is sent only on a real
// change.
void Dataset::setCurrentRow(int row) {
    const int bounded = isEmpty() ? -1 : qBound(0, row, count() - 1);
    if (bounded == current_)
        return;
    current_ = bounded;
    emit currentRowChanged(current_);
}

QVariant Dataset::field(const QString& name) const {
    return value(current_, name);
}

QString Dataset::text(const QString& name) const {
    const QVariant v = field(name);
    return v.isNull() ? QString() : v.toString();
}

// Linear scan that returns the first matching row. An empty hash matches row 0 when there is one.
int Dataset::find(const QVariantHash& values) const {
    QVector<QPair<int, QVariant>> wanted;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const int column = columnOf(it.key());
        if (column < 0)
            return -1;
        wanted.append({column, it.value()});
    }
    for (int r = 0; r < count(); ++r) {
        bool same = true;
        for (const auto& [column, v] : wanted) {
            if (!store_.column(column).matches(r, v)) {
                same = false;
                break;
            }
        }
        if (same)
            return r;
    }
    return -1;
}

bool Dataset::locate(const QVariantHash& values) {
    const int row = find(values);
    if (row < 0)
        return false;
    setCurrentRow(row);
    return true;
}

void Dataset::setFields(const QStringList& fields) {
    beginResetModel();
    fields_ = fields;
    fieldIndex_.clear();
    for (int i = 0; i < fields_.size(); ++i)
        fieldIndex_.insert(fields_[i], i);
    store_.setColumnCount(int(fields_.size()));
    endResetModel();
}

int Dataset::appendRow(const Row& row) {
    const int index = count();
    beginInsertRows({}, index, index);
    store_.appendRow(row);
    open_ = true;
    endInsertRows();
    // The first row appended while no row is current becomes current.
    if (current_ < 0)
        setCurrentRow(index);
    return index;
}

void Dataset::setValue(int row, const QString& field, const QVariant& value) {
    const int column = columnOf(field);
    Q_ASSERT(row >= 0 && row < count());
    if (row < 0 || row >= count() || column < 0)
        return;
    store_.set(row, column, value);
    emit dataChanged(index(row, column), index(row, column));
}

void Dataset::removeRowAt(int row) {
    if (row < 0 || row >= count())
        return;
    removeAt(row);
}

// The caller guarantees that row is valid. With current row 5, removing row 2 makes it 4. Removing
// the current last row moves it to the new last row.
void Dataset::removeAt(int row) {
    beginRemoveRows({}, row, row);
    store_.removeRow(row);
    endRemoveRows();
    if (current_ > row) {
        --current_;
        emit currentRowChanged(current_);
    } else if (current_ == row) {
        // Announced even when the index stays: another row is under it now.
        current_ = isEmpty() ? -1 : qMin(row, count() - 1);
        emit currentRowChanged(current_);
    }
}

// Fields and the open state stay, and closed() is not sent.
void Dataset::clearRows() {
    beginResetModel();
    store_.clearRows();
    endResetModel();
    setCurrentRow(-1);
}

int Dataset::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int Dataset::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fields_.size());
}

// Only the display and edit roles carry a value.
QVariant Dataset::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value(index.row(), index.column());
    return {};
}

// Horizontal headers show field names; the base class answers everything else.
QVariant Dataset::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < fields_.size())
        return fields_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace da
