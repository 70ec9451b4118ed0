#include "kit/EntryController.h"

#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/RefusedBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QRect>
#include <QTimer>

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

// Eats the clicks on a button that belong to a double click begun elsewhere: presses within
// a double click's interval (by the events' own times, as Qt tells double clicks) of the press
// that started the save, and what follows them. Goes with the first later press, or soon.
class ClickGuard : public QObject {
public:
    ClickGuard(QAbstractButton* button, quint64 pressTime)
        : QObject(button), until_(pressTime + quint64(QApplication::doubleClickInterval())) {
        button->installEventFilter(this);
        QTimer::singleShot(2 * QApplication::doubleClickInterval(), this, &QObject::deleteLater);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (!isClick(event->type()))
            return false;
        const bool early = static_cast<QMouseEvent*>(event)->timestamp() <= until_;
        if (event->type() != QEvent::MouseButtonRelease && !early) {
            deleteLater();
            eating_ = false;
            return false;
        }
        if (event->type() != QEvent::MouseButtonRelease)
            eating_ = true;
        return eating_;
    }

private:
    quint64 until_;
    bool eating_ = false;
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

// Where the screen's clickable buttons stand once the save is over, to find the one at the
// place the pointer pressed.
class SaveScope::ButtonPlaces {
public:
    ButtonPlaces(QWidget* screen, std::optional<QPoint> pressedAt, quint64 pressTime)
        : screen_(screen), pressedAt_(pressedAt), pressTime_(pressTime) {}

    void guardPressedPlace() const {
        if (!screen_ || !pressedAt_)
            return;
        // Buttons shown or hidden by the state change take their places once their layouts
        // have run; a click that follows must meet them there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QHash<QAbstractButton*, QRect> after = places();
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // A button that came there, and one that stayed there usable (the "Valider" of a
            // window that stays open for the next entry): the rest of the double click is
            // for neither.
            if (it.value().contains(*pressedAt_))
                new ClickGuard(it.key(), pressTime_);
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
    std::optional<QPoint> pressedAt_;
    quint64 pressTime_;
};

SaveScope::SaveScope(EntryController& controller)
    : controller_(controller), from_(controller.state()),
      block_(std::make_unique<InputBlock>(controller.screen_)),
      places_(
          std::make_unique<ButtonPlaces>(controller.screen_, controller.pressedAt_, controller.pressTime_)) {
    controller_.savingFrom_ = from_;
    controller_.setState(EntryController::State::Saving);
}

SaveScope::~SaveScope() {
    // Any way out of the save leaves an entry open or the screen browsing, never "saving".
    if (!finished_)
        finish(from_);
    block_.reset();
    places_->guardPressedPlace();
}

void SaveScope::finish(EntryController::State state) {
    finished_ = true;
    controller_.setState(state);
}

EntryController::EntryController(QWidget* screen) : EntryController(screen, Steps()) {}

EntryController::EntryController(QWidget* screen, Steps steps)
    : QObject(screen), screen_(screen), steps_(std::move(steps)) {
    qApp->installEventFilter(this);
}

bool EntryController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && screen_) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == screen_) {
            const auto* press = static_cast<QMouseEvent*>(event);
            pressedAt_ = widget->mapTo(screen_, press->position().toPoint());
            pressTime_ = press->timestamp();
        }
    }
    return false;
}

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
    // A number or a date that cannot be written as it is shown stops the save before the
    // screen's checks.
    if (const RefusedBox refused = firstRefusedBox(screen_)) {
        refused.box->setFocus(Qt::OtherFocusReason);
        dialogs().message(screen_, DialogService::Icon::Warning, screen_->window()->windowTitle(),
                          refused.problem);
        return false;
    }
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
