#pragma once

#include "kit/Import.h"

#include <QAbstractTableModel>

namespace kit {

// The dry run as a grid: the line, the verdict, the message, then the fields' values as the
// rows would be written; every row, or only the refused ones. Each load and each change of
// what is shown is one reset, so a view (and what it tells a screen reader) does no work per
// row.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { LineColumn, VerdictColumn, MessageColumn, FirstFieldColumn };

    explicit ImportPreviewModel(QObject* parent = nullptr);

    void setFields(const QList<ImportField>& fields);
    void setRows(QVector<ImportRow> rows);
    // Every row of the dry run, whatever is shown.
    const QVector<ImportRow>& rows() const { return rows_; }
    int acceptedCount() const { return accepted_; }
    int rejectedCount() const { return int(rows_.size()) - accepted_; }

    void setRejectedOnly(bool only);
    bool rejectedOnly() const { return rejectedOnly_; }
    // The dry run's row shown on that line of the grid.
    const ImportRow& shownRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void listRejected();

    QList<ImportField> fields_;
    QVector<ImportRow> rows_;
    QVector<int> rejected_; // the refused rows' places in rows_, while only they are shown
    int accepted_ = 0;
    bool rejectedOnly_ = false;
};

} // namespace kit
