/*
 * Starts from the style's standard palette and leaves it unchanged when its window colour is dark.
 * On a light palette it replaces the disabled texts, the placeholder hints and the colours of the
 * selected row wherever they fall below a 4.5:1 contrast. keepReadable() judges a text colour
 * against its own background and against the lightest panel the program paints, and only a failing
 * colour is replaced.
 */
#include "kit/ProgramPalette.h"

#include "kit/Contrast.h"

#include <QApplication>
#include <QStyle>

namespace kit {

namespace {

// The lightest panel the program paints under captions that may be disabled: the grey-blue of the
// entry headers.
const QColor lightPanel(201, 215, 222);

// The smaller of the two ratios decides, so a replaced or kept colour has been checked against
// both the role's background and the fixed panel.
void keepReadable(QPalette& palette, QPalette::ColorGroup group, QPalette::ColorRole text,
                  QPalette::ColorRole background, const QColor& darker) {
    const QColor current = palette.color(group, text);
    const double onOwn = contrastRatio(current, palette.color(group, background));
    const double onPanel = contrastRatio(current, lightPanel);
    if (std::min(onOwn, onPanel) < 4.5)
        palette.setColor(group, text, darker);
}

} // namespace

QPalette programPalette(const QPalette& style) {
    QPalette palette = style;
    // A light desktop palette: disabled texts a dark grey, still lighter than enabled ones.
    if (relativeLuminance(palette.color(QPalette::Active, QPalette::Window)) < 0.5)
        return palette;
    // This grey replaces a disabled text only where the style's own colour fails the check;
    // passing colours are kept.
    const QColor disabledText(84, 84, 84);
    keepReadable(palette, QPalette::Disabled, QPalette::WindowText, QPalette::Window, disabledText);
    keepReadable(palette, QPalette::Disabled, QPalette::ButtonText, QPalette::Button, disabledText);
    keepReadable(palette, QPalette::Disabled, QPalette::Text, QPalette::Base, disabledText);
    // Placeholder hints and the selected row are checked in the active, inactive and disabled
    // groups alike.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        keepReadable(palette, group, QPalette::PlaceholderText, QPalette::Base, QColor(100, 100, 100));
        if (contrastRatio(palette.color(group, QPalette::HighlightedText),
                          palette.color(group, QPalette::Highlight)) < 4.5) {
            // Text and highlight are replaced together, white on blue, or white on grey for the
            // disabled group, rather than only one side of a failing pair.
            palette.setColor(group, QPalette::HighlightedText, Qt::white);
            palette.setColor(group, QPalette::Highlight,
                             group == QPalette::Disabled ? QColor(100, 100, 100) : QColor(25, 90, 155));
        }
    }
    return palette;
}

void applyProgramPalette() {
    // Built from the style's standard palette rather than from whatever palette the application
    // holds at the time.
    QApplication::setPalette(programPalette(QApplication::style()->standardPalette()));
}

} // namespace kit
