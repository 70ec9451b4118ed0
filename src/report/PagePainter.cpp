/*
 * Draws the pages of a prepared report with a QPainter, turning millimetre geometry into device
 * dots. paint builds one ItemPainter per call and visits each item of the page with it, and the
 * item's variant type picks the overload that draws a text, line, box or image. Shaped glyph runs
 * live in the Shapes object owned by the PagePainter, so later calls reuse them until the device
 * resolution changes or the cache fills. toImage renders one page onto a white image through the
 * same path.
 */
#include "report/PagePainter.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace report {

PagePainter::PagePainter(const PreparedReport& report)
    : report_(report), shapes_(std::make_unique<Shapes>()) {}
PagePainter::~PagePainter() = default;

struct PagePainter::Shapes {
    struct Shaped {
        QList<QGlyphRun> runs;
        double ascent = 0; // device dots
    };
    // Shaped runs hold for one horizontal logical DPI; a different one empties the cache before
    // any lookup.
    int dpi = 0; // glyph positions hold for one resolution
    // Keyed by the index into the report's font list and the line's text.
    QHash<QPair<int, QString>, Shaped> texts;
};

namespace {

using Shaped = PagePainter::Shapes::Shaped;

class ItemPainter {
public:
    // The scale factors are device dots per millimetre, e.g. 96 dpi gives 96 / 25.4 ≈ 3.78; there
    // is one font slot per report font, filled on first use.
    ItemPainter(QPainter& painter, const PreparedReport& report, QPointF origin, const QString& highlight,
                PagePainter::Shapes& shapes)
        : p_(painter), report_(report), origin_(origin), highlight_(highlight), shapes_(shapes) {
        QPaintDevice* device = painter.device();
        kx_ = device->logicalDpiX() / 25.4;
        ky_ = device->logicalDpiY() / 25.4;
        fonts_.resize(report.fonts.size());
    }

    QPointF point(QPointF mm) const { return {origin_.x() + mm.x() * kx_, origin_.y() + mm.y() * ky_}; }
    QRectF rect(const QRectF& mm) const { return {point(mm.topLeft()), point(mm.bottomRight())}; }

    // A font index outside the report's font list draws nothing. The highlight goes down before
    // the glyphs so it lies beneath them, and the clip is saved and restored around the whole
    // text.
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
        setPen(QPen(text.color));
        for (const auto& line : text.lines) {
            const Shaped& shaped = shape(text.font, font, line.text);
            // Runs are shaped with the top of their line at (0, 0), so the baseline is lifted by
            // the ascent to find that top.
            const QPointF origin = point(line.baseline) - QPointF(0, shaped.ascent);
            for (const QGlyphRun& run : shaped.runs)
                p_.drawGlyphRun(origin, run);
        }
        if (text.clip)
            p_.restore();
    }

    void operator()(const LineItem& line) {
        // The width is scaled by the horizontal factor and held to at least one dot so hairlines
        // still show; flat caps end the stroke at its endpoints.
        QPen pen(line.color, std::max(line.width * kx_, 1.0));
        pen.setCapStyle(Qt::FlatCap);
        setPen(pen);
        p_.drawLine(point(line.from), point(line.to));
    }

    void operator()(const BoxItem& box) {
        const QRectF r = rect(box.rect);
        // Fill first, so the frame strokes land over it.
        if (box.fill.isValid())
            p_.fillRect(r, box.fill);
        if (!box.frame.any())
            return;
        QPen pen(box.frame.color, std::max(box.frame.width * kx_, 1.0));
        // Square caps extend each stroke so that separately drawn sides meet at the corners.
        pen.setCapStyle(Qt::SquareCap);
        setPen(pen);
        if (box.frame.left && box.frame.top && box.frame.right && box.frame.bottom) {
            p_.setBrush(Qt::NoBrush);
            p_.drawRect(r);
            return;
        }
        // The sides drawn as few strokes as they allow: one path for the whole frame.
        const QPointF corners[] = {r.topLeft(), r.bottomLeft(), r.bottomRight(), r.topRight(), r.topLeft()};
        const bool sides[] = {box.frame.left, box.frame.bottom, box.frame.right, box.frame.top};
        QPainterPath path;
        bool open = false;
        for (int side = 0; side < 4; ++side) {
            if (!sides[side]) {
                open = false;
                continue;
            }
            if (!open)
                path.moveTo(corners[side]);
            path.lineTo(corners[side + 1]);
            open = true;
        }
        if (p_.brush().style() != Qt::NoBrush)
            p_.setBrush(Qt::NoBrush);
        p_.drawPath(path);
    }

    void operator()(const ImageItem& image) {
        if (!image.image.isNull())
            p_.drawImage(rect(image.rect), image.image);
    }

private:
    void setPen(const QPen& pen) {
        if (p_.pen() != pen)
            p_.setPen(pen);
    }

    // Lists print the same names, dates and units over and over: each text is shaped once.
    const Shaped& shape(int fontIndex, const QFont& font, const QString& text) {
        const QPair<int, QString> key(fontIndex, text);
        if (shapes_.dpi != p_.device()->logicalDpiX()) {
            shapes_.texts.clear();
            shapes_.dpi = p_.device()->logicalDpiX();
        }
        if (const auto it = shapes_.texts.constFind(key); it != shapes_.texts.constEnd())
            return *it;
        // At the limit the whole table is dropped rather than trimmed. The returned reference is
        // used only until the next call, which may clear or rehash the table.
        if (shapes_.texts.size() >= kShapedLimit)
            shapes_.texts.clear();
        QTextLayout layout(text, font, p_.device());
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight); // as measured when laid out
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setPosition(QPointF(0, 0));
        layout.endLayout();
        // An invalid line leaves the entry with no runs and zero ascent, so that text draws
        // nothing.
        Shaped shaped;
        if (line.isValid()) {
            shaped.runs = layout.glyphRuns();
            shaped.ascent = line.ascent();
        }
        return *shapes_.texts.insert(key, std::move(shaped));
    }

    void paintHighlight(const TextItem& text, const QFont& font) {
        const QFontMetricsF metrics(font, p_.device());
        for (const auto& line : text.lines) {
            int from = 0;
            // Matches are case-insensitive and never overlap: "ana" in "banana" is marked at index
            // 1 only, since the search resumes at 4.
            while ((from = int(line.text.indexOf(highlight_, from, Qt::CaseInsensitive))) >= 0) {
                const QPointF base = point(line.baseline);
                // Offsets and widths come from the font's metrics on this device, measured over
                // the text before the match and inside it.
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
    PagePainter::Shapes& shapes_;
    static constexpr int kShapedLimit = 20000;
};

} // namespace

void PagePainter::paint(QPainter& painter, int pageIndex, QPointF origin, const QString& highlight) const {
    // An index outside the pages draws nothing and leaves the painter untouched; otherwise the
    // painter's state is saved and restored around the page.
    if (pageIndex < 0 || pageIndex >= int(report_.pages.size()))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    ItemPainter itemPainter(painter, report_, origin, highlight, *shapes_);
    report_.pages[pageIndex].forEachItem([&](const Item& item) { std::visit(itemPainter, item); });
    painter.restore();
}

QImage PagePainter::toImage(int pageIndex, double dotsPerInch, const QString& highlight) const {
    if (pageIndex < 0 || pageIndex >= int(report_.pages.size()))
        return {};
    const QSizeF size = report_.pages[pageIndex].size;
    const double k = dotsPerInch / 25.4;
    // Each side is millimetres times dots per millimetre, at least one pixel: A4 at 150 dpi is
    // 1240 × 1754.
    QImage image(qMax(1, qRound(size.width() * k)), qMax(1, qRound(size.height() * k)), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(dotsPerInch / 0.0254);
    // Setting the resolution on the image makes its logical DPI match, so the ItemPainter's scale
    // agrees with k.
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, pageIndex, {}, highlight);
    painter.end();
    return image;
}

} // namespace report
