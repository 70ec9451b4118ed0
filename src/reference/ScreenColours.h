#pragma once

#include <QColor>
#include <QWidget>

// The colours of the reference screens: dark-blue button bars, light grey-blue entry panels.
namespace screenColours {

inline const QColor buttonBar{13, 51, 89};
inline const QColor entryPanel{201, 215, 222};

inline void fill(QWidget* widget, const QColor& colour) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

} // namespace screenColours
