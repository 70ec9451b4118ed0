#pragma once

#include <QLineEdit>

namespace kit {

// A single-line entry box that may turn letters to capitals as they are typed and may hold
// at most a given number of characters, counted and cut as whole characters (kit/TextRule.h).
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    void setCapitals(bool on);
    bool capitals() const { return capitals_; }
    // 0: no limit.
    void setCharacterLimit(int characters);

private:
    bool capitals_ = false;
};

} // namespace kit
