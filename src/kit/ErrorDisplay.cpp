#include "kit/ErrorDisplay.h"

#include "dataaccess/DbError.h"
#include "kit/DialogService.h"

namespace kit {

bool ErrorDisplay::run(const std::function<void()>& command, QWidget* parent) {
    try {
        command();
        return true;
    } catch (const da::DbError& error) {
        show(error.message(), parent);
    } catch (const std::exception& error) {
        show(QString::fromLocal8Bit(error.what()), parent);
    }
    return false;
}

void ErrorDisplay::show(const QString& message, QWidget* parent) {
    if (!parent)
        parent = QApplication::activeWindow();
    dialogs().message(parent, DialogService::Icon::Critical, QApplication::applicationDisplayName(), message);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    bool handled = false;
    ErrorDisplay::run([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace kit
