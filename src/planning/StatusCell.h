#pragma once

#include <QColor>
#include <QHash>
#include <QStyledItemDelegate>

namespace planning {

// Paints the due list's status cells in the colour of their status, the status written in them:
// a colour never says anything alone.
class StatusCell : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit StatusCell(QObject* parent = nullptr);

    // The colour of the cell showing that text; invalid for a text without one.
    static QColor colourOf(const QString& status);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

} // namespace planning
