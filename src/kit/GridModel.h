#pragma once

#include "dataaccess/Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace kit {

// One column of a grid: which field it shows, under which caption, and how.
struct GridColumn {
    QString field{};
    QString caption{};
    int width = 100;
    bool visible = true;     // a hidden column can be shown again from the header's menu
    bool fixedWidth = false; // the user cannot resize it and the grid does not stretch it
    QString format{};        // number format, e.g. "0.00" or "#,##0.00"
};

// The rows of a dataset as a grid shows them: only the configured columns, in their order,
// numbers formatted, and only the rows that match the filter text. It holds no copy of the
// data, only the list of matching source rows and, once a filter has been typed, the
// searchable text of each row, so a list of a hundred thousand rows filters at typing speed.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    void setSource(da::Dataset* dataset);
    da::Dataset* source() const { return source_; }

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    int columnOf(const QString& field) const;
    void setColumnVisible(int column, bool visible);

    // Keeps the rows in which some visible column contains the text, ignoring case and accents.
    void setFilterText(const QString& text);
    QString filterText() const { return filterText_; }

    int sourceRow(int row) const;
    int rowOf(int sourceRow) const; // -1 when filtered out
    QString displayText(int sourceRow, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void rebuild();
    void sourceChanged();
    void mapFields();
    bool matches(int sourceRow, const QString& folded) const;

    QPointer<da::Dataset> source_;
    QList<GridColumn> columns_;
    QVector<int> fieldOfColumn_;
    QVector<int> rows_;
    bool filtered_ = false;
    QString filterText_;
    mutable QVector<QString> searchText_; // per source row; empty until a filter is typed
};

} // namespace kit
