/*
 * Stores table data column by column in compact form. Each Column keeps one null bit per row plus
 * one typed array chosen by its kind: 32-bit ints for Int and for Date as a Julian day, 64-bit
 * ints, doubles, or a UTF-8 buffer addressed by offset and length spans. A column falls back to a
 * vector of QVariants once a value of another kind arrives. An Empty column takes its kind from
 * its first non-null value. ColumnStore holds the columns and a row count and forwards row
 * operations to each column. Text bytes that are replaced or removed are counted as unused and
 * reclaimed by compaction.
 */
#include "dataaccess/ColumnStore.h"

#include <QAnyStringView>
#include <QDate>
#include <limits>

namespace da {

namespace {

// Writes text as UTF-8 at the end of the buffer; a lone surrogate becomes U+FFFD, as
// QString::toUtf8 does.
void writeUtf8(PlainArray<char>& out, QStringView text) {
    // Reserves the worst case of three bytes per UTF-16 unit, which always suffices because a
    // surrogate pair is two units for four bytes. The buffer is trimmed to what was written at the
    // end.
    auto* d = reinterpret_cast<unsigned char*>(out.extend(std::size_t(text.size()) * 3));
    const char16_t* p = text.utf16();
    const char16_t* end = p + text.size();
    while (p < end) {
        // Most texts are plain ASCII: four characters at a time while they are.
        while (end - p >= 4 && ((p[0] | p[1] | p[2] | p[3]) & 0xFF80) == 0) {
            d[0] = static_cast<unsigned char>(p[0]);
            d[1] = static_cast<unsigned char>(p[1]);
            d[2] = static_cast<unsigned char>(p[2]);
            d[3] = static_cast<unsigned char>(p[3]);
            d += 4;
            p += 4;
        }
        if (p == end)
            break;
        char32_t c = *p++;
        if (c < 0x80) {
            *d++ = static_cast<unsigned char>(c);
            continue;
        }
        // Two-byte form: U+00E9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
        if (c < 0x800) {
            *d++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
                c = QChar::surrogateToUcs4(char16_t(c), *p++);
                *d++ = static_cast<unsigned char>(0xF0 | (c >> 18));
                *d++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
                *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
                *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
                continue;
            }
            // A lone low surrogate, or a high one not followed by a low one, is written as U+FFFD
            // in three bytes.
            c = QChar::ReplacementCharacter;
        }
        *d++ = static_cast<unsigned char>(0xE0 | (c >> 12));
        *d++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *d++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    out.truncate(std::size_t(reinterpret_cast<char*>(d) - out.data()));
}

} // namespace

Column::Column(QMetaType nullType, Kind kind) : nullType_(nullType) {
    becomeKind(kind);
}

// Only these exact types map to plain kinds; any other type, such as a QByteArray, makes the value
// a Variant.
Column::Kind Column::kindOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
        return Kind::Int;
    case QMetaType::LongLong:
        return Kind::Int64;
    case QMetaType::Double:
        return Kind::Double;
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        // A date is stored as its Julian day in 32 bits, so an invalid date or one whose day does
        // not fit in int32 must stay a QVariant.
        const qint64 day = date.isValid() ? date.toJulianDay() : 0;
        const bool fits = date.isValid() && day >= std::numeric_limits<std::int32_t>::min() &&
                          day <= std::numeric_limits<std::int32_t>::max();
        return fits ? Kind::Date : Kind::Variant;
    }
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Variant;
    }
}

// A Variant column keeps nulls inside its QVariants. A plain kind answers a set null bit with a
// null QVariant of the column's nullType, so nulls read back with the column's type.
QVariant Column::at(int row) const {
    const auto r = std::size_t(row);
    if (kind_ == Kind::Variant)
        return variants_[r];
    if (nulls_[r])
        return QVariant(nullType_);
    switch (kind_) {
    case Kind::Int:
        return QVariant(int(ints_[r]));
    case Kind::Int64:
        return QVariant(longs_[r]);
    case Kind::Double:
        return QVariant(doubles_[r]);
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(ints_[r]));
    case Kind::Text:
        return QVariant(QString::fromUtf8(utf8_.data() + spans_[r].offset, spans_[r].length));
    case Kind::Empty:
    case Kind::Variant:
        break;
    }
    return QVariant(nullType_);
}

double Column::number(int row) const {
    const auto r = std::size_t(row);
    if (kind_ != Kind::Variant && nulls_[r])
        return 0.0;
    switch (kind_) {
    case Kind::Int:
        return ints_[r];
    case Kind::Int64:
        return double(longs_[r]);
    case Kind::Double:
        return doubles_[r];
    default:
        return at(row).toDouble();
    }
}

// Null matches only null, judged by the null bit. When the probe's type suits the column's kind,
// the stored form is compared directly: an Int column compares through toLongLong, so a LongLong 5
// matches a stored int 5, and text is compared as UTF-8 against UTF-16 without decoding.
bool Column::matches(int row, const QVariant& value) const {
    const auto r = std::size_t(row);
    if (value.isNull())
        return nulls_[r];
    if (nulls_[r])
        return false;
    const int type = value.typeId();
    switch (kind_) {
    case Kind::Int:
        if (type == QMetaType::Int || type == QMetaType::LongLong)
            return ints_[r] == value.toLongLong();
        break;
    case Kind::Int64:
        if (type == QMetaType::Int || type == QMetaType::LongLong)
            return longs_[r] == value.toLongLong();
        break;
    case Kind::Double:
        if (type == QMetaType::Double)
            return doubles_[r] == value.toDouble();
        break;
    case Kind::Date:
        if (type == QMetaType::QDate)
            return value.toDate().toJulianDay() == ints_[r];
        break;
    case Kind::Text:
        if (type == QMetaType::QString)
            return QAnyStringView::equal(QUtf8StringView(utf8_.data() + spans_[r].offset, spans_[r].length),
                                         QStringView(*static_cast<const QString*>(value.constData())));
        break;
    case Kind::Empty:
    case Kind::Variant:
        break;
    }
    // The fallback accepts equal variants or equal text forms, so an int 12 probed against a Text
    // row holding "12" matches.
    const QVariant have = at(row);
    return have == value || have.toString() == value.toString();
}

// Sets the kind and fills its array with zeros up to the current row count, leaving the null bits
// untouched. It is called on construction and when an Empty column takes its first value, where
// every existing row is null.
void Column::becomeKind(Kind kind) {
    kind_ = kind;
    const std::size_t n = nulls_.size();
    switch (kind) {
    case Kind::Int:
    case Kind::Date:
        ints_.assign(n, 0);
        break;
    case Kind::Int64:
        longs_.assign(n, 0);
        break;
    case Kind::Double:
        doubles_.assign(n, 0.0);
        break;
    case Kind::Text:
        spans_.assign(n, Span{0, 0});
        break;
    case Kind::Variant:
        variants_.assign(n, QVariant(nullType_));
        break;
    case Kind::Empty:
        break;
    }
}

// Every row is converted through at() before the typed arrays are released, so nulls become null
// QVariants of nullType and text is decoded.
void Column::becomeVariants() {
    std::vector<QVariant> values;
    values.reserve(nulls_.size());
    for (int row = 0; row < size(); ++row)
        values.push_back(at(row));
    ints_ = {};
    longs_ = {};
    doubles_ = {};
    spans_ = {};
    utf8_ = {};
    unusedText_ = 0;
    kind_ = Kind::Variant;
    variants_ = std::move(values);
}

// Appends only when the QVariant holds exactly that type, reading its payload in place through
// constData(). A false return lets append fall back to the general path.
template <typename T, typename Stored>
bool Column::appendPlain(const QVariant& value, int type, PlainArray<Stored>& values) {
    if (value.typeId() != type)
        return false;
    values.push_back(Stored(*static_cast<const T*>(value.constData())));
    nulls_.push_back(false);
    return true;
}

// Anything that misses the fast path (a null, another type, an out-of-range date, text past the
// limit) first appends a null row. set() on that row then converts the column as needed.
void Column::append(const QVariant& value) {
    // The common case while loading: a value of the column's own kind.
    if (!value.isNull()) {
        switch (kind_) {
        case Kind::Int:
            if (appendPlain<int>(value, QMetaType::Int, ints_))
                return;
            break;
        case Kind::Int64:
            if (appendPlain<qlonglong>(value, QMetaType::LongLong, longs_))
                return;
            break;
        case Kind::Double:
            if (appendPlain<double>(value, QMetaType::Double, doubles_))
                return;
            break;
        case Kind::Date:
            if (value.typeId() == QMetaType::QDate) {
                const QDate& date = *static_cast<const QDate*>(value.constData());
                const qint64 day = date.toJulianDay();
                if (date.isValid() && day >= std::numeric_limits<std::int32_t>::min() &&
                    day <= std::numeric_limits<std::int32_t>::max()) {
                    ints_.push_back(std::int32_t(day));
                    nulls_.push_back(false);
                    return;
                }
            }
            break;
        case Kind::Text:
            if (value.typeId() == QMetaType::QString) {
                const QString& text = *static_cast<const QString*>(value.constData());
                // The byte limit is checked against the worst case of three bytes per UTF-16 unit
                // before anything is written. For example, 1000 units need room for 3000 bytes.
                if (qint64(utf8_.size()) + text.size() * 3 <= kMaxTextBytes) {
                    const std::size_t offset = utf8_.size();
                    writeUtf8(utf8_, text);
                    spans_.push_back(Span{std::uint32_t(offset), std::uint32_t(utf8_.size() - offset)});
                    nulls_.push_back(false);
                    return;
                }
            }
            break;
        default:
            break;
        }
    }
    appendNull();
    // A null goes through set only on a Variant column, so the stored QVariant keeps the caller's
    // own null value instead of the placeholder.
    if (!value.isNull() || kind_ == Kind::Variant)
        set(size() - 1, value);
}

// These helpers wrap a raw value in a QVariant and go through append, so they follow the same kind
// rules as any other value.
void Column::appendAsVariant(std::int32_t value) {
    append(QVariant(int(value)));
}

void Column::appendAsVariant(qint64 value) {
    append(QVariant(value));
}

void Column::appendAsVariant(double value) {
    append(QVariant(value));
}

void Column::appendJulianDayAsVariant(std::int32_t day) {
    append(QVariant(QDate::fromJulianDay(day)));
}

void Column::appendUtf8AsVariant(const char* data, qsizetype length) {
    append(QVariant(QString::fromUtf8(data, length)));
}

// Keeps the kind's array as long as the null bits by pushing a placeholder; an Empty column grows
// only its null bits.
void Column::appendNull() {
    nulls_.push_back(true);
    switch (kind_) {
    case Kind::Int:
    case Kind::Date:
        ints_.push_back(0);
        break;
    case Kind::Int64:
        longs_.push_back(0);
        break;
    case Kind::Double:
        doubles_.push_back(0.0);
        break;
    case Kind::Text:
        spans_.push_back(Span{0, 0});
        break;
    case Kind::Variant:
        variants_.emplace_back(nullType_);
        break;
    case Kind::Empty:
        break;
    }
}

// A Variant column stores the value as given and takes its null bit from it.
void Column::set(int row, const QVariant& value) {
    const auto r = std::size_t(row);
    if (kind_ == Kind::Variant) {
        variants_[r] = value;
        nulls_.set(r, value.isNull());
        return;
    }
    if (value.isNull()) {
        // Nulling a text row counts its bytes as unused and zeroes its span.
        if (kind_ == Kind::Text && !nulls_[r]) {
            unusedText_ += spans_[r].length;
            spans_[r] = Span{0, 0};
        }
        nulls_.set(r, true);
        return;
    }
    const Kind kind = kindOf(value);
    // An Empty column adopts the kind of its first non-null value; when that kind is Variant, the
    // recursive call takes the Variant branch.
    if (kind_ == Kind::Empty) {
        becomeKind(kind);
        if (kind_ == Kind::Variant) {
            set(row, value);
            return;
        }
    }
    // A value of another kind, or text past the byte limit, turns the whole column into QVariants.
    // For example, setting the double 2.5 into an Int column converts every row and then stores
    // 2.5 as a QVariant.
    if (kind != kind_ ||
        (kind == Kind::Text && qint64(utf8_.size()) + value.toString().size() * 3 > kMaxTextBytes)) {
        becomeVariants();
        set(row, value);
        return;
    }
    // The value is stored before the null bit is cleared, because storeText reads the old bit to
    // decide whether the replaced span becomes unused.
    store(row, value);
    nulls_.set(r, false);
}

void Column::store(int row, const QVariant& value) {
    const auto r = std::size_t(row);
    switch (kind_) {
    case Kind::Int:
        ints_[r] = value.toInt();
        break;
    case Kind::Int64:
        longs_[r] = value.toLongLong();
        break;
    case Kind::Double:
        doubles_[r] = value.toDouble();
        break;
    case Kind::Date:
        ints_[r] = std::int32_t(value.toDate().toJulianDay());
        break;
    case Kind::Text:
        storeText(row, QStringView(*static_cast<const QString*>(value.constData())));
        break;
    case Kind::Empty:
    case Kind::Variant:
        break;
    }
}

// New text is appended at the end rather than written in place, since lengths differ. The old
// span's bytes become unused unless the row was null. With 10000 bytes held, compaction runs once
// more than 5000 of them are unused, provided that is also above 4096.
void Column::storeText(int row, QStringView text) {
    const auto r = std::size_t(row);
    if (!nulls_[r])
        unusedText_ += spans_[r].length;
    const std::size_t offset = utf8_.size();
    writeUtf8(utf8_, text);
    spans_[r] = Span{std::uint32_t(offset), std::uint32_t(utf8_.size() - offset)};
    // Texts replaced one by one leave their old bytes behind: gather the live ones once the
    // dead ones weigh as much.
    if (unusedText_ > 4096 && unusedText_ * 2 > utf8_.size())
        compactText();
}

// Copies the live spans into a fresh buffer in row order and rewrites their offsets; null rows
// keep an offset with length 0.
void Column::compactText() {
    PlainArray<char> compact;
    compact.reserve(utf8_.size() - unusedText_);
    for (std::size_t r = 0; r < spans_.size(); ++r) {
        Span& span = spans_[r];
        const std::size_t offset = compact.size();
        if (!nulls_[r])
            compact.append(utf8_.data() + span.offset, span.length);
        span = Span{std::uint32_t(offset), nulls_[r] ? 0 : span.length};
    }
    utf8_ = std::move(compact);
    unusedText_ = 0;
}

// Erases the row from the kind's array and from the null bits. A removed text row's bytes stay in
// the buffer, counted as unused.
void Column::remove(int row) {
    const auto r = std::ptrdiff_t(row);
    switch (kind_) {
    case Kind::Int:
    case Kind::Date:
        ints_.erase(std::size_t(r));
        break;
    case Kind::Int64:
        longs_.erase(std::size_t(r));
        break;
    case Kind::Double:
        doubles_.erase(std::size_t(r));
        break;
    case Kind::Text:
        if (!nulls_[std::size_t(r)])
            unusedText_ += spans_[std::size_t(r)].length;
        spans_.erase(std::size_t(r));
        break;
    case Kind::Variant:
        variants_.erase(variants_.begin() + r);
        break;
    case Kind::Empty:
        break;
    }
    nulls_.erase(std::size_t(r));
}

// Shrinks by removing from the end and grows by appending nulls of nullType; on an Empty column
// growing adds only null bits.
void Column::resize(int rows) {
    while (size() > rows)
        remove(size() - 1);
    while (size() < rows)
        append(QVariant(nullType_));
}

// Text is compacted first so that shrinking utf8_ can release the dead bytes.
void Column::squeeze() {
    if (unusedText_ > 0)
        compactText();
    nulls_.shrink_to_fit();
    ints_.shrink_to_fit();
    longs_.shrink_to_fit();
    doubles_.shrink_to_fit();
    spans_.shrink_to_fit();
    utf8_.shrink_to_fit();
    variants_.shrink_to_fit();
}

// An estimate from capacities rather than sizes, so reserved room counts too, with the null bits
// at one bit each.
qint64 Column::bytes() const {
    qint64 total = qint64(nulls_.capacity() / 8) + qint64(ints_.capacity() * sizeof(std::int32_t)) +
                   qint64(longs_.capacity() * sizeof(qint64)) + qint64(doubles_.capacity() * sizeof(double)) +
                   qint64(spans_.capacity() * sizeof(Span)) + qint64(utf8_.capacity()) +
                   qint64(variants_.capacity() * sizeof(QVariant));
    // What the QVariants of a mixed column point to, roughly.
    for (const QVariant& value : variants_) {
        // Strings and byte arrays inside variants add their heap capacity plus a fixed 32 bytes;
        // other payloads count only the QVariant itself.
        if (value.typeId() == QMetaType::QString)
            total += 32 + 2 * static_cast<const QString*>(value.constData())->capacity();
        else if (value.typeId() == QMetaType::QByteArray)
            total += 32 + static_cast<const QByteArray*>(value.constData())->capacity();
    }
    return total;
}

ColumnStore::ColumnStore(std::vector<Column> columns) : columns_(std::move(columns)) {}

ColumnStore::ColumnStore(const QVector<QMetaType>& nullTypes) {
    columns_.reserve(std::size_t(nullTypes.size()));
    for (const QMetaType& type : nullTypes)
        columns_.emplace_back(type);
}

// Builds the row by asking every column for its value, so each null comes back typed by its
// column.
QVector<QVariant> ColumnStore::row(int row) const {
    QVector<QVariant> values;
    values.reserve(columnCount());
    for (const Column& column : columns_)
        values.append(column.at(row));
    return values;
}

void ColumnStore::appendRow(const QVector<QVariant>& values) {
    // QVector::value gives a null QVariant for a column past the end of values, so a short row
    // fills the remaining columns with nulls.
    appendRow([&values](int column) { return values.value(column); });
}

void ColumnStore::removeRow(int row) {
    for (Column& column : columns_)
        column.remove(row);
    // The count is lowered once, after every column has dropped the row.
    --rows_;
}

void ColumnStore::clearRows() {
    // Each column is replaced by a fresh one of the same null type, which drops its storage and
    // any Variant conversion.
    for (Column& column : columns_)
        column = Column(column.nullType());
    rows_ = 0;
}

// Dropping columns cuts from the end. New columns are default-built and padded with null rows up
// to rows_, so all columns keep the same length.
void ColumnStore::setColumnCount(int columns) {
    if (columns < columnCount()) {
        columns_.resize(std::size_t(columns));
        return;
    }
    while (columnCount() < columns) {
        columns_.emplace_back();
        columns_.back().resize(rows_);
    }
}

// Squeezes each column, compacting its text first, and then trims the column vector itself.
void ColumnStore::squeeze() {
    for (Column& column : columns_)
        column.squeeze();
    columns_.shrink_to_fit();
}

// Adds the Column objects' own capacity to each column's estimate.
qint64 ColumnStore::bytes() const {
    qint64 total = qint64(columns_.capacity() * sizeof(Column));
    for (const Column& column : columns_)
        total += column.bytes();
    return total;
}

} // namespace da
