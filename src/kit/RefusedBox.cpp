/*
 * Walks the line edits under a widget, skipping read-only and disabled ones, and asks number and
 * date boxes for their problem. The first non-empty problem is returned with its box; otherwise
 * the result's box is null and it tests false.
 */
#include "kit/RefusedBox.h"

#include "kit/DateBox.h"
#include "kit/NumberBox.h"

namespace kit {

RefusedBox firstRefusedBox(QWidget* within) {
    if (!within)
        return {};
    for (QLineEdit* box : within->findChildren<QLineEdit*>()) {
        if (box->isReadOnly() || !box->isEnabled())
            continue;
        QString problem;
        if (const auto* number = qobject_cast<NumberBox*>(box))
            problem = number->problem();
        else if (const auto* date = qobject_cast<DateBox*>(box))
            problem = date->problem();
        if (!problem.isEmpty())
            return {box, problem};
    }
    return {};
}

} // namespace kit
