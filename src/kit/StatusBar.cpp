#include "kit/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kit {

StatusBar::StatusBar(QWidget* parent) : QFrame(parent), layout_(new QHBoxLayout(this)) {
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(26);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
    layout_->addStretch(1);
}

int StatusBar::addPanel(const QString& text, const PanelStyle& style) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QStringLiteral("panel%1").arg(panels_.size()));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAlignment(style.alignment);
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
    // A panel keeps its width but grows rather than cutting its text.
    label->setMinimumWidth(style.width > 0 ? style.width : 50);
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    label->setContentsMargins(4, 0, 4, 0);
    // Panels come before the closing stretch.
    layout_->insertWidget(int(panels_.size()), label);
    panels_.append(label);
    return int(panels_.size()) - 1;
}

void StatusBar::addTrailingWidget(QWidget* widget) {
    widget->setParent(this);
    widget->setFont(font());
    layout_->addWidget(widget);
}

QLabel* StatusBar::panel(int index) const {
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
