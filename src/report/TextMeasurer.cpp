#include "report/TextMeasurer.h"

#include "report/PreparedReport.h"

#include <QTextLayout>
#include <cmath>

namespace report {

TextMeasurer::TextMeasurer() : device_(1, 1, QImage::Format_ARGB32_Premultiplied) {
    const int dotsPerMeter = qRound(kDotsPerInch / 0.0254);
    device_.setDotsPerMeterX(dotsPerMeter);
    device_.setDotsPerMeterY(dotsPerMeter);
}

TextMeasurer::Metrics& TextMeasurer::metricsFor(int font, const FontSpec& fontSpec) {
    if (font >= fonts_.size())
        fonts_.resize(font + 1);
    auto& slot = fonts_[font];
    if (!slot) {
        slot = std::make_shared<Metrics>();
        slot->font = QFont(makeFont(fontSpec), &device_);
        slot->metrics = std::make_unique<QFontMetricsF>(slot->font, &device_);
    }
    return *slot;
}

double TextMeasurer::advance(const QString& text, int font, const FontSpec& fontSpec) {
    return metricsFor(font, fontSpec).metrics->horizontalAdvance(text) / kDotsPerMm;
}

std::pair<double, double> TextMeasurer::verticalMetrics(int font, const FontSpec& fontSpec) {
    const Metrics& metrics = metricsFor(font, fontSpec);
    return {metrics.metrics->ascent() / kDotsPerMm, metrics.metrics->descent() / kDotsPerMm};
}

void TextMeasurer::breakParagraph(const QString& paragraph, Metrics& metrics, double maxWidth, bool wrap,
                                  Result& result) {
    const double width = metrics.metrics->horizontalAdvance(paragraph) / kDotsPerMm;
    if (!wrap || width <= maxWidth || paragraph.isEmpty()) {
        result.lines.append({paragraph, width});
        return;
    }
    QTextLayout layout(paragraph, metrics.font, &device_);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(maxWidth * kDotsPerMm);
        QString text = paragraph.mid(line.textStart(), line.textLength());
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        result.lines.append({text, metrics.metrics->horizontalAdvance(text) / kDotsPerMm});
    }
    layout.endLayout();
}

TextMeasurer::Result TextMeasurer::measure(const QString& text, int font, const FontSpec& fontSpec,
                                           double maxWidth, bool wrap) {
    const Key key{text, font, int(std::lround(maxWidth * 1000)), wrap};
    if (const auto it = recent_.constFind(key); it != recent_.constEnd())
        return *it;
    if (recent_.size() >= kRecentLimit)
        recent_.clear();
    Result result = measureUncached(text, font, fontSpec, maxWidth, wrap);
    recent_.insert(key, result);
    return result;
}

TextMeasurer::Result TextMeasurer::measureUncached(const QString& text, int font, const FontSpec& fontSpec,
                                                   double maxWidth, bool wrap) {
    Metrics& metrics = metricsFor(font, fontSpec);
    Result result;
    result.lineHeight = metrics.metrics->lineSpacing() / kDotsPerMm;
    result.ascent = metrics.metrics->ascent() / kDotsPerMm;
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        breakParagraph(text, metrics, maxWidth, wrap, result);
        return result;
    }
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : normalized.split(QLatin1Char('\n')))
        breakParagraph(paragraph, metrics, maxWidth, wrap, result);
    return result;
}

} // namespace report
