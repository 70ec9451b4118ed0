#pragma once

#include <QTreeWidget>

namespace da {
class Dataset;
}

namespace report {

// The datasets handed to the report and their fields. A field is dragged onto a band, or
// double-clicked, to place a text object showing it as [DATASET."FIELD"].
class DesignerFieldList : public QTreeWidget {
    Q_OBJECT
public:
    explicit DesignerFieldList(QWidget* parent = nullptr);

    void setDatasets(const QList<da::Dataset*>& datasets);
    static QString fieldExpression(const QString& dataset, const QString& field);

signals:
    void fieldActivated(const QString& dataset, const QString& expression);

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
};

} // namespace report
