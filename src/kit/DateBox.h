#pragma once

#include <QDate>
#include <QLineEdit>

class QAction;

namespace kit {

// A date typed as dd/MM/yyyy in a mask. The box may stay empty: the date is then null, as
// it is when the typed digits are no calendar date. The button at its end (or Alt+Down, F4)
// opens a calendar with "Effacer", "Maintenant" and "Aujourd'hui".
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

    QAction* calendarAction() const { return calendarAction_; }

public slots:
    // Opens the calendar under the box; nothing happens while the box cannot be changed.
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A choice made in the calendar, written as if typed so that screens follow it.
    void choose(const QDate& date);

    QAction* calendarAction_ = nullptr;
};

} // namespace kit
