#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

namespace kit {

// Paints a grid's cells as the style's own item painting does (background, selection, text
// elided on the right, focus frame), but keeps each text laid out once: a cell's text is
// shaped when first seen at its width and then drawn from the cache. Filtering and
// scrolling bring the same names, dates and amounts back again and again, and shaping them
// anew on every paint was most of the time a keystroke took.
class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Laid-out texts kept at most; the cache starts again when it is full.
    static constexpr qsizetype kCacheLimit = 4096;

private:
    struct Key {
        QString text;
        int width = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) noexcept {
        return qHashMulti(seed, key.text, key.width, int(key.direction));
    }

    const QStaticText& laidOut(const QString& text, int width, const QStyleOptionViewItem& option) const;

    mutable QHash<Key, QStaticText> cache_;
    mutable QFont cachedFont_;
};

} // namespace kit
