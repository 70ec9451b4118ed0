#pragma once

#include <QColor>

namespace kit {

// The relative luminance of a colour, 0 for black to 1 for white, as readability guides weigh it.
double relativeLuminance(const QColor& colour);
// How far apart two colours read, from 1:1 (the same) to 21:1 (black on white); text needs
// 4.5:1 against what it is drawn on. A translucent foreground is first laid over the background.
double contrastRatio(const QColor& foreground, const QColor& background);
// Of black and white, the one that reads best over both colours.
QColor readableOn(const QColor& first, const QColor& second);

} // namespace kit
