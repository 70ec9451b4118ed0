/*
 * Item delegate that fills a due-list cell with the colour matching its status text, then paints
 * that text centred, bold and black over the colour.
 */
#include "planning/StatusCell.h"

#include "planning/DueList.h"
#include "planning/PlanningLook.h"

#include <QPainter>

namespace planning {

StatusCell::StatusCell(QObject* parent) : QStyledItemDelegate(parent) {}

// Compares against statusText of each status, so a cell matches only when its text equals that
// wording exactly; any other text gets an invalid colour and is painted plainly.
QColor StatusCell::colourOf(const QString& status) {
    if (status == statusText(DueStatus::Overdue))
        return planningLook::overdue;
    if (status == statusText(DueStatus::Soon))
        return planningLook::soon;
    if (status == statusText(DueStatus::UpToDate))
        return planningLook::upToDate;
    return {};
}

void StatusCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const {
    const QColor colour = colourOf(index.data(Qt::DisplayRole).toString());
    QStyleOptionViewItem shown = option;
    if (colour.isValid()) {
        painter->fillRect(option.rect, colour);
        // Selected, the cell keeps its colour with the selection's text colour over a bold word.
        shown.state &= ~QStyle::State_Selected;
        shown.font.setBold(true);
        shown.palette.setColor(QPalette::Text, Qt::black);
    }
    // Centring applies to every cell in the column, coloured or not.
    shown.displayAlignment = Qt::AlignCenter;
    QStyledItemDelegate::paint(painter, shown, index);
}

} // namespace planning
