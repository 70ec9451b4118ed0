#include "kit/EntryController.h"

#include "kit/ErrorDisplay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QHash>
#include <QRect>

namespace kit {

namespace {

bool isClickOrKey(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

bool isClick(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
}

// Eats the clicks a button receives until a double click's interval has passed, then goes.
class ClickGuard : public QObject {
public:
    explicit ClickGuard(QAbstractButton* button)
        : QObject(button), until_(QApplication::doubleClickInterval()) {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!isClick(event->type()))
            return false;
        if (!until_.hasExpired())
            return true;
        deleteLater();
        return false;
    }

private:
    QDeadlineTimer until_;
};

} // namespace

// Ignores clicks and keys meant for the screen while it is installed. Dialogs shown during
// the save are windows of their own and stay usable.
class SaveScope::InputBlock : public QObject {
public:
    explicit InputBlock(QWidget* screen) : screen_(screen) { qApp->installEventFilter(this); }
    ~InputBlock() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!screen_ || !isClickOrKey(event->type()) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        return widget->window() == screen_;
    }

private:
    QPointer<QWidget> screen_;
};

// Where the screen's clickable buttons stand and which of them the pointer is over, to find
// the buttons the state change brought under the pointer.
class SaveScope::ButtonPlaces {
public:
    explicit ButtonPlaces(QWidget* screen) : screen_(screen), before_(places()) {
        for (auto it = before_.cbegin(); it != before_.cend(); ++it)
            if (it.key()->underMouse())
                pointed_ << it.value();
    }

    void guardNewcomers() const {
        if (!screen_ || pointed_.isEmpty())
            return;
        // Buttons shown or hidden by the state change take their places once their layouts
        // have run; a click that follows must meet them there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QHash<QAbstractButton*, QRect> after = places();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            if (before_.value(it.key()) == it.value())
                continue; // it stood there already: a click on it was meant for it
            for (const QRect& place : pointed_) {
                if (place.intersects(it.value())) {
                    new ClickGuard(it.key());
                    break;
                }
            }
        }
    }

private:
    QHash<QAbstractButton*, QRect> places() const {
        QHash<QAbstractButton*, QRect> places;
        if (!screen_)
            return places;
        for (QAbstractButton* button : screen_->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(screen_) || !button->isEnabled())
                continue;
            places.insert(button, QRect(button->mapTo(screen_, QPoint(0, 0)), button->size()));
        }
        return places;
    }

    QPointer<QWidget> screen_;
    QHash<QAbstractButton*, QRect> before_;
    QList<QRect> pointed_;
};

SaveScope::SaveScope(EntryController& controller)
    : controller_(controller), from_(controller.state()),
      block_(std::make_unique<InputBlock>(controller.screen_)),
      places_(std::make_unique<ButtonPlaces>(controller.screen_)) {
    controller_.savingFrom_ = from_;
    controller_.setState(EntryController::State::Saving);
}

SaveScope::~SaveScope() {
    // Any way out of the save leaves an entry open or the screen browsing, never "saving".
    if (!finished_)
        finish(from_);
    block_.reset();
    places_->guardNewcomers();
}

void SaveScope::finish(EntryController::State state) {
    finished_ = true;
    controller_.setState(state);
}

EntryController::EntryController(QWidget* screen, Steps steps)
    : QObject(screen), screen_(screen), steps_(std::move(steps)) {}

EntryController::~EntryController() = default;

void EntryController::setState(State state) {
    const State previous = state_;
    state_ = state;
    if (steps_.showState)
        steps_.showState(state, previous);
    emit stateChanged(state, previous);
}

void EntryController::showState() {
    if (steps_.showState)
        steps_.showState(state_, state_);
}

bool EntryController::newRecord() {
    if (state_ != State::Browsing)
        return false;
    if (steps_.prepareNew)
        steps_.prepareNew();
    setState(State::New);
    return true;
}

bool EntryController::modify() {
    if (state_ != State::Browsing || (steps_.canModify && !steps_.canModify()))
        return false;
    if (steps_.prepareModify)
        steps_.prepareModify();
    setState(State::Modify);
    return true;
}

bool EntryController::save() {
    if (state_ != State::New && state_ != State::Modify)
        return false;
    const State kind = state_;
    SaveScope scope(*this);
    if (steps_.check && !steps_.check())
        return false;
    bool written = true;
    if (steps_.write && !ErrorDisplay::run([&] { written = steps_.write(); }, screen_))
        return false; // the database's message is shown; the entry stays as typed
    if (!written)
        return false;
    scope.finish(State::Browsing);
    if (steps_.afterSave)
        steps_.afterSave();
    emit saved(kind);
    return true;
}

bool EntryController::cancel() {
    if (state_ != State::New && state_ != State::Modify)
        return false;
    setState(State::Browsing);
    if (steps_.afterCancel)
        steps_.afterCancel();
    return true;
}

} // namespace kit
