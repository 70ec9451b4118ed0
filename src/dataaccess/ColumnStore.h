#pragma once

#include "dataaccess/NullBits.h"
#include "dataaccess/PlainArray.h"

#include <QByteArray>
#include <QDate>
#include <QMetaType>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <limits>
#include <vector>

namespace da {

// The values of one field for every row, kept compactly: a null bitmap, and whole numbers,
// amounts and dates as plain arrays, texts as UTF-8 in one buffer. A value becomes a QVariant
// again only when it is asked for, typed exactly as it was stored. A column takes the kind
// of its first non-null value; a later value of another type turns it into a plain list of
// QVariants, so nothing is ever converted.
class Column {
public:
    // The form the values are kept in, for code that walks a whole column without making a
    // QVariant per value.
    enum class Kind : std::uint8_t { Empty, Int, Int64, Double, Date, Text, Variant };

    // nullType: the type a null of this column carries (the statement's type for the column).
    explicit Column(QMetaType nullType = {}) : nullType_(nullType) {}
    // A column that takes values of one kind from the start, as a statement's result column
    // does: its nulls and its values are stored in that kind's form from the first row on.
    Column(QMetaType nullType, Kind kind);

    QMetaType nullType() const { return nullType_; }
    int size() const { return int(nulls_.size()); }
    QVariant at(int row) const;
    bool isNull(int row) const { return nulls_[row]; }
    // Whether the value at row equals the given one, as Dataset::find compares.
    bool matches(int row, const QVariant& value) const;

    void append(const QVariant& value);
    // Appends a value without a QVariant in between; a column of another kind takes it as the
    // QVariant that append() would have been given.
    void appendNull();
    void appendInt(std::int32_t value);
    void appendInt64(qint64 value);
    void appendDouble(double value);
    void appendJulianDay(std::int32_t day);
    void appendUtf8(const char* data, qsizetype length);
    void set(int row, const QVariant& value);
    void remove(int row);
    void resize(int rows);
    // Gives back the room kept for growth once a load is over.
    void squeeze();
    // Heap bytes held (capacity, not only what is in use).
    qint64 bytes() const;

    // The readers below are only for a non-null row of the column's kind.
    Kind kind() const { return kind_; }
    QByteArrayView utf8(int row) const { // Text
        const Span span = spans_[std::size_t(row)];
        return {utf8_.data() + span.offset, qsizetype(span.length)};
    }
    std::int32_t julianDay(int row) const { return ints_[std::size_t(row)]; } // Date
    qsizetype textBytes() const { return qsizetype(utf8_.size()); } // at least the sum of the utf8() sizes
    // Any row's value as a number, as QVariant::toDouble() gives it (0 for a null).
    double number(int row) const;

    // The most bytes of text one column holds (its offsets are 32-bit).
    static constexpr qint64 kMaxTextBytes = std::numeric_limits<std::uint32_t>::max();

private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };

    static Kind kindOf(const QVariant& value);
    void becomeVariants();
    void becomeKind(Kind kind);
    void store(int row, const QVariant& value);
    // Appends a non-null value held as a T when it has that type; false otherwise.
    template <typename T, typename Stored>
    bool appendPlain(const QVariant& value, int type, PlainArray<Stored>& values);
    void storeText(int row, QStringView text);
    // What a typed append does with a value of another kind than the column's: out of line, so
    // that the typed appends a listing makes for every value stay small enough to be inlined.
    [[gnu::noinline]] void appendAsVariant(std::int32_t value);
    [[gnu::noinline]] void appendAsVariant(qint64 value);
    [[gnu::noinline]] void appendAsVariant(double value);
    [[gnu::noinline]] void appendJulianDayAsVariant(std::int32_t day);
    [[gnu::noinline]] void appendUtf8AsVariant(const char* data, qsizetype length);
    void compactText();

    QMetaType nullType_;
    Kind kind_ = Kind::Empty;
    NullBits nulls_;
    PlainArray<std::int32_t> ints_; // Int, and Date as the Julian day
    PlainArray<qint64> longs_;
    PlainArray<double> doubles_;
    PlainArray<Span> spans_;
    PlainArray<char> utf8_;
    std::size_t unusedText_ = 0; // bytes of texts since replaced
    std::vector<QVariant> variants_;
};

inline void Column::appendInt(std::int32_t value) {
    if (kind_ != Kind::Int)
        return appendAsVariant(value);
    ints_.push_back(value);
    nulls_.push_back(false);
}

inline void Column::appendInt64(qint64 value) {
    if (kind_ != Kind::Int64)
        return appendAsVariant(value);
    longs_.push_back(value);
    nulls_.push_back(false);
}

inline void Column::appendDouble(double value) {
    if (kind_ != Kind::Double)
        return appendAsVariant(value);
    doubles_.push_back(value);
    nulls_.push_back(false);
}

inline void Column::appendJulianDay(std::int32_t day) {
    if (kind_ != Kind::Date)
        return appendJulianDayAsVariant(day);
    ints_.push_back(day);
    nulls_.push_back(false);
}

inline void Column::appendUtf8(const char* data, qsizetype length) {
    if (kind_ != Kind::Text || qint64(utf8_.size()) + length > kMaxTextBytes)
        return appendUtf8AsVariant(data, length);
    spans_.push_back(Span{std::uint32_t(utf8_.size()), std::uint32_t(length)});
    utf8_.append(data, std::size_t(length));
    nulls_.push_back(false);
}

// Rows stored as columns: the storage behind a Dataset.
class ColumnStore {
public:
    ColumnStore() = default;
    explicit ColumnStore(const QVector<QMetaType>& nullTypes);
    // Columns made for the kinds of values they will take (a statement's result columns).
    explicit ColumnStore(std::vector<Column> columns);

    int rowCount() const { return rows_; }
    int columnCount() const { return int(columns_.size()); }
    QVariant value(int row, int column) const { return columns_[column].at(row); }
    const Column& column(int column) const { return columns_[column]; }
    QVector<QVariant> row(int row) const;

    void set(int row, int column, const QVariant& value) { columns_[column].set(row, value); }
    // Missing values are nulls, extra ones are ignored.
    void appendRow(const QVector<QVariant>& values);
    // Appends a row whose value in each column is valueOf(column): no row object in between.
    template <class ValueOf> void appendRow(ValueOf valueOf) {
        for (int c = 0; c < int(columns_.size()); ++c)
            columns_[std::size_t(c)].append(valueOf(c));
        ++rows_;
    }
    // Appends a row that writeRow(columns) writes straight into the columns, exactly one value
    // in each.
    template <class WriteRow> void appendRowInPlace(WriteRow writeRow) {
        writeRow(columns_);
        ++rows_;
    }
    void removeRow(int row);
    void clearRows();
    // Keeps the rows; new columns are null, dropped columns go.
    void setColumnCount(int columns);
    void squeeze();
    qint64 bytes() const;

private:
    std::vector<Column> columns_;
    int rows_ = 0;
};

} // namespace da
