#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QWidget>

namespace kit {

// One tile of a tile menu: a gradient face with a first text at the top centre and a third
// text at the bottom centre. A click (mouse, or Space/Enter when focused) emits clicked().
class Tile : public QWidget {
    Q_OBJECT
public:
    // In base tiles: Regular 1 x 1, Large 2 x 1, ExtraLarge 2 x 2.
    enum class Size { Regular, Large, ExtraLarge };

    explicit Tile(QWidget* parent = nullptr);

    Size size() const { return size_; }
    void setSize(Size size);
    int columnSpan() const { return size_ == Size::Regular ? 1 : 2; }
    int rowSpan() const { return size_ == Size::ExtraLarge ? 2 : 1; }

    QString text1() const { return text1_; }
    void setText1(const QString& text);
    QString text3() const { return text3_; }
    void setText3(const QString& text);
    void setText1Style(const QFont& font, const QColor& colour);
    void setText3Style(const QFont& font, const QColor& colour);

    // A gradient along the forward diagonal: top-left colour to bottom-right colour.
    void setGradient(const QColor& from, const QColor& to);
    QColor gradientFrom() const { return from_; }
    QColor gradientTo() const { return to_; }

    // A text as the tile paints it now (enabled or not): its font and pen over a face going from
    // `faceFrom` to `faceTo`, within `area` with `flags`.
    struct PaintedText {
        QString text;
        QFont font;
        QColor pen;
        QColor faceFrom;
        QColor faceTo;
        QRect area;
        int flags = 0;
    };
    QList<PaintedText> paintedTexts() const;

signals:
    void clicked();
    void sizeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateAccessibleName();

    Size size_ = Size::Regular;
    QString text1_;
    QString text3_;
    QFont text1Font_;
    QFont text3Font_;
    QColor text1Colour_ = Qt::white;
    QColor text3Colour_ = Qt::black;
    QColor from_ = QColor(0x11, 0x4E, 0x9E);
    QColor to_ = QColor(0x11, 0x4E, 0x9E);
    bool pressed_ = false;
};

// A menu of tiles in groups. Each group fills columns of at most maxRows() base tiles, top
// to bottom then left to right, each tile taking the first place where it fits; groups sit
// side by side and the whole content is centred in the widget on a solid background.
class TileMenu : public QWidget {
    Q_OBJECT
public:
    explicit TileMenu(QWidget* parent = nullptr);

    int addGroup();
    int groupCount() const { return int(groups_.size()); }
    // Creates a tile in the given group (the last one when -1; a first group is made if none).
    Tile* addTile(const QString& objectName, Tile::Size size, int group = -1);
    QList<Tile*> tiles() const;

    void setBaseTileSize(const QSize& size);
    QSize baseTileSize() const { return base_; }
    void setSpacing(int pixels);
    int spacing() const { return spacing_; }
    void setMaxRows(int rows);
    int maxRows() const { return maxRows_; }
    void setGroupSpacing(int pixels);
    void setBackground(const QColor& colour);
    QColor background() const { return background_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placement {
        Tile* tile;
        int column;
        int row;
    };
    QList<Placement> placeGroup(const QList<Tile*>& group, int& columns) const;
    QSize contentSize() const;
    void relayout();
    QSize spanSize(int columns, int rows) const;

    QList<QList<Tile*>> groups_;
    QSize base_{135, 130};
    int spacing_ = 2;
    int maxRows_ = 2;
    int groupSpacing_ = 40;
    QColor background_ = QColor(0x11, 0x4E, 0x9E);
};

} // namespace kit
