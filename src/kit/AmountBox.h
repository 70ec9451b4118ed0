#pragma once

#include <QLineEdit>
#include <optional>

namespace kit {

// An amount typed with the locale's decimal separator (a point is taken too) and shown
// in the format "0.00" once the box loses the focus. An amount given to the box keeps all its
// decimals while the box shows it untouched, so a record saved unchanged keeps its amounts.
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

    std::optional<double> given_; // the amount last given, while the box still shows it
    QString givenText_;
};

} // namespace kit
