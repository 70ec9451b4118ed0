#pragma once

class QWidget;

namespace kit {

enum class FocusLook {
    Entry,  // the box with the focus: light yellow, bold text, thick border
    Lookup, // a lookup with the focus: black background, bold yellow text
};

// Gives a box the look it takes while it has the focus, so the user always sees where typing goes.
void applyFocusLook(QWidget* widget, FocusLook look);

} // namespace kit
