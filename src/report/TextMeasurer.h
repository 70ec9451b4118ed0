#pragma once

#include "report/Model.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QVector>
#include <memory>

namespace report {

// Measures and breaks text at one fixed resolution, so a report is laid out the same way
// whatever it is painted on. Short texts that fit are measured by their advance only; a
// QTextLayout is built only for texts that must be broken. Nothing is kept but the lines.
class TextMeasurer {
public:
    struct Line {
        QString text;
        double width = 0; // mm
    };
    struct Result {
        QVector<Line> lines;
        double lineHeight = 0; // mm
        double ascent = 0;     // mm
        double height() const { return lineHeight * lines.size(); }
    };

    TextMeasurer();
    // `font` is the report's font index; the font description is used the first time the index is met.
    Result measure(const QString& text, int font, const FontSpec& fontSpec, double maxWidth, bool wrap);
    double advance(const QString& text, int font, const FontSpec& fontSpec);
    // Ascent and descent of a font, mm.
    std::pair<double, double> verticalMetrics(int font, const FontSpec& fontSpec);

    static constexpr double kDotsPerInch = 720;
    static constexpr double kDotsPerMm = kDotsPerInch / 25.4;

private:
    struct Metrics {
        QFont font;
        std::unique_ptr<QFontMetricsF> metrics;
    };
    Metrics& metricsFor(int font, const FontSpec& fontSpec);
    Result measureUncached(const QString& text, int font, const FontSpec& fontSpec, double maxWidth,
                           bool wrap);
    void breakParagraph(const QString& paragraph, Metrics& metrics, double maxWidth, bool wrap,
                        Result& result);

    QImage device_;
    QVector<std::shared_ptr<Metrics>> fonts_;
    // Lists repeat the same texts (names, dates, units): each is broken once per font and width.
    struct Key {
        QString text;
        int font = 0;
        int width = 0; // µm
        bool wrap = false;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) {
        return qHashMulti(seed, key.text, key.font, key.width, key.wrap);
    }
    QHash<Key, Result> recent_;
    static constexpr int kRecentLimit = 20000;
};

} // namespace report
