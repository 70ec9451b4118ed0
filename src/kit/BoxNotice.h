#pragma once

#include <QString>

class QKeyEvent;
class QLineEdit;
class QWidget;

namespace kit {

// A short word under an entry box about what just happened to the input (a pasted text cut
// at the column's width, a number that cannot be read): shown as the box's tooltip for a few
// seconds, and on the window's status bar when it has one. It asks nothing, so typing goes on.
void showBoxNotice(QWidget* box, const QString& text);
// The notice last shown on that box (empty when none), for the box's own tooltip and tests.
QString boxNotice(const QWidget* box);

// What a key would put into a box: its text, or the clipboard's for a paste; empty for a key
// that types nothing (a move, a shortcut, Enter, Tab, Backspace).
QString typedBy(const QKeyEvent& event);
// A box that cannot be changed now says so when a key would change its text, instead of
// letting the key go without a word.
void noticeKeysWhileReadOnly(QLineEdit* box);

} // namespace kit
