#pragma once

#include "kit/Background.h"

#include <QColor>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

// The colours and glyphs shared by the listing screens: a dark title bar, a yellow command bar,
// and the search and print glyphs drawn in code.
namespace reportLook {

inline const QColor titleBar{17, 78, 158};
inline const QColor commandBar{255, 228, 81};

inline void fill(QWidget* widget, const QColor& colour) {
    kit::fillBackground(widget, colour);
}

// The dark title bar of a listing window, opening on a "Retour" button (named backName) that
// closes the window; what follows the button goes into *row.
inline QWidget* titleBarWithBack(QWidget* window, const QString& backName, QHBoxLayout** row) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("TitleBar"));
    fill(bar, titleBar);
    bar->setFixedHeight(52);
    *row = new QHBoxLayout(bar);
    (*row)->setContentsMargins(8, 6, 12, 6);
    auto* back = new QPushButton(QStringLiteral("Retour"));
    back->setObjectName(backName);
    back->setAutoDefault(false);
    QObject::connect(back, &QPushButton::clicked, window, &QWidget::close);
    (*row)->addWidget(back);
    return bar;
}

inline QIcon searchIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(13, 51, 89), 3.5));
    painter.drawEllipse(QRectF(4, 4, 16, 16));
    painter.setPen(QPen(QColor(13, 51, 89), 5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(18, 18), QPointF(27, 27));
    return QIcon(pixmap);
}

inline QIcon printIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(13, 51, 89), 2));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(9, 3, 14, 10));
    painter.setBrush(QColor(13, 51, 89));
    painter.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(9, 19, 14, 10));
    return QIcon(pixmap);
}

// An image-only button: its hint is its accessible name.
inline QToolButton* iconButton(const QString& name, const QIcon& icon, const QString& hint) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoRaise(true);
    return button;
}

inline QToolButton* searchButton(const QString& name, const QString& hint) {
    return iconButton(name, searchIcon(), hint);
}

} // namespace reportLook
