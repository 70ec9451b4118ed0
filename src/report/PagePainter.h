#pragma once

#include "report/PreparedReport.h"

#include <memory>

class QPainter;

namespace report {

// Paints a prepared page on any device (screen image, printer, PDF). Millimetres are turned
// into the device's dots from its own resolution; fonts are sized in points, so they follow.
class PagePainter {
public:
    explicit PagePainter(const PreparedReport& report);
    ~PagePainter();

    // `origin` in device dots: where the page's top-left corner goes. `highlight`: every
    // occurrence of that text (case-insensitive) gets a yellow background.
    void paint(QPainter& painter, int pageIndex, QPointF origin = {}, const QString& highlight = {}) const;

    // Renders one page to an image at the given resolution, white background.
    QImage toImage(int pageIndex, double dotsPerInch, const QString& highlight = {}) const;

    struct Shapes;

private:
    const PreparedReport& report_;
    std::unique_ptr<Shapes> shapes_; // texts shaped for the device last painted on
};

} // namespace report
