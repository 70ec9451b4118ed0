#pragma once

#include <QPushButton>

class QWidget;

namespace kit {

// A command button at least `width` wide, wider when its caption needs it: never cut.
class CommandButton : public QPushButton {
public:
    CommandButton(const QString& caption, int width, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int width_;
};

// Keeps the captions of a bar of buttons and titles whole on a narrow window: when the bar is
// narrower than its layout would like, its buttons and labels take smaller fonts, step by step
// down to `smallest` of their size, until the layout fits; they take their own size back as the
// window widens. The bar then never makes its window wider than the screen.
void fitCaptions(QWidget* bar, double smallest = 0.7);

} // namespace kit
