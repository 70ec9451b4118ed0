#pragma once

#include <QString>

class QWidget;

namespace kit {

// An entry box whose text cannot be written as it shows (a number or a date that cannot be
// read), and why, in French.
struct RefusedBox {
    QWidget* box = nullptr;
    QString problem;
    explicit operator bool() const { return box != nullptr; }
};

// The first editable box under that widget, in the order the boxes were made, that a save must
// not write: it would write another value than the one shown, or none.
RefusedBox firstRefusedBox(QWidget* within);

} // namespace kit
