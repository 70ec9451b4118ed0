#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>
#include <vector>

namespace kit {

// The form of a text used to compare it while searching: letters folded to one case and
// stripped of their accents, so that "vehicule" finds "Véhicule" and "ÉLECTRICITÉ".
QString foldForSearch(const QString& text);

// The same folding written as UTF-8 at the end of out: the form the search buffers hold.
// UTF-8 keeps a substring search byte-wise exact and halves the memory of mostly-Latin text.
void appendFolded(QByteArray& out, QStringView text);
QByteArray foldedUtf8(QStringView text);

// The folded texts of one column, cell after cell in one buffer: a filter scans a whole
// column at memory speed instead of visiting every cell, and one changed cell only moves
// the bytes behind it.
class FoldedColumn {
public:
    FoldedColumn();

    int size() const { return int(starts_.size()) - 1; }
    qsizetype bytes() const { return text_.size() + starts_.size() * qsizetype(sizeof(quint32)); }

    // Adds a cell already folded with appendFolded (or the folded text itself).
    void appendFoldedCell(QByteArrayView folded);
    void append(QStringView text);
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

} // namespace kit
