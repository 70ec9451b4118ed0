#pragma once

#include <QLineEdit>

namespace kit {

// A single-line entry box that may turn letters to capitals as they are typed and may hold
// at most a given number of characters.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);

    void setCapitals(bool on);
    bool capitals() const { return capitals_; }

private:
    bool capitals_ = false;
};

} // namespace kit
