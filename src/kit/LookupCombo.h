#pragma once

#include "dataaccess/Dataset.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>

namespace kit {

struct LookupColumn {
    QString field;
    QString caption;
    int width = 120;
};

// A drop-down over the rows of a dataset, showing one display field (or, with columns, a
// headed table) and keyed by a key field. Choosing an item makes its row the dataset's
// current row and the box follows the dataset's current row. The box may show nothing
// (no choice made): keyValue() is then null, whatever row the dataset stands on. Letters typed
// go to the first item they begin; when none does, the box says so.
class LookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit LookupCombo(QWidget* parent = nullptr);

    void setDataset(da::Dataset* dataset, const QString& displayField, const QString& keyField);
    da::Dataset* dataset() const { return dataset_; }
    void setColumns(const QList<LookupColumn>& columns);

    QVariant keyValue() const; // null when empty
    bool setKeyValue(const QVariant& key);
    // Selects the first row whose display value is the text; empties the box when none is.
    bool selectByText(const QString& text);
    void setText(const QString& text) { selectByText(text); }
    QString text() const { return currentText(); }

    bool isEmpty() const { return currentIndex() < 0; }
    // Shows nothing; the dataset keeps its current row. (Hides QComboBox::clear, which would
    // remove the items.)
    void clear();

signals:
    // The user chose another item.
    void chosen(const QVariant& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void selectRow(int row);
    void followDataset(int row);
    void remember();
    void restore();
    int displayColumn() const;
    void applyColumns();

    QPointer<da::Dataset> dataset_;
    QString displayField_;
    QString keyField_;
    QList<LookupColumn> columns_;
    QVariant rememberedKey_;
    QString searched_; // the letters typed in a row, as the box looks for an item beginning so
    QElapsedTimer searchClock_;
    bool restoring_ = false;
    bool following_ = false;
};

} // namespace kit
