#pragma once

#include <QDate>
#include <QLineEdit>

class QAction;

namespace kit {

// A date typed as dd/MM/yyyy in a mask. The box may stay empty: the date is then null. Digits
// that make no calendar date, or too few of them, are no date either: the box says so when it
// is left and problem() tells a save to stop, unless the screen puts a date of its own in
// their place. A key the mask refuses (a letter, a digit past the year) is said on the box.
// The button at its end (or Alt+Down, F4) opens a calendar with "Effacer", "Maintenant" and
// "Aujourd'hui".
class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    QDate date() const;
    void setDate(const QDate& date); // a null date empties the box
    // The date, or a null QVariant for an empty (or incomplete) box: ready for a parameter.
    QVariant value() const;
    bool isBlank() const;
    bool hasValidDate() const { return date().isValid(); }

    // Why the digits typed cannot be written, in French; empty for a date, an empty box, or
    // when the screen replaces an unreadable date itself.
    QString problem() const;
    // The screen puts a date of its own in place of an unreadable one (a save is not stopped).
    void setUnreadableReplaced(bool replaced) { unreadableReplaced_ = replaced; }

    QAction* calendarAction() const { return calendarAction_; }

public slots:
    // Opens the calendar under the box; nothing happens while the box cannot be changed.
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // A choice made in the calendar, written as if typed so that screens follow it.
    void choose(const QDate& date);

    QAction* calendarAction_ = nullptr;
    bool unreadableReplaced_ = false;
};

} // namespace kit
