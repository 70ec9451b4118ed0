#include "kit/SearchText.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kit {

namespace {

// One folded unit per UTF-16 unit, 0 where the unit is dropped (combining accents, the
// separator). Built once: the Unicode tables are far too slow for millions of cells.
const char16_t* foldTable() {
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(0x10000);
        for (int code = 0; code < 0x10000; ++code) {
            QChar c(static_cast<char16_t>(code));
            if (c.isSurrogate()) {
                t[code] = char16_t(code);
                continue;
            }
            if (c.decompositionTag() == QChar::Canonical) {
                const QString parts = c.decomposition();
                c = parts.at(0);
                if (parts.size() > 1 && parts.at(0).decompositionTag() == QChar::Canonical)
                    c = parts.at(0).decomposition().at(0);
            }
            if (c.category() == QChar::Mark_NonSpacing || code == foldSeparator) {
                t[code] = 0;
                continue;
            }
            t[code] = c.toCaseFolded().unicode();
        }
        return t;
    }();
    return table.data();
}

char* writeUtf8(char* at, char16_t unit) {
    if (unit < 0x80) {
        *at++ = char(unit);
    } else if (unit < 0x800) {
        *at++ = char(0xc0 | (unit >> 6));
        *at++ = char(0x80 | (unit & 0x3f));
    } else {
        *at++ = char(0xe0 | (unit >> 12));
        *at++ = char(0x80 | ((unit >> 6) & 0x3f));
        *at++ = char(0x80 | (unit & 0x3f));
    }
    return at;
}

char lowerAscii(char code) {
    return (code >= 'A' && code <= 'Z') ? char(code + ('a' - 'A')) : code;
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xc0) == 0x80;
}

// Copies bytes from i on, lowered, for as long as they are plain ASCII other than the
// separator, many at a time; returns where it stopped. The rest is left to the caller.
qsizetype lowerPlainAscii(const unsigned char* bytes, qsizetype i, qsizetype size, char*& end) {
    char* at = end;
#if defined(__SSE2__)
    const __m128i separators = _mm_set1_epi8(foldSeparator);
    const __m128i beforeA = _mm_set1_epi8('A' - 1);
    const __m128i afterZ = _mm_set1_epi8('Z' + 1);
    const __m128i toLower = _mm_set1_epi8('a' - 'A');
    while (i + 16 <= size) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        if (_mm_movemask_epi8(chunk) | _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, separators)))
            break;
        // As signed bytes plain ASCII is positive, so the signed comparisons hold.
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(chunk, beforeA), _mm_cmplt_epi8(chunk, afterZ));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_or_si128(chunk, _mm_and_si128(upper, toLower)));
        at += 16;
        i += 16;
    }
#endif
    while (i + 8 <= size) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        constexpr quint64 ones = 0x0101010101010101ULL;
        constexpr quint64 high = 0x8080808080808080ULL;
        const quint64 separators = word ^ (ones * quint64(foldSeparator));
        if ((word & high) || ((separators - ones) & ~separators & high))
            break;
        const quint64 fromA = word + ones * (0x80 - 'A');
        const quint64 pastZ = word + ones * (0x80 - 'Z' - 1);
        word |= ((fromA ^ pastZ) & high) >> 2;
        std::memcpy(at, &word, 8);
        at += 8;
        i += 8;
    }
    end = at;
    return i;
}

// Where the needle first starts in [from, end), or nullptr. With SSE2, sixteen places are
// tried at once on the needle's first and last bytes, and only those are compared in full.
const char* findNeedle(const char* from, const char* end, QByteArrayView needle) {
    const qsizetype length = needle.size();
    if (length == 0)
        return from;
    if (end - from < length)
        return nullptr;
    const char* const lastStart = end - length;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle.front());
    const __m128i last = _mm_set1_epi8(needle.back());
    for (; from + 15 <= lastStart; from += 16) {
        const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + length - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
        while (mask) {
            const char* at = from + std::countr_zero(mask);
            if (length <= 2 || std::memcmp(at + 1, needle.data() + 1, std::size_t(length - 2)) == 0)
                return at;
            mask &= mask - 1;
        }
    }
    for (; from <= lastStart; ++from)
        if (*from == needle.front() && std::memcmp(from, needle.data(), std::size_t(length)) == 0)
            return from;
    return nullptr;
#else
    return static_cast<const char*>(
        memmem(from, std::size_t(end - from), needle.data(), std::size_t(length)));
#endif
}

} // namespace

QString foldForSearch(const QString& text) {
    const char16_t* table = foldTable();
    QString folded;
    folded.reserve(text.size());
    for (QChar c : text) {
        const char16_t unit = table[c.unicode()];
        if (unit)
            folded += QChar(unit);
    }
    return folded;
}

void appendFolded(QByteArray& out, QStringView text) {
    const char16_t* table = foldTable();
    const qsizetype size = text.size();
    const char16_t* units = text.utf16();
    // Written through a pointer into room made beforehand: appending byte by byte costs
    // more than the folding itself. One unit never takes more than three bytes.
    const qsizetype begin = out.size();
    out.resize(begin + size * 3);
    char* at = out.data() + begin;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t code = units[i];
        if (code < 0x80) {
            // Plain ASCII is most of what a list holds: no table look-up for it.
            if (code != foldSeparator)
                *at++ = lowerAscii(char(code));
            continue;
        }
        if (QChar::isHighSurrogate(code) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            const char32_t point = QChar::surrogateToUcs4(code, units[++i]);
            *at++ = char(0xf0 | (point >> 18));
            *at++ = char(0x80 | ((point >> 12) & 0x3f));
            *at++ = char(0x80 | ((point >> 6) & 0x3f));
            *at++ = char(0x80 | (point & 0x3f));
            continue;
        }
        if (const char16_t folded = table[code])
            at = writeUtf8(at, folded);
    }
    out.resize(at - out.constData());
}

char* foldUtf8Into(char* out, QByteArrayView utf8) {
    const char16_t* table = foldTable();
    const qsizetype size = utf8.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    char* at = out;
    for (qsizetype i = 0; i < size;) {
        i = lowerPlainAscii(bytes, i, size, at);
        if (i == size)
            break;
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            if (lead != foldSeparator)
                *at++ = lowerAscii(char(lead));
            ++i;
            continue;
        }
        char32_t point = 0;
        if (lead >= 0xc2 && lead <= 0xdf && i + 1 < size && isContinuation(bytes[i + 1])) {
            point = char32_t(lead & 0x1f) << 6 | (bytes[i + 1] & 0x3f);
            i += 2;
        } else if (lead >= 0xe0 && lead <= 0xef && i + 2 < size && isContinuation(bytes[i + 1]) &&
                   isContinuation(bytes[i + 2])) {
            point = char32_t(lead & 0x0f) << 12 | char32_t(bytes[i + 1] & 0x3f) << 6 | (bytes[i + 2] & 0x3f);
            i += 3;
            if (point < 0x800 || (point >= 0xd800 && point <= 0xdfff))
                point = 0;
        } else if (lead >= 0xf0 && lead <= 0xf4 && i + 3 < size && isContinuation(bytes[i + 1]) &&
                   isContinuation(bytes[i + 2]) && isContinuation(bytes[i + 3])) {
            point = char32_t(lead & 0x07) << 18 | char32_t(bytes[i + 1] & 0x3f) << 12 |
                    char32_t(bytes[i + 2] & 0x3f) << 6 | (bytes[i + 3] & 0x3f);
            if (point >= 0x10000 && point <= 0x10ffff) {
                // Outside the folding table, kept as it is.
                std::memcpy(at, bytes + i, 4);
                at += 4;
                i += 4;
                continue;
            }
            point = 0;
        }
        if (point == 0) {
            // Malformed: decoded as a QString would decode it, each bad byte becoming a
            // replacement character of three bytes.
            const QByteArray folded = foldedUtf8(QString::fromUtf8(utf8));
            std::memcpy(out, folded.constData(), std::size_t(folded.size()));
            return out + folded.size();
        }
        if (const char16_t folded = table[point])
            at = writeUtf8(at, folded);
    }
    return at;
}

void appendFoldedUtf8(QByteArray& out, QByteArrayView utf8) {
    const qsizetype begin = out.size();
    out.resize(begin + utf8.size() * 3);
    char* const end = foldUtf8Into(out.data() + begin, utf8);
    out.resize(end - out.constData());
}

QByteArray foldedUtf8(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    appendFolded(out, text);
    return out;
}

FoldedColumn::FoldedColumn() : starts_{0} {}

FoldedColumn FoldedColumn::reusing(FoldedColumn&& old) {
    FoldedColumn column;
    column.text_ = std::move(old.text_);
    column.text_.resize(0); // keeps its capacity
    column.starts_ = std::move(old.starts_);
    column.starts_.resize(1);
    column.starts_[0] = 0;
    old = FoldedColumn();
    return column;
}

void FoldedColumn::appendFoldedCell(QByteArrayView folded) {
    text_.append(folded.data(), folded.size());
    text_ += foldSeparator;
    starts_ << quint32(text_.size());
}

void FoldedColumn::append(QStringView text) {
    appendFolded(text_, text);
    text_ += foldSeparator;
    starts_ << quint32(text_.size());
}

void FoldedColumn::reserve(int cells, qsizetype bytes) {
    starts_.reserve(cells + 1);
    text_.reserve(bytes);
}

void FoldedColumn::replace(int row, QStringView text) {
    const QByteArray cell = foldedUtf8(text);
    const quint32 start = starts_[row];
    const quint32 room = starts_[row + 1] - start - 1;
    if (quint32(cell.size()) <= room) {
        // It fits where the old text was: the rest becomes separators, which never match,
        // and nothing behind it moves.
        char* at = text_.data() + start;
        std::memcpy(at, cell.constData(), std::size_t(cell.size()));
        std::memset(at + cell.size(), foldSeparator, room - quint32(cell.size()));
        return;
    }
    text_.replace(start, room, cell);
    const quint32 delta = quint32(cell.size()) - room;
    for (qsizetype r = row + 1; r < starts_.size(); ++r)
        starts_[r] += delta;
}

void FoldedColumn::insert(int row, const QList<QByteArray>& folded) {
    QByteArray cells;
    QVector<quint32> sizes;
    for (const QByteArray& cell : folded) {
        cells += cell;
        cells += foldSeparator;
        sizes << quint32(cell.size() + 1);
    }
    const quint32 start = starts_[row];
    text_.insert(start, cells);
    for (qsizetype r = row; r < starts_.size(); ++r)
        starts_[r] += quint32(cells.size());
    QVector<quint32> added;
    quint32 at = start;
    for (quint32 size : sizes) {
        added << at;
        at += size;
    }
    starts_.insert(row, added.size(), 0);
    std::copy(added.cbegin(), added.cend(), starts_.begin() + row);
}

void FoldedColumn::remove(int row, int count) {
    if (row + count == size()) {
        text_.truncate(starts_[row]);
        starts_.resize(row + 1);
        return;
    }
    // The removed texts become separators that the cell before the next one takes over as
    // padding: no byte moves, only the row starts behind them.
    const quint32 start = starts_[row];
    std::memset(text_.data() + start, foldSeparator, starts_[row + count] - start);
    starts_.remove(row + 1, count);
}

bool FoldedColumn::contains(int row, QByteArrayView needle) const {
    const quint32 start = starts_[row];
    const std::size_t length = starts_[row + 1] - 1 - start;
    if (std::size_t(needle.size()) > length)
        return false;
    return memmem(text_.constData() + start, length, needle.data(), needle.size()) != nullptr;
}

int FoldedColumn::rowAt(quint32 offset, int from) const {
    // Hits come in order: gallop forward from the last one, then halve.
    int step = 1;
    int low = from;
    int high = from + 1;
    const int last = size();
    while (high < last && starts_[high] <= offset) {
        low = high;
        step *= 2;
        high = qMin(last, high + step);
    }
    const auto it = std::upper_bound(starts_.cbegin() + low, starts_.cbegin() + high + 1, offset);
    return int(it - starts_.cbegin()) - 1;
}

void FoldedColumn::scan(QByteArrayView needle, std::vector<char>& hits) const {
    const char* base = text_.constData();
    const int rows = size();
    int row = 0;
    while (row < rows) {
        // Rows already found (by an earlier column) need no look.
        while (row < rows && hits[std::size_t(row)])
            ++row;
        if (row == rows)
            break;
        // Short stretches of found rows are searched through all the same: one long search
        // costs less than many short ones, and finding a row twice does no harm.
        int end = row;
        int foundRun = 0;
        while (end < rows && foundRun < 16) {
            foundRun = hits[std::size_t(end)] ? foundRun + 1 : 0;
            ++end;
        }
        end -= foundRun;
        std::size_t position = starts_[row];
        const std::size_t stop = starts_[end];
        while (position < stop) {
            const char* found = findNeedle(base + position, base + stop, needle);
            if (!found)
                break;
            // The needle holds no separator, so a hit lies inside one cell.
            row = rowAt(quint32(found - base), row);
            hits[std::size_t(row)] = 1;
            position = starts_[row + 1];
        }
        row = end;
    }
}

} // namespace kit
