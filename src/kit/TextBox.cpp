/*
 * Entry box whose capitals and character limit are both enforced by the box's TextRule validator;
 * capitals_ only records the last setting.
 */
#include "kit/TextBox.h"

#include "kit/BoxNotice.h"
#include "kit/FocusLook.h"
#include "kit/TextRule.h"

namespace kit {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
    applyFocusLook(this, FocusLook::Entry);
    noticeKeysWhileReadOnly(this);
}

void TextBox::setCapitals(bool on) {
    capitals_ = on;
    TextRule::of(this)->setCapitals(on);
}

void TextBox::setCharacterLimit(int characters) {
    limitCharacters(this, characters);
}

} // namespace kit
