#pragma once

#include <QValidator>

namespace kit {

// Turns every letter to its capital as it is typed (accented letters included).
class CapitalsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        Q_UNUSED(pos);
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace kit
