/*
 * Builds a fixed-height bar of sunken plain-text label panels, followed by a stretch and then any
 * trailing widgets. The stretch is added first, so each panel is inserted at its own index just
 * before it, and trailing widgets are appended after it. addPanel returns the index that panel,
 * panelText and setPanelText take.
 */
#include "kit/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

namespace kit {

// The stretch has to be the layout's first item: addPanel inserts at panels_.size(), which keeps
// every panel ahead of it.
StatusBar::StatusBar(QWidget* parent) : QFrame(parent), layout_(new QHBoxLayout(this)) {
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(26);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    layout_->addStretch(1);
}

namespace {

// A panel of the bar: its width as designed, narrower on a small screen, never narrower than its
// text.
class PanelLabel : public QLabel {
public:
    PanelLabel(const QString& text, int width, QWidget* parent) : QLabel(text, parent), width_(width) {}
    // The designed width is a floor: with width 50 and text needing 80 pixels, the hint is 80.
    QSize sizeHint() const override {
        const QSize natural = QLabel::sizeHint();
        return {std::max(natural.width(), width_), natural.height()};
    }
    // The layout may shrink a panel below its designed width, but only down to the width of its
    // text.
    QSize minimumSizeHint() const override { return QLabel::sizeHint(); }

private:
    int width_;
};

} // namespace

int StatusBar::addPanel(const QString& text, const PanelStyle& style) {
    // A width of zero or less becomes 50 pixels here.
    auto* label = new PanelLabel(text, style.width > 0 ? style.width : 50, this);
    // Panels are named by index (panel0, panel1, …), in the order they were added.
    label->setObjectName(QStringLiteral("panel%1").arg(panels_.size()));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(style.alignment);
    // Markup in a panel's text is shown as typed.
    label->setTextFormat(Qt::PlainText);
    QFont font = this->font();
    if (style.pixelSize > 0)
        font.setPixelSize(style.pixelSize);
    font.setBold(style.bold);
    label->setFont(font);
    if (style.colour.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, style.colour);
        label->setPalette(palette);
    }
    // A panel grows rather than cutting its text.
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    label->setContentsMargins(4, 0, 4, 0);
    // Panels come before the closing stretch.
    layout_->insertWidget(int(panels_.size()), label);
    panels_.append(label);
    return int(panels_.size()) - 1;
}

// Trailing widgets go after the stretch, left to right in call order, and take the bar's font.
void StatusBar::addTrailingWidget(QWidget* widget) {
    widget->setParent(this);
    widget->setFont(font());
    layout_->addWidget(widget);
}

QLabel* StatusBar::panel(int index) const {
    // An index out of range gives null, so panelText then returns an empty string and setPanelText
    // does nothing.
    return panels_.value(index, nullptr);
}

QString StatusBar::panelText(int index) const {
    const QLabel* label = panel(index);
    return label ? label->text() : QString();
}

void StatusBar::setPanelText(int index, const QString& text) {
    if (QLabel* label = panel(index))
        label->setText(text);
}

} // namespace kit
