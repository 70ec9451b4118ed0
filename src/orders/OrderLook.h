#pragma once

#include "kit/Background.h"
#include "kit/CaptionFit.h"

#include <QColor>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

// The look shared by the order screens: a dark banner over a grey-blue header, and command
// buttons that leave Enter to the entry boxes.
namespace orderLook {

inline const QColor banner{13, 51, 89};
inline const QColor header{201, 215, 222};

// A line's quantity as it was typed: 2, 2,5, 0,125 (no trailing zeros).
inline const QString quantityFormat = QStringLiteral("0.######");

inline void fill(QWidget* widget, const QColor& colour) {
    kit::fillBackground(widget, colour);
}

// Enter belongs to the entry boxes and their chains: no command button answers it by itself.
inline QPushButton* commandButton(const QString& name, const QString& caption, QWidget* parent = nullptr,
                                  int minimumWidth = 0) {
    // At least minimumWidth wide, and never narrower than its caption.
    auto* button = new kit::CommandButton(caption, minimumWidth, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A text-only tool button of the register's bars, reached by Tab like the others.
inline QToolButton* toolButton(const QString& name, const QString& caption, QWidget* parent = nullptr) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(30);
    return button;
}

} // namespace orderLook
