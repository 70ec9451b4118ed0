#include "kit/SearchText.h"

#include <cstring>

namespace kit {

namespace {

constexpr char separator = '\x1f';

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
            if (c.category() == QChar::Mark_NonSpacing || code == separator) {
                t[code] = 0;
                continue;
            }
            t[code] = c.toCaseFolded().unicode();
        }
        return t;
    }();
    return table.data();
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
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t code = units[i];
        if (code < 0x80) {
            // Plain ASCII is most of what a list holds: no table look-up for it.
            if (code == separator)
                continue;
            out += char((code >= 'A' && code <= 'Z') ? code + ('a' - 'A') : code);
            continue;
        }
        if (QChar::isHighSurrogate(code) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            const char32_t point = QChar::surrogateToUcs4(code, units[++i]);
            out += char(0xf0 | (point >> 18));
            out += char(0x80 | ((point >> 12) & 0x3f));
            out += char(0x80 | ((point >> 6) & 0x3f));
            out += char(0x80 | (point & 0x3f));
            continue;
        }
        const char16_t folded = table[code];
        if (!folded)
            continue;
        if (folded < 0x80) {
            out += char(folded);
        } else if (folded < 0x800) {
            out += char(0xc0 | (folded >> 6));
            out += char(0x80 | (folded & 0x3f));
        } else {
            out += char(0xe0 | (folded >> 12));
            out += char(0x80 | ((folded >> 6) & 0x3f));
            out += char(0x80 | (folded & 0x3f));
        }
    }
}

QByteArray foldedUtf8(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    appendFolded(out, text);
    return out;
}

FoldedColumn::FoldedColumn() : starts_{0} {}

void FoldedColumn::appendFoldedCell(QByteArrayView folded) {
    text_.append(folded.data(), folded.size());
    text_ += separator;
    starts_ << quint32(text_.size());
}

void FoldedColumn::append(QStringView text) {
    appendFolded(text_, text);
    text_ += separator;
    starts_ << quint32(text_.size());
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
        std::memset(at + cell.size(), separator, room - quint32(cell.size()));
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
        cells += separator;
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
    std::memset(text_.data() + start, separator, starts_[row + count] - start);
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
            const void* found = memmem(base + position, stop - position, needle.data(), needle.size());
            if (!found)
                break;
            // The needle holds no separator, so a hit lies inside one cell.
            row = rowAt(quint32(static_cast<const char*>(found) - base), row);
            hits[std::size_t(row)] = 1;
            position = starts_[row + 1];
        }
        row = end;
    }
}

} // namespace kit
