#include "report/PagePainter.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

namespace report {

namespace {

class ItemPainter {
public:
    ItemPainter(QPainter& painter, const PreparedReport& report, QPointF origin, const QString& highlight)
        : p_(painter), report_(report), origin_(origin), highlight_(highlight) {
        QPaintDevice* device = painter.device();
        kx_ = device->logicalDpiX() / 25.4;
        ky_ = device->logicalDpiY() / 25.4;
        fonts_.resize(report.fonts.size());
    }

    QPointF point(QPointF mm) const { return {origin_.x() + mm.x() * kx_, origin_.y() + mm.y() * ky_}; }
    QRectF rect(const QRectF& mm) const { return {point(mm.topLeft()), point(mm.bottomRight())}; }

    void operator()(const TextItem& text) {
        if (text.font < 0 || text.font >= int(fonts_.size()))
            return;
        if (!fonts_[text.font])
            fonts_[text.font] = std::make_unique<QFont>(makeFont(report_.fonts[text.font]), p_.device());
        const QFont& font = *fonts_[text.font];
        if (text.clip) {
            p_.save();
            p_.setClipRect(rect(text.rect), Qt::IntersectClip);
        }
        if (!highlight_.isEmpty())
            paintHighlight(text, font);
        p_.setFont(font);
        p_.setPen(text.color);
        for (const auto& line : text.lines)
            p_.drawText(point(line.baseline), line.text);
        if (text.clip)
            p_.restore();
    }

    void operator()(const LineItem& line) {
        QPen pen(line.color, std::max(line.width * kx_, 1.0));
        pen.setCapStyle(Qt::FlatCap);
        p_.setPen(pen);
        p_.drawLine(point(line.from), point(line.to));
    }

    void operator()(const BoxItem& box) {
        const QRectF r = rect(box.rect);
        if (box.fill.isValid())
            p_.fillRect(r, box.fill);
        if (!box.frame.any())
            return;
        QPen pen(box.frame.color, std::max(box.frame.width * kx_, 1.0));
        pen.setCapStyle(Qt::SquareCap);
        p_.setPen(pen);
        if (box.frame.left && box.frame.top && box.frame.right && box.frame.bottom) {
            p_.setBrush(Qt::NoBrush);
            p_.drawRect(r);
            return;
        }
        if (box.frame.left)
            p_.drawLine(r.topLeft(), r.bottomLeft());
        if (box.frame.top)
            p_.drawLine(r.topLeft(), r.topRight());
        if (box.frame.right)
            p_.drawLine(r.topRight(), r.bottomRight());
        if (box.frame.bottom)
            p_.drawLine(r.bottomLeft(), r.bottomRight());
    }

    void operator()(const ImageItem& image) {
        if (!image.image.isNull())
            p_.drawImage(rect(image.rect), image.image);
    }

private:
    void paintHighlight(const TextItem& text, const QFont& font) {
        const QFontMetricsF metrics(font, p_.device());
        for (const auto& line : text.lines) {
            int from = 0;
            while ((from = int(line.text.indexOf(highlight_, from, Qt::CaseInsensitive))) >= 0) {
                const QPointF base = point(line.baseline);
                const double x = base.x() + metrics.horizontalAdvance(line.text.left(from));
                const double w = metrics.horizontalAdvance(line.text.mid(from, highlight_.size()));
                p_.fillRect(QRectF(x, base.y() - metrics.ascent(), w, metrics.height()), QColor(255, 230, 0));
                from += int(highlight_.size());
            }
        }
    }

    QPainter& p_;
    const PreparedReport& report_;
    QPointF origin_;
    QString highlight_;
    double kx_ = 1, ky_ = 1;
    std::vector<std::unique_ptr<QFont>> fonts_;
};

} // namespace

void PagePainter::paint(QPainter& painter, int pageIndex, QPointF origin, const QString& highlight) const {
    if (pageIndex < 0 || pageIndex >= int(report_.pages.size()))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    ItemPainter itemPainter(painter, report_, origin, highlight);
    report_.pages[pageIndex].forEachItem([&](const Item& item) { std::visit(itemPainter, item); });
    painter.restore();
}

QImage PagePainter::toImage(int pageIndex, double dotsPerInch, const QString& highlight) const {
    if (pageIndex < 0 || pageIndex >= int(report_.pages.size()))
        return {};
    const QSizeF size = report_.pages[pageIndex].size;
    const double k = dotsPerInch / 25.4;
    QImage image(qMax(1, qRound(size.width() * k)), qMax(1, qRound(size.height() * k)), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, pageIndex, {}, highlight);
    painter.end();
    return image;
}

} // namespace report
