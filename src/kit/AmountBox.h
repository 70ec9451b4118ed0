#pragma once

#include <QLineEdit>

namespace kit {

// An amount typed with the locale's decimal separator (a point is taken too) and shown
// in the format "0.00" once the box loses the focus.
class AmountBox : public QLineEdit {
    Q_OBJECT
public:
    explicit AmountBox(QWidget* parent = nullptr);

    double amount() const; // 0 when blank
    void setAmount(double amount);
    QVariant value() const; // null when blank
    void setValue(const QVariant& value);
    bool isBlank() const { return text().trimmed().isEmpty(); }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool parse(double& amount) const;
};

} // namespace kit
