/*
 * Lists each dataset in bold with its fields underneath. A field can be double-clicked, which
 * emits fieldActivated with its dataset, or dragged out as plain text holding its expression. The
 * dataset rows store no expression, so activating or dragging them does nothing.
 */
#include "report/DesignerFieldList.h"

#include "dataaccess/Dataset.h"

#include <QHeaderView>
#include <QMimeData>

namespace report {

namespace {
// Item roles. A non-empty expression is what marks a row as a field rather than a dataset.
constexpr int kExpressionRole = Qt::UserRole;
constexpr int kDatasetRole = Qt::UserRole + 1;
} // namespace

DesignerFieldList::DesignerFieldList(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("DesignerFieldList"));
    setAccessibleName(QStringLiteral("Champs des jeux de données"));
    setHeaderLabel(QStringLiteral("Champs"));
    header()->hide();
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setToolTip(QStringLiteral("Double-cliquez sur un champ, ou glissez-le sur une bande, pour l'ajouter"));
    // Only field rows carry an expression, so activating a dataset row emits nothing.
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        const QString expression = item->data(0, kExpressionRole).toString();
        if (!expression.isEmpty())
            emit fieldActivated(item->data(0, kDatasetRole).toString(), expression);
    });
}

QString DesignerFieldList::fieldExpression(const QString& dataset, const QString& field) {
    // For dataset CLIENTS and field NOM this gives [CLIENTS."NOM"].
    return QStringLiteral("[%1.\"%2\"]").arg(dataset, field);
}

void DesignerFieldList::setDatasets(const QList<da::Dataset*>& datasets) {
    clear();
    for (const da::Dataset* dataset : datasets) {
        if (!dataset)
            continue;
        auto* top = new QTreeWidgetItem(this, {dataset->name()});
        QFont bold = top->font(0);
        bold.setBold(true);
        top->setFont(0, bold);
        // Dataset rows are enabled only, so they cannot be selected or dragged.
        top->setFlags(Qt::ItemIsEnabled);
        for (const QString& field : dataset->fieldNames()) {
            auto* item = new QTreeWidgetItem(top, {field});
            item->setData(0, kExpressionRole, fieldExpression(dataset->name(), field));
            item->setData(0, kDatasetRole, dataset->name());
            item->setToolTip(0, fieldExpression(dataset->name(), field));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        }
    }
    expandAll();
}

QStringList DesignerFieldList::mimeTypes() const {
    return {QStringLiteral("text/plain")};
}

QMimeData* DesignerFieldList::mimeData(const QList<QTreeWidgetItem*>& items) const {
    if (items.isEmpty() || items.first()->data(0, kExpressionRole).toString().isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setText(items.first()->data(0, kExpressionRole).toString());
    return data;
}

} // namespace report
