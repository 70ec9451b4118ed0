#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>
#include <vector>

namespace kit {

// Ends each cell of a FoldedColumn; folding drops it from the texts, so no needle holds it.
inline constexpr char foldSeparator = '\x1f';

// The form of a text used to compare it while searching: letters folded to one case and
// stripped of their accents, so that "vehicule" finds "Véhicule" and "ÉLECTRICITÉ".
QString foldForSearch(const QString& text);

// The same folding written as UTF-8 at the end of out: the form the search buffers hold.
// UTF-8 keeps a substring search byte-wise exact and halves the memory of mostly-Latin text.
void appendFolded(QByteArray& out, QStringView text);
QByteArray foldedUtf8(QStringView text);
// The same from a text already in UTF-8, as the datasets keep their texts.
void appendFoldedUtf8(QByteArray& out, QByteArrayView utf8);
// The same written at out, which has room for three bytes per byte of utf8; returns the end.
char* foldUtf8Into(char* out, QByteArrayView utf8);

// The folded texts of one column, cell after cell in one buffer: a filter scans a whole
// column at memory speed instead of visiting every cell, and one changed cell only moves
// the bytes behind it.
class FoldedColumn {
public:
    FoldedColumn();
    // An empty column that writes into the memory of an old one: memory the system has
    // already handed over costs nothing to fill again, fresh memory costs a fault per page.
    static FoldedColumn reusing(FoldedColumn&& old);

    int size() const { return int(starts_.size()) - 1; }
    qsizetype bytes() const { return text_.size() + starts_.size() * qsizetype(sizeof(quint32)); }

    // Adds a cell already folded with appendFolded (or the folded text itself).
    void appendFoldedCell(QByteArrayView folded);
    void append(QStringView text);
    // Appends count cells from UTF-8 texts, textAt(i) giving the i-th, their sizes adding up
    // to about bytes: one buffer written straight through, for a whole column at once.
    template <class TextAt> void appendUtf8Cells(int count, qsizetype bytes, TextAt textAt);
    void reserve(int cells, qsizetype bytes);
    void replace(int row, QStringView text);
    void insert(int row, const QList<QByteArray>& folded);
    void remove(int row, int count);

    bool contains(int row, QByteArrayView needle) const;
    // Sets hits[row] for every cell that contains the needle.
    void scan(QByteArrayView needle, std::vector<char>& hits) const;

private:
    int rowAt(quint32 offset, int from) const;

    QByteArray text_;         // each cell followed by a separator that folding never writes
    QVector<quint32> starts_; // size() + 1 entries: where each cell starts, then the end
};

template <class TextAt> void FoldedColumn::appendUtf8Cells(int count, qsizetype bytes, TextAt textAt) {
    // Room for mostly unchanged texts; a cell that might not fit (folding can triple a
    // malformed byte) makes more first.
    qsizetype used = text_.size();
    text_.resize(used + bytes + bytes / 8 + count + 64);
    char* base = text_.data();
    const qsizetype firstStart = starts_.size();
    starts_.resize(firstStart + count);
    quint32* start = starts_.data() + firstStart;
    for (int i = 0; i < count; ++i) {
        const QByteArrayView text = textAt(i);
        if (text_.size() - used < text.size() * 3 + 1) {
            text_.resize(qMax(text_.size() + text_.size() / 2, used + text.size() * 3 + 1));
            base = text_.data();
        }
        used = foldUtf8Into(base + used, text) - base;
        base[used++] = foldSeparator;
        *start++ = quint32(used);
    }
    text_.resize(used);
}

} // namespace kit
