#pragma once

#include <QPalette>

namespace kit {

// The desktop style's palette, with every text kept readable (4.5:1 at least) on the backgrounds
// the program paints: disabled captions and boxes, hints in empty boxes, the selected row.
QPalette programPalette(const QPalette& style);

// Makes programPalette() the palette of every window. Called once at start, before any window
// is made.
void applyProgramPalette();

} // namespace kit
