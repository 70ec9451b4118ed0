/*
 * Paints a grid cell on a fast path when it holds only one line of plain text elided on the right:
 * the style draws the background, the text comes from a cache of laid-out texts keyed by text,
 * width and direction, then a focus frame is drawn. Any other cell goes to the base delegate. The
 * cache is emptied when the font changes or when it reaches its limit.
 */
#include "kit/GridDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextOption>

namespace kit {

GridDelegate::GridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

const QStaticText& GridDelegate::laidOut(const QString& text, int width,
                                         const QStyleOptionViewItem& option) const {
    // The key holds no font, so every cached entry belongs to cachedFont_, and a new font must
    // empty the cache.
    if (option.font != cachedFont_) {
        cache_.clear();
        cachedFont_ = option.font;
    }
    Key key{text, width, option.direction};
    auto it = cache_.find(key);
    if (it != cache_.end())
        return *it;
    // A full cache is dropped whole rather than one entry at a time, so the 4097th distinct key
    // starts a cache of one.
    if (cache_.size() >= kCacheLimit)
        cache_.clear();
    const QFontMetrics metrics(option.font);
    // Text that fits is kept as it is; wider text is cut to the width with the option's elide
    // mode.
    QStaticText laid(metrics.horizontalAdvance(text) > width
                         ? metrics.elidedText(text, option.textElideMode, width)
                         : text);
    laid.setTextFormat(Qt::PlainText);
    QTextOption textOption;
    textOption.setTextDirection(option.direction);
    textOption.setWrapMode(QTextOption::NoWrap);
    laid.setTextOption(textOption);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), option.font);
    // The reference points into cache_ and can be invalidated by the next call, which may clear or
    // grow the hash.
    return *cache_.insert(std::move(key), std::move(laid));
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    // Only the copy gets the model's data; the fallback is handed the untouched option because the
    // base paint fills it in itself.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Anything beyond one line of plain text goes the style's own way.
    if (opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                        QStyleOptionViewItem::WrapText) ||
        opt.textElideMode != Qt::ElideRight || opt.text.contains(QChar::LineFeed)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();

    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    if (!opt.text.isEmpty()) {
        // Keeps the text one pixel clear of the focus frame's margin on each side.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                                : QPalette::Inactive;
        painter->setPen(opt.palette.color(
            group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->setFont(opt.font);
        const QStaticText& text = laidOut(opt.text, textRect.width(), opt);
        const QSizeF size = text.size();
        const Qt::Alignment alignment = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
        qreal x = textRect.left();
        // With textRect left 4 and right 103 and text 40 wide, right alignment gives x = 103 + 1 -
        // 40 = 64, so the text ends on the last pixel.
        if (alignment & Qt::AlignRight)
            x = textRect.right() + 1 - size.width();
        else if (alignment & Qt::AlignHCenter)
            x = textRect.left() + (textRect.width() - size.width()) / 2;
        qreal y = textRect.top() + (textRect.height() - size.height()) / 2;
        if (alignment & Qt::AlignTop)
            y = textRect.top();
        else if (alignment & Qt::AlignBottom)
            y = textRect.bottom() + 1 - size.height();
        painter->drawStaticText(QPointF(x, y), text);
    }

    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // Copies the shared option fields (state, palette, direction, rect) into the focus option.
        focus.QStyleOption::operator=(opt);
        focus.rect = opt.rect;
        focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
        const QPalette::ColorGroup group =
            opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor = opt.palette.color(
            group, opt.state & QStyle::State_Selected ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

} // namespace kit
