#pragma once

#include <QLineEdit>
#include <optional>

namespace kit {

struct TypedNumber;

// A number typed the way the locale writes numbers (thousands separators included; a point is
// taken for the decimal separator too), shown once the box loses the focus with every decimal
// it has and at least the box's minimum, so the value shown is the value written. A key no
// number is written with is refused and the box says so. A text that is no number, or a number
// a double cannot hold as typed, is never read as another value: the box keeps it, says why on
// leaving, and problem() tells a save to stop. A value given to the box keeps all its digits
// while the box shows it untouched, so a record saved unchanged keeps its numbers.
class NumberBox : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberBox(QWidget* parent = nullptr);

    double number() const; // 0 when blank or refused
    void setNumber(double number);
    QVariant value() const; // null when blank or refused (check problem() before writing)
    void setValue(const QVariant& value);
    bool isBlank() const { return text().trimmed().isEmpty(); }

    // Decimals shown at least once the box is left or given a value (0: "2", "2,5").
    void setMinimumDecimals(int decimals);
    int minimumDecimals() const { return minimumDecimals_; }
    // Whether the minus sign may be typed.
    void setNegativeAllowed(bool allowed);
    bool negativeAllowed() const { return negativeAllowed_; }
    // Whether a minus sign is let in now: where allowed, or where the value given had one, so that
    // a stored negative can still be mended.
    bool takesMinus() const;

    // Why the text cannot be written, in French; empty when it can (or the box is blank).
    QString problem() const;
    // Why a key was refused, in French.
    virtual QString refusedKeyMessage() const;

protected:
    // "« 12a » n'est pas un nombre…": what the box holds, said for its kind of number.
    virtual QString malformedMessage(const QString& typed) const;
    virtual QString tooManyDigitsMessage() const;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The text read as a number; the value last given while the box still shows it.
    TypedNumber read() const;

    int minimumDecimals_ = 0;
    bool negativeAllowed_ = true;
    std::optional<double> given_; // the value last given, while the box still shows it
    QString givenText_;
};

} // namespace kit
