/*
 * Computes luminance and contrast of colours with the usual sRGB formula. contrastRatio first
 * flattens a translucent foreground over the background and then compares the two luminances.
 * readableOn uses contrastRatio to pick black or white.
 */
#include "kit/Contrast.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

double linear(double channel) {
    // Undoes the sRGB gamma of a channel in 0 to 1: small values are scaled linearly, and the rest
    // follow the 2.4 power curve.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor over(const QColor& foreground, const QColor& background) {
    const double alpha = foreground.alphaF();
    // Plain alpha blending; the colour it returns is opaque.
    const auto mix = [alpha](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
    return QColor::fromRgbF(float(mix(foreground.redF(), background.redF())),
                            float(mix(foreground.greenF(), background.greenF())),
                            float(mix(foreground.blueF(), background.blueF())));
}

} // namespace

double relativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& foreground, const QColor& background) {
    const double a = relativeLuminance(over(foreground, background));
    const double b = relativeLuminance(background);
    // For black on white, luminances 0 and 1 give 1.05 / 0.05 = 21; the order of the two colours
    // does not change the ratio.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableOn(const QColor& first, const QColor& second) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Each candidate is judged by the worse of its two contrasts. A tie, as for a white and a
    // black background, goes to black.
    return std::min(contrastRatio(black, first), contrastRatio(black, second)) >=
                   std::min(contrastRatio(white, first), contrastRatio(white, second))
               ? black
               : white;
}

} // namespace kit
