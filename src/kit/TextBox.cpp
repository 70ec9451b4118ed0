#include "kit/TextBox.h"

#include "kit/FocusLook.h"

#include <QValidator>

namespace kit {

namespace {

// Capitals letter by letter, so the text never grows ("ß" stays one character) and the
// maximum length keeps holding.
class LetterCapitals : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        for (QChar& c : input)
            c = c.toUpper();
        return Acceptable;
    }
};

} // namespace

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
    applyFocusLook(this, FocusLook::Entry);
}

void TextBox::setCapitals(bool on) {
    capitals_ = on;
    delete validator();
    setValidator(on ? new LetterCapitals(this) : nullptr);
    if (on)
        setText(text());
}

} // namespace kit
