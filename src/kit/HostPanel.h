#pragma once

#include <QPointer>
#include <QWidget>

namespace kit {

// A panel that displays one screen inside itself, filling it. When the screen closes (or is
// hidden by its own code), the panel takes it out, hides it, schedules it for deletion and
// emits screenClosed(); the panel hides itself while it has nothing to show, so whatever
// shares its place stays reachable.
class HostPanel : public QWidget {
    Q_OBJECT
public:
    explicit HostPanel(QWidget* parent = nullptr);

    // Takes the screen (a window class turns into a child), shows it at once and focuses it.
    // A screen already displayed is closed first.
    void display(QWidget* screen);
    QWidget* screen() const { return screen_; }
    bool isEmpty() const { return screen_.isNull(); }

signals:
    void screenClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void release();

    QPointer<QWidget> screen_;
};

} // namespace kit
