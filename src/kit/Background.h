#pragma once

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace kit {

// Paints a panel in one colour through its palette, so that its children keep their own look.
inline void fillBackground(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace kit
