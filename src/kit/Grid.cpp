/*
 * Shows a dataset's rows in a read-only QTableView through a GridModel. The table has several
 * extra parts: a filter band under the column headers (one box, or one cell per column on a strip
 * laid over the header), a row indicator, a footer of summaries, width fitting and an Excel
 * export. The current row follows in both directions between the dataset and the view. syncing_
 * keeps a move made on behalf of the dataset from being written back to it. Footer texts are only
 * marked stale by updateFooter(); ensureFooter() works them out when the footer paints or a figure
 * is asked for. The strip and the footer are exposed to screen readers through their own
 * accessible interfaces, which a factory supplies.
 */
#include "kit/Grid.h"

#include "kit/DialogService.h"
#include "kit/FocusLook.h"
#include "kit/GridDelegate.h"
#include "kit/GridExport.h"
#include "kit/Money.h"
#include "kit/NumberFormat.h"
#include "kit/ProgressDisplay.h"
#include "sheets/XlsxWriter.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <functional>

namespace kit {

// The column headers, with the filter row drawn under them when it is shown: one box over
// the whole width, or one cell under each visible column.
// The band of filter boxes over the header. Screen readers are given the boxes shown only: the
// cells of hidden columns, or of the other filter mode, are not there to be read.
void installGridAccessibility();

class FilterStrip : public QWidget {
public:
    // The factory is installed in the constructor, before any accessible interface of this strip
    // can be asked for.
    explicit FilterStrip(QWidget* parent) : QWidget(parent) { installGridAccessibility(); }
    QList<QWidget*> shownBoxes() const {
        QList<QWidget*> shown;
        for (QObject* child : children())
            if (auto* box = qobject_cast<QWidget*>(child); box && !box->isHidden())
                shown.append(box);
        return shown;
    }
};

// Child indexes count shown boxes only, in the strip's child order; a hidden cell has no index.
class FilterStripAccessible : public QAccessibleWidget {
public:
    explicit FilterStripAccessible(FilterStrip* strip) : QAccessibleWidget(strip, QAccessible::Grouping) {}
    int childCount() const override { return int(strip()->shownBoxes().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> shown = strip()->shownBoxes();
        return index >= 0 && index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index])
                                                  : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // A child that is not a widget gives a null pointer, which the list does not hold, so the
        // result is -1.
        return child ? int(strip()->shownBoxes().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

private:
    FilterStrip* strip() const { return static_cast<FilterStrip*>(widget()); }
};

class FilterHeader : public QHeaderView {
public:
    // The filter boxes live on `strip`, a child of the grid laid over the header's lower band: as
    // the grid's own children they are in the accessibility tree, which a table's header is not.
    FilterHeader(QWidget* parent, QWidget* strip)
        : QHeaderView(Qt::Horizontal, parent), strip_(strip), edit_(new QLineEdit(strip)) {
        edit_->setObjectName(QStringLiteral("filterRow"));
        edit_->setAccessibleName(tr("Filtre de la liste"));
        edit_->setClearButtonEnabled(true);
        applyFocusLook(edit_, FocusLook::Entry);
        edit_->hide();
        setPrompt(tr("Recherche ici ..."));
    }

    QLineEdit* edit() const { return edit_; }
    const QVector<QLineEdit*>& cells() const { return cells_; }
    // The previous cells are deleted before the new ones are taken, so a rebuild leaves no stray
    // boxes on the strip.
    void setCells(const QVector<QLineEdit*>& cells) {
        qDeleteAll(cells_);
        cells_ = cells;
        placeEditors();
    }
    bool filterVisible() const { return filterVisible_; }
    // updateGeometry() makes the view ask again for the header's size, which grows or shrinks by
    // the filter band.
    void setFilterVisible(bool visible) {
        filterVisible_ = visible;
        updateGeometry();
        placeEditors();
    }
    void setPerColumn(bool perColumn) {
        perColumn_ = perColumn;
        placeEditors();
    }
    void setPrompt(const QString& prompt) {
        prompt_ = prompt;
        edit_->setPlaceholderText(prompt);
        placeEditors();
    }

    // The band's height is added below the captions; paintSection() keeps the captions in the
    // upper part.
    QSize sizeHint() const override {
        QSize size = QHeaderView::sizeHint();
        if (filterVisible_)
            size.rheight() += filterHeight();
        return size;
    }

    QWidget* strip() const { return strip_; }

    void placeEditors() {
        // The filter band is the header's lowest filterHeight() pixels.
        const int top = height() - filterHeight();
        // The strip is a child of the grid, not of the header, so it must follow the header's
        // visibility and place by hand.
        strip_->setVisible(filterVisible_ && isVisibleTo(strip_->parentWidget()));
        // The strip covers the band exactly, so that it clips a box of a column scrolled half out.
        strip_->setGeometry(
            QRect(mapTo(strip_->parentWidget(), QPoint(0, top)), QSize(width(), filterHeight())));
        strip_->raise();
        edit_->setVisible(filterVisible_ && !perColumn_);
        if (!edit_->isHidden())
            edit_->setGeometry(0, 0, width(), filterHeight());
        QLineEdit* first = nullptr;
        int firstVisual = count();
        for (int c = 0; c < cells_.size(); ++c) {
            QLineEdit* cell = cells_[c];
            // Cells are indexed by logical column; a cell past the header's count or under a
            // hidden section is hidden.
            const bool shown = filterVisible_ && perColumn_ && c < count() && !isSectionHidden(c);
            cell->setVisible(shown);
            if (!shown)
                continue;
            // sectionViewportPosition() already takes the horizontal scroll into account, so a
            // cell moves with its column.
            cell->setGeometry(sectionViewportPosition(c), 0, sectionSize(c), filterHeight());
            // The prompt goes to the leftmost cell on screen: if column 2 is dragged to the front,
            // visualIndex(2) is 0 and cell 2 shows the prompt.
            if (visualIndex(c) < firstVisual) {
                firstVisual = visualIndex(c);
                first = cell;
            }
        }
        for (QLineEdit* cell : std::as_const(cells_))
            cell->setPlaceholderText(cell == first ? prompt_ : QString());
    }

protected:
    // Captions are drawn above the band so the filter boxes do not cover them.
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QHeaderView::paintSection(painter, filterVisible_ ? rect.adjusted(0, 0, 0, -filterHeight()) : rect,
                                  logicalIndex);
    }
    // Each change of size, place or visibility of the header moves the strip, since the strip does
    // not follow it by itself.
    void resizeEvent(QResizeEvent* event) override {
        QHeaderView::resizeEvent(event);
        placeEditors();
    }
    void moveEvent(QMoveEvent* event) override {
        QHeaderView::moveEvent(event);
        placeEditors();
    }
    void showEvent(QShowEvent* event) override {
        QHeaderView::showEvent(event);
        placeEditors();
    }
    void hideEvent(QHideEvent* event) override {
        QHeaderView::hideEvent(event);
        placeEditors();
    }

private:
    // The band is as high as the line edit wants to be, so every box fits its text.
    int filterHeight() const { return edit_->sizeHint().height(); }

    QWidget* strip_;
    QLineEdit* edit_;
    QVector<QLineEdit*> cells_;
    QString prompt_;
    bool filterVisible_ = false;
    bool perColumn_ = false;
};

namespace {

// The narrow column left of the rows, marking the current row with a triangle.
class RowIndicator : public QHeaderView {
public:
    // Fixed, unclickable rows: the indicator only shows which row is current.
    explicit RowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
    }
    QSize sizeHint() const override { return {14, QHeaderView::sizeHint().height()}; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        // The parent widget is the table this header was made for; the arrow is drawn only on the
        // row of its current index.
        const auto* table = qobject_cast<const QTableView*>(parentWidget());
        if (!table || !table->selectionModel() ||
            table->selectionModel()->currentIndex().row() != logicalIndex)
            return;
        const QPointF centre = QRectF(rect).center();
        QPainterPath arrow;
        // A triangle 6 pixels wide and 8 high about the centre, pointing right at the row.
        arrow.moveTo(centre.x() - 3, centre.y() - 4);
        arrow.lineTo(centre.x() + 3, centre.y());
        arrow.lineTo(centre.x() - 3, centre.y() + 4);
        arrow.closeSubpath();
        painter->save();
        painter->setClipRect(rect); // the base painting leaves its own clip behind
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(arrow, palette().color(QPalette::WindowText));
        painter->restore();
    }
};

} // namespace

// The footer under the rows: each summary drawn under its column.
class GridFooter : public QWidget {
public:
    // beforePaint is run before the figures are read, so they are worked out only when seen; the
    // height leaves 4 pixels above and below the text.
    GridFooter(QTableView* view, std::function<void()> beforePaint, QWidget* parent)
        : QWidget(parent), view_(view), beforePaint_(std::move(beforePaint)) {
        installGridAccessibility();
        setObjectName(QStringLiteral("footer"));
        setFixedHeight(fontMetrics().height() + 8);
        setAutoFillBackground(true);
    }
    // Texts are keyed by logical column.
    void setTexts(const QHash<int, QString>& texts) { texts_ = texts; }
    QTableView* view() const { return view_; }
    // The columns that show a figure, in the order they stand, each with its figure.
    QList<std::pair<int, QString>> shownTexts() const {
        beforePaint_();
        QList<std::pair<int, QString>> shown;
        for (auto it = texts_.cbegin(); it != texts_.cend(); ++it)
            if (!view_->isColumnHidden(it.key()))
                shown.append({it.key(), it.value()});
        const QHeaderView* header = view_->horizontalHeader();
        // Sorted by visual index, so the order read matches the order on screen after columns are
        // moved.
        std::sort(shown.begin(), shown.end(), [header](const auto& a, const auto& b) {
            return header->visualIndex(a.first) < header->visualIndex(b.first);
        });
        return shown;
    }
    // Where a column's figure is drawn.
    QRect cellRect(int column) const {
        // Starts right of the frame and the row indicator; the column's viewport position includes
        // the scroll, and the cell keeps a pixel free at top and bottom.
        const int left = view_->frameWidth() + view_->verticalHeader()->width();
        return {left + view_->horizontalHeader()->sectionViewportPosition(column), 1,
                view_->columnWidth(column), height() - 2};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        beforePaint_();
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
        const int left = view_->frameWidth() + view_->verticalHeader()->width();
        const int right = left + view_->viewport()->width();
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        // Clipped to the viewport's span, so a column scrolled half out is cut at the edge rather
        // than drawn over the row indicator.
        painter.setClipRect(QRect(left, 0, right - left, height()));
        for (auto it = texts_.cbegin(); it != texts_.cend(); ++it) {
            if (view_->isColumnHidden(it.key()))
                continue;
            const QRect cell = cellRect(it.key());
            painter.setPen(palette().color(QPalette::Mid));
            // The rect is shrunk by one pixel so its right and bottom lines fall inside the cell.
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
            painter.setPen(palette().color(QPalette::ButtonText));
            painter.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, it.value());
        }
    }

private:
    QTableView* view_;
    std::function<void()> beforePaint_; // the sums are worked out when they are to be seen
    QHash<int, QString> texts_;
};

// A screen reader reads the footer as one figure per column: its name the column's caption, its
// value the figure as shown.
class FooterFigureAccessible : public QAccessibleInterface {
public:
    // The footer is held through a QPointer, so this interface turns invalid rather than dangling
    // once the footer is deleted.
    FooterFigureAccessible(GridFooter* footer, int column) : footer_(footer), column_(column) {}

    // Also invalid once its column is hidden or has no figure.
    bool isValid() const override { return footer_ && position() >= 0; }
    // A figure has no QObject of its own; it exists only as this interface.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return footer_ ? footer_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(footer_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text kind) const override {
        if (!footer_)
            return {};
        switch (kind) {
        case QAccessible::Name:
            // Named by the column's caption from the model.
            return footer_->view()->model()->headerData(column_, Qt::Horizontal).toString();
        case QAccessible::Value: {
            const auto shown = footer_->shownTexts();
            const int at = position();
            // The figure is read through shownTexts(), which works the sums out first.
            return at >= 0 ? shown[at].second : QString();
        }
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!footer_)
            return {};
        const QRect cell = footer_->cellRect(column_);
        return {footer_->mapToGlobal(cell.topLeft()), cell.size()};
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.readOnly = true;
        state.invisible = !footer_ || !footer_->isVisible();
        return state;
    }

    int column() const { return column_; }

private:
    // The figure's index among those shown, or -1 when its column is hidden or the footer is gone.
    int position() const {
        if (!footer_)
            return -1;
        const auto shown = footer_->shownTexts();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].first == column_)
                return i;
        return -1;
    }

    QPointer<GridFooter> footer_;
    int column_;
};

class FooterAccessible : public QAccessibleWidget {
public:
    explicit FooterAccessible(GridFooter* footer) : QAccessibleWidget(footer, QAccessible::Footer) {}
    // The figure interfaces were registered by this footer, so they are deleted with it.
    ~FooterAccessible() override {
        for (QAccessible::Id id : std::as_const(figures_))
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text kind) const override {
        // With no accessible name set, the footer is read as "Totaux".
        if (kind == QAccessible::Name && QAccessibleWidget::text(kind).isEmpty())
            return QCoreApplication::translate("kit::Grid", "Totaux");
        return QAccessibleWidget::text(kind);
    }
    int childCount() const override { return int(footer()->shownTexts().size()); }
    // One interface per column, made on first request and kept by its registered id, so a screen
    // reader is given the same object each time.
    QAccessibleInterface* child(int index) const override {
        const auto shown = footer()->shownTexts();
        if (index < 0 || index >= shown.size())
            return nullptr;
        const int column = shown[index].first;
        auto found = figures_.constFind(column);
        if (found == figures_.cend())
            found = figures_.insert(column, QAccessible::registerAccessibleInterface(
                                                new FooterFigureAccessible(footer(), column)));
        return QAccessible::accessibleInterface(*found);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Only figure interfaces can be children; anything else has no index.
        const auto* figure = dynamic_cast<const FooterFigureAccessible*>(child);
        if (!figure)
            return -1;
        const auto shown = footer()->shownTexts();
        for (int i = 0; i < shown.size(); ++i)
            if (shown[i].first == figure->column())
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Hit test in screen coordinates, which is what each figure's rect() returns.
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* figure = child(i); figure && figure->rect().contains(x, y))
                return figure;
        return nullptr;
    }

private:
    GridFooter* footer() const { return static_cast<GridFooter*>(widget()); }

    mutable QHash<int, QAccessible::Id> figures_;
};

// The strip and footer declare no Q_OBJECT, so they are recognised with dynamic_cast. Any other
// object gets null and keeps its default interface.
QAccessibleInterface* gridPartsAccessibleFactory(const QString&, QObject* object) {
    if (auto* footer = dynamic_cast<GridFooter*>(object))
        return new FooterAccessible(footer);
    if (auto* strip = dynamic_cast<FilterStrip*>(object))
        return new FilterStripAccessible(strip);
    return nullptr;
}

// Before the first strip or footer exists: an interface, once made, stays the object's.
void installGridAccessibility() {
    // A function-local static is initialised only once, so the factory is installed a single time
    // however many strips and footers are made.
    static const bool installed = (QAccessible::installFactory(gridPartsAccessibleFactory), true);
    Q_UNUSED(installed);
}

Grid::Grid(QWidget* parent)
    : QWidget(parent), model_(new GridModel(this)), view_(new QTableView(this)),
      header_(new FilterHeader(view_, new FilterStrip(this))) {
    header_->strip()->setObjectName(QStringLiteral("filterStrip"));
    header_->strip()->setAccessibleName(tr("Ligne de filtre"));
    header_->strip()->hide();
    view_->setObjectName(QStringLiteral("gridView"));
    // The filter header replaces the view's own, and is made with the view as its parent.
    view_->setHorizontalHeader(header_);
    view_->setVerticalHeader(new RowIndicator(view_));
    view_->setModel(model_);
    view_->setItemDelegate(new GridDelegate(view_));
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // No cell editing: the grid only shows and selects rows.
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    // Tab leaves the grid instead of moving between cells.
    view_->setTabKeyNavigation(false);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows are as high as a line of text plus 8 pixels, matching the footer.
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 8);
    header_->setHighlightSections(false);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->setContextMenuPolicy(Qt::CustomContextMenu);
    header_->setStretchLastSection(false);

    // The footer's beforePaint is ensureFooter(), so summaries are worked out only when the footer
    // is painted or read.
    footer_ = new GridFooter(
        view_, [this] { ensureFooter(); }, this);
    footer_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);

    // The view gets keys and the lock, the viewport gets the mouse and the resizes that refit
    // columns, and the filter box gets Escape.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
    header_->edit()->installEventFilter(this);

    connect(header_->edit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { model_->setFilterText(text); });
    // A model reset brings a new footer, new figure widths and a fresh current row.
    connect(model_, &QAbstractItemModel::modelReset, this, &Grid::afterRowsChanged);
    // A change of single rows keeps the dataset's current row where it is: the view may move
    // its own current index meanwhile, and must not drag the dataset along.
    connect(model_, &GridModel::sourceRowsChanging, this, [this] { syncing_ = true; });
    // After single rows change: the footer is marked stale, figure columns are widened, and the
    // dataset's current row is selected again without scrolling.
    connect(model_, &GridModel::sourceRowsChanged, this, [this] {
        syncing_ = false;
        updateFooter();
        widenFigureColumns();
        if (dataset())
            followDataset(dataset()->currentRow(), false);
    });
    // A move in the view is passed on to the dataset through followView(), unless it was made by
    // followDataset().
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { followView(current); });
    connect(view_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { emit rowClicked(model_->sourceRow(index.row())); });
    connect(view_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { emit rowActivated(model_->sourceRow(index.row())); });
    exportAction_ = new QAction(tr("Exporter vers Excel…"), this);
    exportAction_->setObjectName(QStringLiteral("exportExcel"));
    exportAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    // The shortcut fires only while the focus is inside this grid, so grids on the same window do
    // not clash.
    exportAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    exportAction_->setShortcutVisibleInContextMenu(true);
    exportAction_->setStatusTip(tr("Enregistre les lignes et les colonnes affichées dans un classeur Excel"));
    addAction(exportAction_);
    connect(exportAction_, &QAction::triggered, this, &Grid::exportToExcel);
    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("gridMenu"));
    menu_->addAction(exportAction_);
    connect(view_, &QWidget::customContextMenuRequested, this, &Grid::showContextMenu);
    connect(header_, &QWidget::customContextMenuRequested, this, &Grid::showHeaderMenu);
    // The footer draws its figures at the columns' positions, so each resize or scroll repaints
    // it.
    const auto repaintFooter = [this] { footer_->update(); };
    connect(header_, &QHeaderView::sectionResized, footer_, repaintFooter);
    connect(header_, &QHeaderView::geometriesChanged, footer_, repaintFooter);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, repaintFooter);
    // The filter cells are placed by hand, so every column move, resize or scroll places them
    // again.
    const auto placeEditors = [this] { header_->placeEditors(); };
    connect(header_, &QHeaderView::sectionResized, this, placeEditors);
    connect(header_, &QHeaderView::sectionMoved, this, placeEditors);
    connect(header_, &QHeaderView::sectionCountChanged, this, placeEditors);
    connect(header_, &QHeaderView::geometriesChanged, this, placeEditors);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, placeEditors);
}

void Grid::setDataset(da::Dataset* dataset) {
    // The previous dataset's signals to this grid are cut, so its current row no longer moves this
    // grid.
    if (model_->source())
        model_->source()->disconnect(this);
    model_->setSource(dataset);
    if (dataset)
        connect(dataset, &da::Dataset::currentRowChanged, this, [this](int row) { followDataset(row); });
    applyColumnLayout();
    afterRowsChanged();
}

void Grid::setColumns(const QList<GridColumn>& columns) {
    // Cells are rebuilt before the layout is applied, since applying it moves sections and places
    // the cells.
    model_->setColumns(columns);
    rebuildFilterCells();
    applyColumnLayout();
}

void Grid::rebuildFilterCells() {
    QVector<QLineEdit*> cells;
    const QList<GridColumn>& all = model_->columns();
    for (int c = 0; c < all.size(); ++c) {
        // One cell per column, indexed like the model's columns; the lambda keeps that index for
        // the filter it sets.
        auto* cell = new QLineEdit(header_->strip());
        cell->setObjectName(QStringLiteral("filter_") + all[c].field);
        cell->setAccessibleName(tr("Filtre %1").arg(all[c].caption));
        // A cell made while the grid is locked starts read-only, like the others.
        cell->setReadOnly(locked_);
        applyFocusLook(cell, FocusLook::Entry);
        cell->installEventFilter(this);
        connect(cell, &QLineEdit::textChanged, this,
                [this, c](const QString& text) { model_->setColumnFilterText(c, text); });
        cells << cell;
    }
    header_->setCells(cells);
}

bool Grid::isFilterEdit(QObject* object) const {
    auto* edit = qobject_cast<QLineEdit*>(object);
    return edit && (edit == header_->edit() || header_->cells().contains(edit));
}

void Grid::setColumnVisible(const QString& field, bool visible) {
    const int column = model_->columnOf(field);
    // An unknown field is ignored.
    if (column < 0)
        return;
    // A cell that goes away takes its filter with it.
    if (!visible && column < header_->cells().size())
        header_->cells()[column]->clear();
    // The model and the view are both told, and the remaining columns are fitted again to share
    // the width.
    model_->setColumnVisible(column, visible);
    view_->setColumnHidden(column, !visible);
    fitColumns();
    header_->placeEditors();
    updateFooter();
}

bool Grid::isColumnVisible(const QString& field) const {
    const int column = model_->columnOf(field);
    return column >= 0 && !view_->isColumnHidden(column);
}

int Grid::columnWidth(const QString& field) const {
    const int column = model_->columnOf(field);
    return column < 0 ? 0 : view_->columnWidth(column);
}

void Grid::setAutoWidth(bool on) {
    autoWidth_ = on;
    // Fitted columns always fill the viewport, so no horizontal scroll bar is needed.
    view_->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitColumns();
}

void Grid::setFilterRowVisible(bool visible) {
    header_->setFilterVisible(visible);
    // Hiding the band clears every filter, so no filter that cannot be seen keeps rows out.
    if (!visible) {
        header_->edit()->clear();
        for (QLineEdit* cell : header_->cells())
            cell->clear();
    }
    // The header's height has changed; updateGeometries is a protected slot of the view, reached
    // by name, that lays out its viewport again.
    QMetaObject::invokeMethod(view_, "updateGeometries");
}

void Grid::setFilterMode(FilterMode mode) {
    if (mode == filterMode_)
        return;
    filterMode_ = mode;
    // Both kinds of filter are cleared, so the filter of the mode being left does not go on hiding
    // rows.
    header_->edit()->clear();
    for (QLineEdit* cell : header_->cells())
        cell->clear();
    header_->setPerColumn(mode == FilterMode::PerColumn);
}

bool Grid::isFilterRowVisible() const {
    return header_->filterVisible();
}

void Grid::setFilterPrompt(const QString& prompt) {
    header_->setPrompt(prompt);
}

void Grid::setFilterText(const QString& text) {
    header_->edit()->setText(text);
}

QString Grid::filterText() const {
    return header_->edit()->text();
}

QLineEdit* Grid::filterEdit() const {
    return header_->edit();
}

void Grid::setColumnFilterText(const QString& field, const QString& text) {
    const int column = model_->columnOf(field);
    // Text is set only in the cell of a shown column.
    if (column >= 0 && !view_->isColumnHidden(column))
        header_->cells()[column]->setText(text);
}

QString Grid::columnFilterText(const QString& field) const {
    QLineEdit* cell = columnFilterEdit(field);
    return cell ? cell->text() : QString();
}

QLineEdit* Grid::columnFilterEdit(const QString& field) const {
    const int column = model_->columnOf(field);
    // Null for an unknown field or a column without a cell.
    return column >= 0 && column < header_->cells().size() ? header_->cells()[column] : nullptr;
}

void Grid::setSummaries(const QList<GridSummary>& summaries) {
    summaries_ = summaries;
    QStringList summed;
    QVector<int> decimals;
    for (const GridSummary& summary : summaries)
        if (summary.kind == GridSummary::Sum) {
            summed << summary.field;
            decimals << formatDecimals(summary.format);
        }
    model_->setSummedFields(summed, decimals);
    // The footer is shown only when there is something to sum or count.
    footer_->setVisible(!summaries.isEmpty());
    updateFooter();
}

bool Grid::hasFooter() const {
    return !summaries_.isEmpty();
}

QString Grid::summaryText(const QString& field) const {
    ensureFooter();
    // Summary texts are keyed by upper-case field, so the lookup ignores case.
    return summaryTexts_.value(field.toUpper());
}

double Grid::summaryValue(const QString& field) const {
    const QVector<double> sums = model_->sums();
    qsizetype sumIndex = 0;
    for (const GridSummary& summary : summaries_) {
        const bool wanted = summary.field.compare(field, Qt::CaseInsensitive) == 0;
        // With summaries [Count A, Sum B, Sum C] the sums are [B, C]: Count does not advance
        // sumIndex, so C is found at sums[1].
        if (summary.kind == GridSummary::Count) {
            // A count is the number of rows shown after filtering.
            if (wanted)
                return model_->rowCount();
            continue;
        }
        if (wanted)
            return sums[sumIndex];
        ++sumIndex;
    }
    // 0 for a field with no summary.
    return 0;
}

void Grid::setLocked(bool locked) {
    locked_ = locked;
    // Filter boxes become read-only; the event filter drops the rest of the input while locked.
    header_->edit()->setReadOnly(locked);
    for (QLineEdit* cell : header_->cells())
        cell->setReadOnly(locked);
}

int Grid::visibleRowCount() const {
    return model_->rowCount();
}

int Grid::selectedSourceRow() const {
    const QModelIndex current = view_->selectionModel()->currentIndex();
    // -1 when the view has no current row.
    return current.isValid() ? model_->sourceRow(current.row()) : -1;
}

QRect Grid::rowRect(int sourceRow) const {
    // Empty when the row is filtered out or every column is hidden; otherwise the rect of its
    // first shown cell.
    const int row = model_->rowOf(sourceRow);
    if (row < 0)
        return {};
    for (int c = 0; c < model_->columnCount(); ++c)
        if (!view_->isColumnHidden(c))
            return view_->visualRect(model_->index(row, c));
    return {};
}

bool Grid::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        // While locked, mouse and wheel input reach only the filter boxes, which are read-only by
        // then.
        if (locked_ && !isFilterEdit(watched))
            return true;
        break;
    case QEvent::KeyPress:
        // Every key is dropped while locked, filter boxes included.
        if (locked_)
            return true;
        if (isFilterEdit(watched) && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            auto* edit = static_cast<QLineEdit*>(watched);
            // An empty box lets Escape through to the window.
            if (!edit->text().isEmpty()) {
                edit->clear();
                return true;
            }
        }
        if (watched == view_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Enter activates the current row, as a double click does.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && selectedSourceRow() >= 0) {
                emit rowActivated(selectedSourceRow());
                return true;
            }
        }
        break;
    case QEvent::Resize:
        // A wider or narrower viewport shares out its width again.
        if (watched == view_->viewport())
            fitColumns();
        break;
    case QEvent::FocusIn:
        // The user is about to filter that column: its search text is made ready now, not on
        // the first key.
        if (const qsizetype column = header_->cells().indexOf(qobject_cast<QLineEdit*>(watched)); column >= 0)
            model_->prepareColumn(int(column));
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void Grid::followDataset(int sourceRow, bool scroll) {
    // The dataset row is mapped to the row shown; syncing_ keeps followView() from writing this
    // move back to the dataset.
    const int row = model_->rowOf(sourceRow);
    syncing_ = true;
    if (row >= 0) {
        int column = 0;
        // The first shown column is used; the loop stops at the last column even when it is hidden
        // too.
        while (column < model_->columnCount() - 1 && view_->isColumnHidden(column))
            ++column;
        const QModelIndex index = model_->index(row, column);
        view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
        if (scroll)
            view_->scrollTo(index);
    } else {
        // A row that is filtered out leaves no row selected.
        view_->selectionModel()->clear();
    }
    syncing_ = false;
    // The indicator's arrow moves with the current row.
    view_->verticalHeader()->viewport()->update();
}

void Grid::followView(const QModelIndex& current) {
    // The arrow is repainted even during a sync, before the early return.
    view_->verticalHeader()->viewport()->update();
    if (syncing_ || !current.isValid() || !dataset())
        return;
    dataset()->setCurrentRow(model_->sourceRow(current.row()));
}

void Grid::widenFigureColumns() {
    // Rebuilt from scratch: a column not measured this time is left out of fitColumns().
    figureWidths_.clear();
    da::Dataset* data = dataset();
    if (!data || data->count() == 0)
        return;
    // The footer texts are worked out first, so a total can widen its column.
    if (!summaries_.isEmpty())
        ensureFooter();
    // The delegate's margins on both sides, and the grid line drawn over the cell's last pixel.
    const int margin = 2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1) +
                       (view_->showGrid() ? 1 : 0);
    const QFontMetrics cells(view_->font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics totals(bold);
    const QList<GridColumn>& all = model_->columns();
    for (int c = 0; c < all.size(); ++c) {
        const int field = data->fieldIndex(all[c].field);
        if (field < 0 || view_->isColumnHidden(c))
            continue;
        // The widest figure of a column is that of its largest value, or of its most negative
        // one with its sign: two texts to measure, whatever the number of rows.
        int largest = -1;
        int lowest = -1;
        double largestValue = 0;
        double lowestValue = 0;
        // Scanning stops at the first non-null value that is not a number; a column with no number
        // before it is left out.
        for (int row = 0; row < data->count(); ++row) {
            const QVariant value = data->value(row, field);
            if (!value.isValid() || value.isNull())
                continue;
            const int type = value.metaType().id();
            if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong &&
                type != QMetaType::Float)
                break; // not a column of figures
            const double number = value.toDouble();
            // Largest absolute value and most negative value: with 900 and -300, both "900" and
            // "-300" are measured.
            if (largest < 0 || std::abs(number) > largestValue) {
                largest = row;
                largestValue = std::abs(number);
            }
            if (number < lowestValue) {
                lowest = row;
                lowestValue = number;
            }
        }
        if (largest < 0)
            continue;
        int needed = cells.horizontalAdvance(model_->displayText(largest, c)) + margin;
        if (lowest >= 0)
            needed = std::max(needed, cells.horizontalAdvance(model_->displayText(lowest, c)) + margin);
        const QString total = summaryTexts_.value(all[c].field.toUpper());
        if (!total.isEmpty())
            needed = std::max(needed, totals.horizontalAdvance(total) + 8);
        figureWidths_.insert(c, needed);
    }
    if (autoWidth_) {
        fitColumns();
        return;
    }
    // Without auto width a column is only ever widened here, never narrowed.
    for (auto it = figureWidths_.cbegin(); it != figureWidths_.cend(); ++it)
        if (it.value() > header_->sectionSize(it.key()))
            header_->resizeSection(it.key(), it.value());
}

void Grid::afterRowsChanged() {
    updateFooter();
    widenFigureColumns();
    da::Dataset* data = dataset();
    if (!data)
        return;
    const int current = data->currentRow();
    if (model_->rowOf(current) < 0 && model_->rowCount() > 0) {
        // The current row was filtered out: the first row that is still shown takes its place.
        data->setCurrentRow(model_->sourceRow(0));
    }
    followDataset(data->currentRow());
}

void Grid::showHeaderMenu(const QPoint& pos) {
    // Columns without a caption are left out, so the user cannot show or hide them.
    QMenu menu(this);
    const QList<GridColumn>& all = model_->columns();
    for (const GridColumn& column : all) {
        if (column.caption.isEmpty())
            continue;
        QAction* action = menu.addAction(column.caption);
        action->setCheckable(true);
        action->setChecked(isColumnVisible(column.field));
        const QString field = column.field;
        // Each toggle applies at once, while the menu is still open.
        connect(action, &QAction::toggled, this, [this, field](bool on) { setColumnVisible(field, on); });
    }
    menu.exec(header_->mapToGlobal(pos));
}

void Grid::setContextMenu(QMenu* menu) {
    if (!menu || menu == menu_)
        return;
    // Only the grid's own default menu is deleted; a menu given by the caller is never deleted
    // here.
    if (menu_->parent() == this && menu_->objectName() == QLatin1String("gridMenu"))
        menu_->deleteLater();
    menu_ = menu;
    // The export action is added at the end of the given menu, after a separator.
    menu_->addSeparator();
    menu_->addAction(exportAction_);
}

void Grid::showContextMenu(const QPoint& pos) {
    const int row = model_->sourceRow(view_->indexAt(pos).row());
    // The row under the pointer becomes current before the menu opens, so its actions work on that
    // row.
    if (row >= 0 && dataset())
        dataset()->setCurrentRow(row);
    const QPoint global = view_->viewport()->mapToGlobal(pos);
    // Listeners get the signal before the menu pops up, so they can adjust it first.
    emit contextMenuRequested(global, row);
    menu_->popup(global);
}

QString Grid::exportCaption() const {
    // The caption set on the grid, else the nearest window title found going up the parents, else
    // empty.
    if (!exportCaption_.isEmpty())
        return exportCaption_;
    for (const QWidget* widget = this; widget; widget = widget->parentWidget())
        if (!widget->windowTitle().isEmpty())
            return widget->windowTitle();
    return {};
}

void Grid::exportToExcel() {
    // Nothing is exported while locked or without a dataset.
    if (locked_ || !dataset())
        return;
    const QString title = tr("Exporter vers Excel");
    const int rows = model_->rowCount();
    // A list too long for one sheet is refused before any file is asked for.
    if (rows > sheets::XlsxWriter::kMaxRows) {
        dialogs().message(
            this, DialogService::Icon::Warning, title,
            tr("La liste compte %1 lignes ; une feuille Excel n'en tient que %2. Filtrez la liste "
               "avant de l'exporter.")
                .arg(QLocale().toString(rows), QLocale().toString(sheets::XlsxWriter::kMaxRows)));
        return;
    }
    // The folder of the last export of this session, else the user's documents.
    static QString lastFolder;
    QString folder = lastFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    const QString caption = exportCaption();
    QString path = dialogs().saveFile(this, title, QDir(folder).filePath(exportFileName(caption)),
                                      tr("Classeur Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0) {
        // With "ventes" typed, the file becomes "ventes.xlsx"; if that exists, the user is asked
        // again, with No as the default.
        path += QStringLiteral(".xlsx");
        // The chooser asked about the name typed, not about this one.
        if (QFileInfo::exists(path) &&
            dialogs().message(this, DialogService::Icon::Question, title,
                              tr("Le fichier « %1 » existe déjà. Voulez-vous le remplacer ?")
                                  .arg(QDir::toNativeSeparators(path)),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    GridExportResult result;
    {
        // The progress display lives in its own scope, so it closes before the result message
        // shows; its steps are the rows plus the share given to compression.
        ProgressDisplay progress(this, tr("Exportation vers Excel…"), rows + exportCompressionShare(rows));
        result = exportGrid(*this, path, caption, &progress);
    }
    switch (result.status) {
    case GridExportResult::Status::Written:
        lastFolder = QFileInfo(path).absolutePath();
        dialogs().message(
            this, DialogService::Icon::Information, title,
            (result.rows > 1 ? tr("%1 lignes exportées vers « %2 ».") : tr("%1 ligne exportée vers « %2 »."))
                .arg(QLocale().toString(result.rows), QDir::toNativeSeparators(path)));
        break;
    case GridExportResult::Status::Failed:
        dialogs().message(this, DialogService::Icon::Warning, title, result.error);
        break;
    case GridExportResult::Status::Cancelled:
        break;
    }
}

void Grid::applyColumnLayout() {
    const QList<GridColumn>& all = model_->columns();
    for (int c = 0; c < all.size(); ++c) {
        // Each column's visibility, resize mode and width come from its GridColumn.
        view_->setColumnHidden(c, !all[c].visible);
        header_->setSectionResizeMode(c, all[c].fixedWidth ? QHeaderView::Fixed : QHeaderView::Interactive);
        header_->resizeSection(c, all[c].width);
    }
    // Then it is fitted, its footer is marked stale, and its figure columns are widened.
    fitColumns();
    updateFooter();
    widenFigureColumns();
}

void Grid::fitColumns() {
    if (!autoWidth_)
        return;
    const QList<GridColumn>& all = model_->columns();
    int available = view_->viewport()->width();
    // Columns of figures narrower in proportion than their widest figure keep that width; the
    // others share what is left in proportion to their widths.
    QSet<int> kept;
    // Widths are shared among the flexible columns, and any column whose share falls below its
    // figure width is kept at that width. Example: a viewport of 600, A fixed at 100, B width 100
    // with figure 200, C width 300. The first pass gives B 100*500/400 = 125 < 200, so B is kept.
    // The second pass gives C 300*300/300 = 300, and nothing changes. The loop ends because the
    // kept set only grows.
    for (bool changed = true; changed;) {
        changed = false;
        int room = available;
        int flexible = 0;
        for (int c = 0; c < all.size(); ++c) {
            if (view_->isColumnHidden(c))
                continue;
            if (all[c].fixedWidth)
                room -= all[c].width;
            else if (kept.contains(c))
                room -= figureWidths_.value(c);
            else
                flexible += all[c].width;
        }
        for (int c = 0; c < all.size() && flexible > 0; ++c)
            if (!view_->isColumnHidden(c) && !all[c].fixedWidth && !kept.contains(c) &&
                all[c].width * std::max(room, 0) / flexible < figureWidths_.value(c)) {
                kept.insert(c);
                changed = true;
            }
    }
    int flexible = 0;
    int lastFlexible = -1;
    for (int c = 0; c < all.size(); ++c) {
        if (view_->isColumnHidden(c))
            continue;
        if (all[c].fixedWidth) {
            available -= all[c].width;
        } else if (kept.contains(c)) {
            available -= figureWidths_.value(c);
            header_->resizeSection(c, figureWidths_.value(c));
        } else {
            flexible += all[c].width;
            lastFlexible = c;
        }
    }
    // Nothing to share when every column is fixed or kept, or when no width is left.
    if (flexible <= 0 || available <= 0)
        return;
    int used = 0;
    for (int c = 0; c < all.size(); ++c) {
        if (view_->isColumnHidden(c) || all[c].fixedWidth || kept.contains(c))
            continue;
        // The last flexible column takes what the divisions round away, so the columns fill the
        // viewport exactly; no column goes under 20 pixels.
        const int width = c == lastFlexible ? available - used : all[c].width * available / flexible;
        header_->resizeSection(c, qMax(width, 20));
        used += width;
    }
}

void Grid::updateFooter() {
    // The footer is only marked stale and repainted; its texts are worked out later by
    // ensureFooter().
    footerDirty_ = true;
    footer_->update();
}

void Grid::ensureFooter() const {
    // It is const but rebuilds cached state, so it runs at most once per change.
    if (!footerDirty_)
        return;
    footerDirty_ = false;
    summaryTexts_.clear();
    const QVector<double> sums = model_->sums();
    QHash<int, QString> byColumn;
    qsizetype sumIndex = 0;
    for (const GridSummary& summary : summaries_) {
        QString figure;
        if (summary.kind == GridSummary::Count)
            figure = QLocale().toString(model_->rowCount());
        else if (const double sum = sums[sumIndex++]; std::isfinite(sum))
            figure = formatNumber(sum, summary.format);
        const QString text = summary.label + figure;
        // Every summary gets a text by field; only those of a known column are drawn in the
        // footer.
        summaryTexts_.insert(summary.field.toUpper(), text);
        const int column = model_->columnOf(summary.field);
        if (column >= 0)
            byColumn.insert(column, text);
    }
    footer_->setTexts(byColumn);
}

} // namespace kit
