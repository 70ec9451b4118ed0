#pragma once

#include "planning/Meter.h"

#include <QLineEdit>
#include <optional>

class QLabel;

namespace planning {

// A meter reading typed in kilometres or hours, its unit shown at the end of the box. Any text
// may be typed: whether it is a meter is told when the box is left and when it is saved
// (meter()), in French, never by rewriting what was typed.
class MeterBox : public QLineEdit {
    Q_OBJECT
public:
    explicit MeterBox(QWidget* parent = nullptr);

    void setUnit(MeterUnit unit);
    MeterUnit unit() const { return unit_; }

    MeterText meter() const { return readMeterText(text(), unit_); }
    // The value, or nothing when blank (or refused: check meter() before saving).
    std::optional<double> value() const;
    void setValue(std::optional<double> value);
    bool isBlank() const { return text().trimmed().isEmpty(); }

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeUnit();

    QLabel* unitLabel_;
    MeterUnit unit_ = MeterUnit::Kilometres;
};

} // namespace planning
