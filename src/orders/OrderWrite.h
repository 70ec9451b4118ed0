#pragma once

#include <functional>

class QWidget;

namespace orders {

// Runs a write of the order store for a window: a refusal of the order rules is shown as a
// warning over the window, a database error by the application's error display. False when
// nothing was written.
bool runOrderWrite(QWidget* window, const std::function<void()>& write);

} // namespace orders
