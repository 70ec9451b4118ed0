/*
 * A line edit for a meter reading whose unit is drawn by a child label over the right margin.
 * Every read goes through readMeterText with the current unit. Leaving the box rewrites a valid
 * value in locale format and shows a notice for a refused one.
 */
#include "planning/MeterBox.h"

#include "kit/BoxNotice.h"
#include "kit/FocusLook.h"

#include <QLabel>

namespace planning {

MeterBox::MeterBox(QWidget* parent) : QLineEdit(parent), unitLabel_(new QLabel(this)) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    kit::applyFocusLook(this, kit::FocusLook::Entry);
    // Clicks over the unit label pass through to the edit underneath.
    unitLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    unitLabel_->setStyleSheet(QStringLiteral("color: #5a5a5a; background: transparent;"));
    setUnit(MeterUnit::Kilometres);
}

void MeterBox::setUnit(MeterUnit unit) {
    unit_ = unit;
    unitLabel_->setText(unitCode(unit));
    setAccessibleDescription(unit == MeterUnit::Hours ? tr("en heures") : tr("en kilomètres"));
    placeUnit();
}

std::optional<double> MeterBox::value() const {
    const MeterText typed = meter();
    if (typed.status != MeterText::Status::Valid)
        return std::nullopt;
    return typed.value;
}

void MeterBox::setValue(std::optional<double> value) {
    setText(value ? formatMeterNumber(*value) : QString());
}

void MeterBox::focusOutEvent(QFocusEvent* event) {
    const MeterText typed = meter();
    if (typed.status == MeterText::Status::Valid)
        setText(formatMeterNumber(typed.value));
    else if (typed.status == MeterText::Status::Refused)
        kit::showBoxNotice(this, typed.problem);
    QLineEdit::focusOutEvent(event);
}

void MeterBox::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeUnit();
}

void MeterBox::placeUnit() {
    unitLabel_->adjustSize();
    // The right text margin reserves the label's width plus 6 pixels, so typed text never runs
    // under the unit. The label is placed again on resize and on every setUnit, since "km" and "h"
    // differ in width.
    const int width = unitLabel_->width() + 6;
    setTextMargins(0, 0, width, 0);
    unitLabel_->move(this->width() - width, (height() - unitLabel_->height()) / 2);
}

} // namespace planning
