/*
 * Moves the focus along a fixed list of boxes when Return or Enter is pressed. setOrder installs
 * this object as event filter on each box, and eventFilter catches the key and asks successor for
 * the next box. A box at the end of the list runs the final action when one is set.
 */
#include "kit/EnterChain.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QWidget>

namespace kit {

EnterChain::EnterChain(QObject* parent) : QObject(parent) {}

EnterChain::EnterChain(const QList<QWidget*>& order, QObject* parent) : QObject(parent) {
    setOrder(order);
}

void EnterChain::setOrder(const QList<QWidget*>& order) {
    // Filters come off the old boxes first; the null check skips boxes already destroyed, which
    // their guarded pointers report as null.
    for (const auto& widget : std::as_const(order_))
        if (widget)
            widget->removeEventFilter(this);
    order_.clear();
    for (QWidget* widget : order) {
        order_ << widget;
        widget->installEventFilter(this);
    }
}

QWidget* EnterChain::successor(QWidget* widget) const {
    for (int i = 0; i < order_.size(); ++i)
        if (order_[i] == widget)
            return i + 1 < order_.size() ? order_[i + 1].data() : nullptr;
    return nullptr;
}

bool EnterChain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Only the bare key counts, or the keypad's Enter: any other modifier, such as Shift+Enter,
    // lets the key pass.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier))
        return QObject::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->view()->isVisible())
        return false; // Enter picks the item of the open list first
    if (QWidget* next = successor(widget)) {
        next->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (finalAction_) {
        finalAction_();
        return true;
    }
    return true; // no successor: Enter does nothing here, not even the dialog's default button
}

} // namespace kit
