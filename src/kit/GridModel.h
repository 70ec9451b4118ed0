#pragma once

#include "dataaccess/Dataset.h"
#include "kit/SearchText.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <atomic>
#include <memory>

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
// numbers formatted, and only the rows that match the filters. It holds no copy of the
// data, only the list of matching source rows and the folded text of each visible column,
// built on worker threads right after a load so that the first keystroke finds it ready.
// A change of the dataset touches only the rows it names and is passed on as the same
// kind of change; only a reset of the dataset rebuilds everything.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    void setSource(da::Dataset* dataset);
    da::Dataset* source() const { return source_; }

    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return columns_; }
    int columnOf(const QString& field) const;
    void setColumnVisible(int column, bool visible);

    // Filters apply at once: when these return, the rows are those that match.
    // Keeps the rows in which some visible column contains the text, ignoring case and accents.
    void setFilterText(const QString& text);
    QString filterText() const { return filterText_; }
    // Keeps the rows whose cell in that column contains the text; all column filters must
    // match. A hidden column's filter is ignored while it stays hidden.
    void setColumnFilterText(int column, const QString& text);
    QString columnFilterText(int column) const { return columnFilters_.value(column); }
    void clearFilters();
    bool isFiltered() const { return !appliedTerms_.isEmpty(); }

    // Sums of these fields over the shown rows, worked out in one pass; the values are kept
    // as plain numbers once read, so the footer costs no look into the dataset per keystroke.
    // A field given decimals (2 for a footer shown "0.00") adds its values rounded as they are
    // shown (kit/Money.h), exactly, so that the footer is the sum of the cells; -1 adds them as
    // they are.
    void setSummedFields(const QStringList& fields, const QVector<int>& decimals = {});
    // In the order of setSummedFields; NaN for a rounded sum that a value cannot enter (not
    // finite, or too large).
    QVector<double> sums() const;

    // Whether the folded text of every visible column is built; a filter typed before that
    // builds what it needs itself.
    bool searchTextReady() const;
    bool columnTextReady(int column) const;
    // Builds that column's folded text now unless it is built: the grid asks for it when the
    // user enters the column's filter cell, so that the first key finds it ready.
    void prepareColumn(int column);

    int sourceRow(int row) const;
    int rowOf(int sourceRow) const; // -1 when filtered out
    const QVector<int>& sourceRows() const { return rows_; }
    QString displayText(int sourceRow, int column) const;
    // The dataset's value under that column, as stored (null for a field the dataset lacks).
    QVariant value(int sourceRow, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // Every visible column's search text is built (again after each load).
    void searchTextBuilt();
    // Around the handling of single rows changed in the dataset (not around a reset), so a
    // view can tell its own moves from those the change forces on it.
    void sourceRowsChanging();
    void sourceRowsChanged();

private:
    // One condition of the filter: the needle, folded, in one column or (-1) any visible one.
    struct Term {
        int column = -1;
        QByteArray needle;
        bool operator==(const Term&) const = default;
    };
    struct ColumnText {
        enum State { Missing, Queued, Building, Ready };
        State state = Missing;
        quint64 ticket = 0; // the build whose result is awaited
        FoldedColumn text;
    };

    void resetFromSource();
    void sourceAboutToRemove(int first, int last);
    void sourceRemoved(int first, int last);
    void sourceInserted(int first, int last);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles);
    void mapFields();

    QVector<Term> currentTerms() const;
    void applyFilter(bool narrow);
    void applyFilterRows(bool narrow);
    bool rowMatches(int sourceRow) const;
    bool termMatches(const Term& term, int sourceRow) const;
    void scanTerm(const Term& term, std::vector<char>& hits) const;

    void dropSearchText();
    void ensureText(int column);
    void scheduleBuild();
    void startNextBuild();
    void install(int column, quint64 ticket, const std::shared_ptr<FoldedColumn>& text);
    void announceIfReady();
    FoldedColumn takeSpare(int column);
    bool buildNumbers();
    void readNumbers(qsizetype sum) const;
    double numberAt(int sourceRow, qsizetype sum) const;

    QPointer<da::Dataset> source_;
    QList<GridColumn> columns_;
    QVector<int> fieldOfColumn_;
    QVector<int> rows_; // matching source rows, in source order
    QString filterText_;
    QHash<int, QString> columnFilters_;
    QVector<Term> appliedTerms_;  // the filter rows_ was computed with
    QVector<ColumnText> texts_;   // per grid column
    QVector<FoldedColumn> spare_; // per grid column, the last load's text, whose memory is reused
    QSet<int> changedWhileBuilding_;
    QStringList summedNames_;
    QVector<int> summedFields_;   // source field of each sum
    QVector<int> summedDecimals_; // per sum, -1: summed as they are
    // Per sum, per source row; empty until read. A rounded sum keeps whole units (580021 for
    // 5800.205 at two decimals), NaN where a value has none.
    mutable QVector<QVector<double>> numbers_;
    mutable QVector<bool> numbersReady_;
    int pendingRemovalFirst_ = -1;
    int pendingRemovalLast_ = -1;
    bool buildScheduled_ = false;
    int running_ = 0; // builds handed to the pool and not answered yet
    bool readyAnnounced_ = false;
    quint64 nextTicket_ = 1;
    std::shared_ptr<std::atomic<bool>> cancelled_;
    QThreadPool pool_;
};

} // namespace kit
