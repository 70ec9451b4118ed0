#pragma once

#include <QDate>
#include <QLineEdit>

namespace kit {

// A date typed as dd/MM/yyyy in a mask. The box may stay empty: the date is then null, as
// it is when the typed digits are no calendar date.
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
};

} // namespace kit
