#pragma once

#include "kit/Import.h"

#include <QAbstractTableModel>

namespace kit {

// The dry run as a grid: the line, the verdict, the message, then the fields' values as the
// rows would be written. Loaded whole after each dry run (one reset per load).
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { LineColumn, VerdictColumn, MessageColumn, FirstFieldColumn };

    explicit ImportPreviewModel(QObject* parent = nullptr);

    void setFields(const QList<ImportField>& fields);
    void setRows(QVector<ImportRow> rows);
    const QVector<ImportRow>& rows() const { return rows_; }
    int acceptedCount() const;
    int rejectedCount() const { return int(rows_.size()) - acceptedCount(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ImportField> fields_;
    QVector<ImportRow> rows_;
};

} // namespace kit
