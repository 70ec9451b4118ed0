#pragma once

#include "kit/GridModel.h"

#include <QWidget>

class QAction;
class QLineEdit;
class QMenu;
class QTableView;

namespace kit {

class GridFooter;
class FilterHeader;

// A footer cell under one column: the number of rows or the sum of the column. A sum with a
// number format adds the values rounded as the cells show them, so that it is their sum.
struct GridSummary {
    enum Kind { Count, Sum };
    QString field;
    Kind kind = Count;
    QString format{}; // for sums, e.g. "0.00"
    QString label{};  // written before the figure, to say what it adds up ("TTC ")
};

// A read-only list over a dataset: configured columns, an optional filter row under the
// headers that filters the fetched rows at each keystroke, an optional footer with counts
// and sums, a row indicator and whole-row selection. Its selected row and the dataset's
// current row follow each other both ways. A locked grid ignores mouse and keyboard.
// Its context menu (and Ctrl+Shift+E) exports what it shows to an Excel workbook.
class Grid : public QWidget {
    Q_OBJECT
public:
    // One box searching every visible column, or one box under each visible column filtering
    // that column, the boxes combining with AND.
    enum class FilterMode { AllColumns, PerColumn };

    explicit Grid(QWidget* parent = nullptr);

    void setDataset(da::Dataset* dataset);
    da::Dataset* dataset() const { return model_->source(); }

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return model_->columns(); }
    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;
    int columnWidth(const QString& field) const;
    // Columns without a fixed width share the width of the grid in proportion to their widths.
    void setAutoWidth(bool on);

    void setFilterRowVisible(bool visible);
    bool isFilterRowVisible() const;
    // Switching clears what the other mode had filtered.
    void setFilterMode(FilterMode mode);
    FilterMode filterMode() const { return filterMode_; }
    // The hint in the empty filter box; in PerColumn mode, in the first visible cell.
    void setFilterPrompt(const QString& prompt);
    // The all-columns box.
    void setFilterText(const QString& text);
    QString filterText() const;
    // A column's cell of the filter row (PerColumn mode); a hidden column has no cell shown.
    void setColumnFilterText(const QString& field, const QString& text);
    QString columnFilterText(const QString& field) const;
    QLineEdit* columnFilterEdit(const QString& field) const;

    void setSummaries(const QList<GridSummary>& summaries);
    bool hasFooter() const;
    QString summaryText(const QString& field) const; // the footer's text under that column
    // The footer's number under that column (the count, or the sum of the rows shown); 0 when
    // the column has no summary.
    double summaryValue(const QString& field) const;

    void setLocked(bool locked);
    bool isLocked() const { return locked_; }

    int visibleRowCount() const;
    // The dataset row that the grid shows selected; -1 when none is shown (empty or filtered out).
    int selectedSourceRow() const;
    // Where a row is drawn, in the view's viewport coordinates (invalid when not shown).
    QRect rowRect(int sourceRow) const;

    // The context menu: the grid's own, or the one a screen gave with its own entries, to
    // which the grid adds its entries after a separator. A right click makes the row under the
    // mouse current before the menu shows.
    void setContextMenu(QMenu* menu);
    QMenu* contextMenu() const { return menu_; }
    // "Exporter vers Excel…" (object name "exportExcel"), also on Ctrl+Shift+E.
    QAction* exportAction() const { return exportAction_; }
    // What names the exported file and its sheet; the nearest window caption when not set.
    void setExportCaption(const QString& caption) { exportCaption_ = caption; }
    QString exportCaption() const;
    // Asks for a file name, then writes the rows shown with the columns shown to it, with
    // progress and "Annuler"; says how many rows were written or why nothing was.
    void exportToExcel();

    QTableView* view() const { return view_; }
    QLineEdit* filterEdit() const;
    GridModel* model() const { return model_; }

signals:
    // The user clicked a row, also the one already selected.
    void rowClicked(int sourceRow);
    // Double click or Enter on a row.
    void rowActivated(int sourceRow);
    void contextMenuRequested(const QPoint& globalPos, int sourceRow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followDataset(int sourceRow, bool scroll = true);
    void rebuildFilterCells();
    bool isFilterEdit(QObject* object) const;
    void followView(const QModelIndex& current);
    void afterRowsChanged();
    void showHeaderMenu(const QPoint& pos);
    void showContextMenu(const QPoint& pos);
    void applyColumnLayout();
    void fitColumns();
    // A column of figures as wide as its widest figure and its total: digits are never elided.
    void widenFigureColumns();
    void updateFooter();
    void ensureFooter() const;

    GridModel* model_;
    QTableView* view_;
    FilterHeader* header_;
    GridFooter* footer_;
    QAction* exportAction_;
    QMenu* menu_;
    QString exportCaption_;
    QList<GridSummary> summaries_;
    mutable QHash<QString, QString> summaryTexts_;
    QHash<int, int> figureWidths_; // column -> width of its widest figure and total
    FilterMode filterMode_ = FilterMode::AllColumns;
    mutable bool footerDirty_ = true;
    bool locked_ = false;
    bool autoWidth_ = false;
    bool syncing_ = false;
};

} // namespace kit
