/*
 * Lays out items in rows that wrap at the available width, like words on a page. arrange() does
 * both the measuring and the placing: heightForWidth() calls it to measure only, and setGeometry()
 * calls it to move each item. Because both go through the same code, the height reported always
 * matches the placement. Each line is collected first and placed once its tallest item is known.
 * The layout owns its items, and the destructor deletes them.
 */
#include "kit/FlowLayout.h"

#include <QWidget>
#include <algorithm>

namespace kit {

FlowLayout::FlowLayout(QWidget* parent, int horizontalSpacing, int verticalSpacing)
    : QLayout(parent), horizontalSpacing_(horizontalSpacing), verticalSpacing_(verticalSpacing) {}

FlowLayout::~FlowLayout() {
    // takeAt() returns null once the list is empty, which ends the loop; each item is deleted
    // because the layout owns it.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    // Marks the layout stale so the parent lays it out again with the new item.
    invalidate();
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const {
    // Measures only, in a rect that starts at 0, so the value returned is the height the items
    // need at that width.
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest item: the others go to the next lines.
    QSize size;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    // Everything on one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? horizontalSpacing_ : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const bool rightToLeft = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    // The items of the line being filled, placed once its height is known so that each sits
    // in the middle of its line.
    QList<std::pair<QLayoutItem*, QRect>> line;
    const auto placeLine = [&] {
        for (auto& [item, at] : line) {
            // Centres each item in its line: with a line height of 30, an item 20 high moves down
            // by 5.
            at.moveTop(at.top() + (lineHeight - at.height()) / 2);
            if (rightToLeft)
                at.moveLeft(area.x() + area.right() - at.right());
            item->setGeometry(at);
        }
        line.clear();
    };
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is narrowed to the area's width, so it fills one line alone
        // instead of overflowing it.
        const QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // Wraps only when the line already holds an item, so a single wide item never leaves an
        // empty line above it.
        if (x > area.x() && x + size.width() > area.x() + area.width()) {
            if (place)
                placeLine();
            x = area.x();
            y += lineHeight + verticalSpacing_;
            lineHeight = 0;
        }
        if (place)
            line.append({item, QRect(QPoint(x, y), size)});
        x += size.width() + horizontalSpacing_;
        lineHeight = std::max(lineHeight, size.height());
    }
    if (place)
        placeLine();
    const QMargins margins = contentsMargins();
    // Counts from the rect's top: the bottom of the last line, with the top margin already
    // included through area.y(), plus the bottom margin.
    return y + lineHeight - rect.y() + margins.bottom();
}

} // namespace kit
