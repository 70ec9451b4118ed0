#pragma once

#include <QApplication>
#include <functional>

namespace kit {

// The application's general error display: a command that fails on a database error stops
// at that statement and the user sees the database's message; the screen stays as it was.
class ErrorDisplay {
public:
    // Runs the command; returns false when it stopped on an error (already shown).
    static bool run(const std::function<void()>& command, QWidget* parent = nullptr);
    static void show(const QString& message, QWidget* parent = nullptr);
};

// The application object: an error that escapes an event handler is shown, not fatal.
class Application : public QApplication {
    Q_OBJECT
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace kit
