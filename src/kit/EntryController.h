#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kit {

// The states of an entry screen and the commands that move between them: "Nouveau" and
// "Modifier" start an entry from browsing, "Valider" saves it, "Annuler" drops it. The screen
// says what each step does through its callbacks; the controller decides whether a command
// applies and keeps the order of the steps the same on every screen.
//
// A save runs inside a SaveScope: while it runs, clicks and keys on the screen are ignored
// and a second "Valider" does nothing; once the screen shows its new state, the button under
// the pointer (such as "Modifier" taking the place of "Valider", or a "Valider" that stays for
// the next entry) ignores clicks for a double click's interval, so the second click of a
// double click never lands on it. Whether a click belongs to a double click is told, as Qt
// tells it, by the times the events carry. A save that fails (a check answers no, the database
// refuses) goes back to the state it came from and leaves the typed values as they are.
class EntryController : public QObject {
    Q_OBJECT
public:
    enum class State { Browsing, New, Modify, Saving };
    Q_ENUM(State)

    // The screen's part of each step; any may stay empty.
    struct Steps {
        // Whether "Modifier" has a record to work on.
        std::function<bool()> canModify{};
        // Prepares the boxes for a new record (emptied, defaults) or for the record shown.
        std::function<void()> prepareNew{};
        std::function<void()> prepareModify{};
        // Checked before writing; false stops the save (the check has said why).
        std::function<bool()> check{};
        // Writes the entry. Returns false when nothing was written and the screen has said why;
        // a da::DbError is shown by the application's error display.
        std::function<bool()> write{};
        // After a save, once the screen is browsing again: re-reading, showing the saved row.
        std::function<void()> afterSave{};
        // After "Annuler", once the screen is browsing again.
        std::function<void()> afterCancel{};
        // Shows a state: buttons, read-only boxes, list lock; the state it comes from tells
        // whether an entry starts (focus on its first box) or a failed save returns to it.
        std::function<void(State state, State previous)> showState{};
    };

    explicit EntryController(QWidget* screen);
    EntryController(QWidget* screen, Steps steps);
    ~EntryController() override;

    void setSteps(Steps steps) { steps_ = std::move(steps); }
    Steps& steps() { return steps_; }

    State state() const { return state_; }
    // New or Modify: an entry is open (also while it is being saved).
    bool isEntering() const {
        return state_ == State::New || state_ == State::Modify || state_ == State::Saving;
    }
    // The kind of the open entry (New or Modify); Browsing when none is open.
    State entryKind() const { return state_ == State::Saving ? savingFrom_ : state_; }
    bool isSaving() const { return state_ == State::Saving; }

    // Each command returns whether it applied.
    bool newRecord();
    bool modify();
    bool save();
    bool cancel();

    // Shows the current state again (at start).
    void showState();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void stateChanged(kit::EntryController::State state, kit::EntryController::State previous);
    // An entry of that kind (New or Modify) was written and the screen is browsing again.
    void saved(kit::EntryController::State kind);

private:
    friend class SaveScope;
    void setState(State state);

    QPointer<QWidget> screen_;
    Steps steps_;
    State state_ = State::Browsing;
    State savingFrom_ = State::Browsing;
    // Where the pointer last pressed on the screen (screen coordinates): a second click of a
    // double click arrives there.
    std::optional<QPoint> pressedAt_;
    quint64 pressTime_ = 0;
};

// The time a save runs: the screen ignores clicks and keys, and the button under the pointer
// once the screen shows its new state ignores clicks for a double click's interval afterwards.
// Non-copyable; it ends the guard on every path out of the save.
class SaveScope {
public:
    explicit SaveScope(EntryController& controller);
    ~SaveScope();
    SaveScope(const SaveScope&) = delete;
    SaveScope& operator=(const SaveScope&) = delete;

    // The state the save ends in: browsing when written, the previous state otherwise.
    void finish(EntryController::State state);

private:
    class InputBlock;
    class ButtonPlaces;
    EntryController& controller_;
    EntryController::State from_;
    std::unique_ptr<InputBlock> block_;
    std::unique_ptr<ButtonPlaces> places_;
    bool finished_ = false;
};

} // namespace kit
