#pragma once

#include "kit/Background.h"

#include <QColor>
#include <QHBoxLayout>
#include <QPushButton>
#include <QWidget>

// The colours of the reference screens: dark-blue button bars, light grey-blue entry panels.
namespace screenColours {

inline const QColor buttonBar{13, 51, 89};
inline const QColor entryPanel{201, 215, 222};

inline void fill(QWidget* widget, const QColor& colour) {
    kit::fillBackground(widget, colour);
}

// A dark-blue bar of equally sized push buttons, laid out left to right.
class ButtonBar : public QWidget {
public:
    explicit ButtonBar(const QString& objectName) : layout_(new QHBoxLayout(this)) {
        setObjectName(objectName);
        fill(this, buttonBar);
        setFixedHeight(48);
        layout_->setContentsMargins(10, 6, 10, 6);
    }
    QPushButton* add(const QString& name, const QString& caption) {
        auto* button = new QPushButton(caption);
        button->setObjectName(name);
        button->setMinimumWidth(110);
        button->setAutoDefault(false);
        layout_->addWidget(button);
        return button;
    }
    void addStretch() { layout_->addStretch(); }

private:
    QHBoxLayout* layout_;
};

} // namespace screenColours
