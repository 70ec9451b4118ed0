#pragma once

#include <QApplication>
#include <functional>

namespace da {
class DbError;
}

namespace kit {

// The application's general error display: a command that fails on a database error stops
// at that statement and the user sees the database's message; the screen stays as it was.
class ErrorDisplay {
public:
    // Runs the command; returns false when it stopped on an error (already shown).
    static bool run(const std::function<void()>& command, QWidget* parent = nullptr);
    static void show(const QString& message, QWidget* parent = nullptr);
    // What the user reads for a database error: a fault they can act on in plain French
    // (disk full, read-only, another workstation on the record, file gone, connection lost,
    // text too long), anything else as the database says it.
    static QString text(const da::DbError& error);
};

// The application object: an error that escapes an event handler is shown, not fatal.
class Application : public QApplication {
    Q_OBJECT
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace kit
