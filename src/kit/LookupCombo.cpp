/*
 * Binds a combo box to a dataset so that the box's current index and the dataset's current row
 * follow each other, while the box may still stay empty. selectRow drives the dataset from the
 * box, and followDataset drives the box from the dataset; the following_ flag stops each from
 * echoing back into the other. Around a re-read, remember() saves the chosen key before the reset
 * and restore() looks it up again afterwards, with restoring_ telling followDataset to ignore the
 * row the dataset lands on.
 */
#include "kit/LookupCombo.h"

#include "kit/BoxNotice.h"
#include "kit/FocusLook.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace kit {

LookupCombo::LookupCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    applyFocusLook(this, FocusLook::Lookup);
    // QComboBox emits activated only for a user's choice, so chosen is not emitted for selections
    // made in code.
    connect(this, &QComboBox::activated, this, [this](int index) {
        selectRow(index);
        emit chosen(keyValue());
    });
}

void LookupCombo::setDataset(da::Dataset* dataset, const QString& displayField, const QString& keyField) {
    // Disconnecting the previous dataset keeps its reset and row signals from reaching this box
    // once it is replaced.
    if (dataset_)
        dataset_->disconnect(this);
    dataset_ = dataset;
    displayField_ = displayField;
    keyField_ = keyField;
    setModel(dataset);
    // A display field the dataset lacks gives -1, which is clamped to column 0.
    setModelColumn(qMax(0, displayColumn()));
    setCurrentIndex(-1);
    if (!dataset)
        return;
    connect(dataset, &QAbstractItemModel::modelAboutToBeReset, this, &LookupCombo::remember);
    connect(dataset, &QAbstractItemModel::modelReset, this, &LookupCombo::restore);
    connect(dataset, &da::Dataset::currentRowChanged, this, &LookupCombo::followDataset);
    if (dataset->currentRow() >= 0)
        followDataset(dataset->currentRow());
}

void LookupCombo::setColumns(const QList<LookupColumn>& columns) {
    columns_ = columns;
    // The table is parented to the box and replaces its list popup.
    auto* table = new QTableView(this);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setShowGrid(false);
    setView(table);
    applyColumns();
}

// Shows the configured columns only, in their order; again after each re-read, which resets
// the header (and the fields are known only once the dataset has been opened).
void LookupCombo::applyColumns() {
    auto* table = qobject_cast<QTableView*>(view());
    if (columns_.isEmpty() || !table || !dataset_)
        return;
    int width = 0;
    for (int c = 0; c < dataset_->columnCount(); ++c)
        table->setColumnHidden(c, true);
    for (int i = 0; i < columns_.size(); ++i) {
        const LookupColumn& column = columns_[i];
        const int index = dataset_->fieldIndex(column.field);
        if (index < 0)
            continue;
        table->setColumnHidden(index, false);
        table->setColumnWidth(index, column.width);
        // Moving each shown column to visual position i lays the columns out in the configured
        // order.
        table->horizontalHeader()->moveSection(table->horizontalHeader()->visualIndex(index), i);
        width += column.width;
    }
    // The popup is at least as wide as the columns plus 20 pixels; for example, two columns of 120
    // give 260.
    table->setMinimumWidth(qMax(table->minimumWidth(), width + 20));
}

int LookupCombo::displayColumn() const {
    return dataset_ ? dataset_->fieldIndex(displayField_) : -1;
}

QVariant LookupCombo::keyValue() const {
    if (!dataset_ || currentIndex() < 0)
        return {};
    return dataset_->value(currentIndex(), keyField_);
}

bool LookupCombo::setKeyValue(const QVariant& key) {
    // A null key, or no dataset, empties the box and returns false without searching.
    const int row = (dataset_ && !key.isNull()) ? dataset_->find({{keyField_, key}}) : -1;
    selectRow(row);
    return row >= 0;
}

bool LookupCombo::selectByText(const QString& text) {
    const int row = (dataset_ && !text.isNull()) ? dataset_->find({{displayField_, text}}) : -1;
    selectRow(row);
    return row >= 0;
}

void LookupCombo::clear() {
    selectRow(-1);
}

void LookupCombo::selectRow(int row) {
    // following_ stays set while the dataset's row changes, so followDataset does not set the
    // index a second time.
    following_ = true;
    setCurrentIndex(row);
    if (row >= 0 && dataset_)
        dataset_->setCurrentRow(row);
    following_ = false;
}

void LookupCombo::followDataset(int row) {
    if (following_)
        return;
    if (restoring_) {
        // A re-read: the box keeps its own choice (or stays empty) instead of the row the
        // dataset lands on.
        restoring_ = false;
        return;
    }
    setCurrentIndex(row);
}

void LookupCombo::remember() {
    rememberedKey_ = keyValue();
}

void LookupCombo::keyPressEvent(QKeyEvent* event) {
    const int before = currentIndex();
    QComboBox::keyPressEvent(event);
    // Keys pressed with Ctrl, Alt or Meta count as no letter, so shortcuts never add to the
    // search.
    const QString typed = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)
                              ? QString()
                              : event->text();
    // No search is made for non-printing keys, for the space, or while the popup is open.
    if (typed.isEmpty() || !typed.front().isPrint() || typed == QLatin1String(" ") || view()->isVisible())
        return;
    // The letters typed within the keyboard's interval are looked for together, as the box does.
    if (!searchClock_.isValid() || searchClock_.elapsed() > QApplication::keyboardInputInterval())
        searched_.clear();
    searched_ += typed;
    searchClock_.start();
    // If the base class already moved to another item, an item matched and no notice is needed.
    if (currentIndex() != before)
        return;
    const auto anyBegins = [this](const QString& prefix) {
        for (int i = 0; i < count(); ++i)
            if (itemText(i).startsWith(prefix, Qt::CaseInsensitive))
                return true;
        return false;
    };
    // The notice shows only when neither the gathered letters nor the last key begin any item.
    if (!anyBegins(searched_) && !anyBegins(typed))
        showBoxNotice(this, tr("Aucun élément de la liste ne commence par « %1 ».").arg(searched_));
}

void LookupCombo::restore() {
    setModelColumn(qMax(0, displayColumn()));
    applyColumns();
    restoring_ = true;
    const int row =
        (!rememberedKey_.isNull() && dataset_) ? dataset_->find({{keyField_, rememberedKey_}}) : -1;
    following_ = true;
    setCurrentIndex(row);
    following_ = false;
    // Moving the dataset to the remembered row reaches followDataset, which clears restoring_.
    // When the box stays empty and the dataset has no row, no such signal comes, so the flag is
    // cleared here instead.
    if (row >= 0 && dataset_ && dataset_->currentRow() != row)
        dataset_->setCurrentRow(row);
    else if (row < 0 && dataset_ && dataset_->currentRow() < 0)
        restoring_ = false;
}

} // namespace kit
