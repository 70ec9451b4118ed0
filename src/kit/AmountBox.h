#pragma once

#include <QLineEdit>
#include <optional>

namespace kit {

struct TypedNumber;

// An amount typed the way the locale writes numbers (thousands separators included; a point
// is taken for the decimal separator too) and shown with at least two decimals once the box
// loses the focus, with every decimal the value has, so the value shown is the value written.
// A text that is no number, or a number a double cannot hold as typed, is never read as
// another value: the box keeps it, says why on leaving, and problem() tells a save to stop.
// An amount given to the box keeps all its digits while the box shows it untouched, so a
// record saved unchanged keeps its amounts.
class AmountBox : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountBox(QWidget* parent = nullptr);

    double amount() const; // 0 when blank or refused
    void setAmount(double amount);
    QVariant value() const; // null when blank or refused (check problem() before writing)
    void setValue(const QVariant& value);
    bool isBlank() const { return text().trimmed().isEmpty(); }

    // Why the text cannot be written, in French; empty when it can (or the box is blank).
    QString problem() const;
    // The first editable amount box under that widget whose text cannot be written.
    static AmountBox* firstRefused(QWidget* within);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The text read as a number; the amount last given while the box still shows it.
    TypedNumber read() const;

    std::optional<double> given_; // the amount last given, while the box still shows it
    QString givenText_;
};

} // namespace kit
