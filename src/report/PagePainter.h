#pragma once

#include "report/PreparedReport.h"

class QPainter;

namespace report {

// Paints a prepared page on any device (screen image, printer, PDF). Millimetres are turned
// into the device's dots from its own resolution; fonts are sized in points, so they follow.
class PagePainter {
public:
    explicit PagePainter(const PreparedReport& report) : report_(report) {}

    // `origin` in device dots: where the page's top-left corner goes. `highlight`: every
    // occurrence of that text (case-insensitive) gets a yellow background.
    void paint(QPainter& painter, int pageIndex, QPointF origin = {}, const QString& highlight = {}) const;

    // Renders one page to an image at the given resolution, white background.
    QImage toImage(int pageIndex, double dotsPerInch, const QString& highlight = {}) const;

private:
    const PreparedReport& report_;
};

} // namespace report
