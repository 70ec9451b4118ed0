/*
 * Paints clickable tiles and arranges them into a centred menu. Each Tile paints a diagonal
 * two-colour face with a title at the top and a caption at the bottom, and changes pen or face
 * colours until the text meets a contrast threshold. TileMenu keeps tiles in groups. Each group is
 * filled column by column, first fit, into at most maxRows_ rows, and groups sit side by side
 * separated by groupSpacing_. Every setter that changes geometry calls relayout and
 * updateGeometry; relayout also runs on resize and whenever a tile's size changes.
 */
#include "kit/TileMenu.h"

#include "kit/Contrast.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>

namespace kit {

namespace {

// Builds fonts of one fixed family at a pixel size: 24 bold for titles and 16 regular for captions
// by default.
QFont pixelFont(int pixels, bool bold) {
    QFont font(QStringLiteral("Carlito"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A disabled tile keeps its colours but washed out, so the menu still reads as one picture.
QColor washedOut(const QColor& colour) {
    // Each channel moves two thirds of the way to the colour's grey, then the result is lightened
    // by 15%. For pure red, qGray gives 87 and the channels become (143, 58, 58) before
    // lightening.
    const int grey = qGray(colour.rgb());
    return QColor((colour.red() + 2 * grey) / 3, (colour.green() + 2 * grey) / 3,
                  (colour.blue() + 2 * grey) / 3)
        .lighter(115);
}

// What assistive tools see of a tile: a button named by its first text and described by its
// third, pressed like a click while enabled.
class TileAccessible : public QAccessibleWidget {
public:
    explicit TileAccessible(Tile* tile) : QAccessibleWidget(tile, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
        case QAccessible::Name:
            return tile()->text1();
        case QAccessible::Description:
            return tile()->text3();
        default:
            return QAccessibleWidget::text(kind);
        }
    }
    // The press action is offered, first in the list, only while the tile is enabled.
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (tile()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    // A press on a disabled tile is swallowed rather than handed to the base class.
    void doAction(const QString& name) override {
        if (name == pressAction()) {
            if (tile()->isEnabled())
                emit tile()->clicked();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    Tile* tile() const { return static_cast<Tile*>(widget()); }
};

// Returning null for any other object leaves it to other factories or the default interface.
QAccessibleInterface* tileAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(Tile::staticMetaObject.className()) && object && object->isWidgetType())
        return new TileAccessible(static_cast<Tile*>(object));
    return nullptr;
}

} // namespace

Tile::Tile(QWidget* parent)
    : QWidget(parent), text1Font_(pixelFont(24, true)), text3Font_(pixelFont(16, false)) {
    // A function-local static is initialised once, so only the first Tile constructed installs the
    // factory.
    static const bool factoryInstalled = (QAccessible::installFactory(tileAccessibleFactory), true);
    Q_UNUSED(factoryInstalled);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Without hover, entering or leaving the tile triggers no repaint.
    setAttribute(Qt::WA_Hover, false);
}

// An unchanged size neither emits nor triggers the menu's relayout.
void Tile::setSize(Size size) {
    if (size_ == size)
        return;
    size_ = size;
    emit sizeChanged();
}

void Tile::setText1(const QString& text) {
    text1_ = text;
    updateAccessibleName();
    update();
}

void Tile::setText3(const QString& text) {
    text3_ = text;
    updateAccessibleName();
    update();
}

void Tile::setText1Style(const QFont& font, const QColor& colour) {
    text1Font_ = font;
    text1Colour_ = colour;
    update();
}

void Tile::setText3Style(const QFont& font, const QColor& colour) {
    text3Font_ = font;
    text3Colour_ = colour;
    update();
}

void Tile::setGradient(const QColor& from, const QColor& to) {
    from_ = from;
    to_ = to;
    update();
}

void Tile::updateAccessibleName() {
    setAccessibleName(text1_);
    setAccessibleDescription(text3_);
}

// The face colours are stored in both entries, and paintEvent reads them from the first.
QList<Tile::PaintedText> Tile::paintedTexts() const {
    const bool enabled = isEnabled();
    QColor from = enabled ? from_ : washedOut(from_);
    QColor to = enabled ? to_ : washedOut(to_);
    const QRect textArea = rect().adjusted(8, 6, -8, -6);
    // A disabled tile says so by its washed-out face. Texts keep their colours where they read
    // well over the whole face; otherwise they are written in black or white, and the end of the
    // face where that still reads poorly is taken towards the other one until it reads.
    const auto readsOnFace = [&](const QColor& pen) {
        // A pen counts as readable only if it reaches a ratio of 4.5 against both ends of the
        // gradient.
        return std::min(contrastRatio(pen, from), contrastRatio(pen, to)) >= 4.5;
    };
    QColor pen1 = text1Colour_;
    QColor pen3 = text3Colour_;
    // If either text fails the check, both get the same black-or-white pen.
    if (!readsOnFace(pen1) || !readsOnFace(pen3)) {
        pen1 = pen3 = readableOn(from, to);
        // Each failing end is blended 10% towards the opposite of the pen, for at most 20 steps. A
        // white pen on a 0.8 grey steps through 0.72 and 0.648, stopping once the ratio reaches
        // 4.5. After 20 steps the end can still fall short.
        const QColor away = pen1 == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
        for (QColor* end : {&from, &to})
            for (int step = 0; step < 20 && contrastRatio(pen1, *end) < 4.5; ++step)
                *end = QColor::fromRgbF(float(end->redF() * 0.9 + away.redF() * 0.1),
                                        float(end->greenF() * 0.9 + away.greenF() * 0.1),
                                        float(end->blueF() * 0.9 + away.blueF() * 0.1));
    }
    // Both texts share the face inset by 8 pixels across and 6 down; the title is pinned to the
    // top, the caption to the bottom, and both wrap.
    return {{text1_, text1Font_, pen1, from, to, textArea,
             int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap)},
            {text3_, text3Font_, pen3, from, to, textArea,
             int(Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap)}};
}

void Tile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QList<PaintedText> texts = paintedTexts();
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, texts.first().faceFrom);
    gradient.setColorAt(1, texts.first().faceTo);
    painter.fillRect(rect(), gradient);
    // A pressed tile is darkened by translucent black over its whole face.
    if (pressed_)
        painter.fillRect(rect(), QColor(0, 0, 0, 40));

    for (const PaintedText& text : texts) {
        painter.setFont(text.font);
        painter.setPen(text.pen);
        painter.drawText(text.area, text.flags, text.text);
    }

    if (hasFocus()) {
        painter.setPen(QPen(QColor(255, 255, 255, 200), 2, Qt::DotLine));
        painter.drawRect(rect().adjusted(2, 2, -3, -3));
    }
}

// Only the left button gives the pressed look; other buttons go to QWidget.
void Tile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
}

// Releasing outside the tile clears the pressed look without clicking.
void Tile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_)
        return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    update();
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

// These keys click at once on press, without the pressed look.
void Tile::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Colours depend on the enabled state, so a change in it needs a repaint.
void Tile::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange)
        update();
    QWidget::changeEvent(event);
}

// ---- menu -----------------------------------------------------------------------------

TileMenu::TileMenu(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
}

int TileMenu::addGroup() {
    groups_.append(QList<Tile*>());
    relayout();
    return int(groups_.size()) - 1;
}

// A group index out of range, or none given, falls back to the last group; the first tile added
// creates group 0.
Tile* TileMenu::addTile(const QString& objectName, Tile::Size size, int group) {
    if (groups_.isEmpty())
        addGroup();
    if (group < 0 || group >= groups_.size())
        group = int(groups_.size()) - 1;
    auto* tile = new Tile(this);
    tile->setObjectName(objectName);
    tile->setSize(size);
    // Resizing a tile later repacks the whole menu.
    connect(tile, &Tile::sizeChanged, this, &TileMenu::relayout);
    groups_[group].append(tile);
    tile->show();
    relayout();
    updateGeometry();
    return tile;
}

// Tiles come in group order, then in the order they were added to their group.
QList<Tile*> TileMenu::tiles() const {
    QList<Tile*> all;
    for (const auto& group : groups_)
        all += group;
    return all;
}

void TileMenu::setBaseTileSize(const QSize& size) {
    base_ = size;
    relayout();
    updateGeometry();
}

void TileMenu::setSpacing(int pixels) {
    spacing_ = pixels;
    relayout();
    updateGeometry();
}

void TileMenu::setMaxRows(int rows) {
    // An extra-large tile needs two rows.
    maxRows_ = qMax(2, rows);
    relayout();
    updateGeometry();
}

void TileMenu::setGroupSpacing(int pixels) {
    groupSpacing_ = pixels;
    relayout();
    updateGeometry();
}

void TileMenu::setBackground(const QColor& colour) {
    background_ = colour;
    update();
}

// With a 100×80 base and spacing 10, a 2×2 span is 210×170: gaps lie only between cells.
QSize TileMenu::spanSize(int columns, int rows) const {
    return QSize(columns * base_.width() + (columns - 1) * spacing_,
                 rows * base_.height() + (rows - 1) * spacing_);
}

// First fit: each visible tile, in order, takes the leftmost column and then the topmost row where
// its whole span is free and ends within maxRows_. With three rows and tiles of 2×2, 1×1, 1×1 and
// 1×1, they land at (0,0), (0,2), (1,2) and (2,0), and columns comes out as 3.
QList<TileMenu::Placement> TileMenu::placeGroup(const QList<Tile*>& group, int& columns) const {
    // Occupied cells, column by column.
    QList<QList<bool>> used;
    auto isFree = [&](int column, int row, const Tile* tile) {
        if (row + tile->rowSpan() > maxRows_)
            return false;
        for (int c = column; c < column + tile->columnSpan(); ++c)
            for (int r = row; r < row + tile->rowSpan(); ++r)
                if (c < used.size() && used[c][r])
                    return false;
        return true;
    };
    QList<Placement> placements;
    columns = 0;
    for (Tile* tile : group) {
        if (tile->isHidden())
            continue;
        for (int column = 0;; ++column) {
            int row = 0;
            while (row < maxRows_ && !isFree(column, row, tile))
                ++row;
            // No row fits in this column, so the next column is tried.
            if (row == maxRows_)
                continue;
            // The grid is widened to cover the tile's columns before they are marked.
            while (used.size() < column + tile->columnSpan())
                used.append(QList<bool>(maxRows_, false));
            for (int c = column; c < column + tile->columnSpan(); ++c)
                for (int r = row; r < row + tile->rowSpan(); ++r)
                    used[c][r] = true;
            placements.append({tile, column, row});
            columns = qMax(columns, column + tile->columnSpan());
            break;
        }
    }
    return placements;
}

// Widths of non-empty groups add up, with groupSpacing_ between them; the height comes from the
// deepest row used by any group.
QSize TileMenu::contentSize() const {
    int width = 0;
    int rows = 0;
    for (const auto& group : groups_) {
        int columns = 0;
        const auto placements = placeGroup(group, columns);
        if (columns == 0)
            continue;
        for (const auto& p : placements)
            rows = qMax(rows, p.row + p.tile->rowSpan());
        width += (width > 0 ? groupSpacing_ : 0) + spanSize(columns, 1).width();
    }
    // With no visible tile this is an invalid size.
    return rows == 0 ? QSize() : QSize(width, spanSize(1, rows).height());
}

void TileMenu::relayout() {
    const QSize content = contentSize();
    // The block is centred, but when it is larger than the widget it starts at the top-left and
    // runs past the right and bottom edges.
    QPoint origin((width() - content.width()) / 2, (height() - content.height()) / 2);
    origin.setX(qMax(0, origin.x()));
    origin.setY(qMax(0, origin.y()));
    for (const auto& group : groups_) {
        int columns = 0;
        const auto placements = placeGroup(group, columns);
        if (columns == 0)
            continue;
        for (const auto& p : placements) {
            const QPoint at(origin.x() + p.column * (base_.width() + spacing_),
                            origin.y() + p.row * (base_.height() + spacing_));
            p.tile->setGeometry(QRect(at, spanSize(p.tile->columnSpan(), p.tile->rowSpan())));
        }
        // Groups share one top edge; each next group starts past this one's width plus
        // groupSpacing_.
        origin.rx() += spanSize(columns, 1).width() + groupSpacing_;
    }
}

QSize TileMenu::sizeHint() const {
    // 40 pixels more in each direction leave a 20-pixel margin around the tiles.
    return contentSize() + QSize(40, 40);
}

QSize TileMenu::minimumSizeHint() const {
    // The menu may shrink to a single base cell, leaving the other tiles outside it.
    return QSize(base_.width(), base_.height());
}

void TileMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Auto-fill is off, so the background is painted here.
    painter.fillRect(rect(), background_);
}

void TileMenu::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The base resize comes first, so relayout centres against the new width and height.
    relayout();
}

} // namespace kit
