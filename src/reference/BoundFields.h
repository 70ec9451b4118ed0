#pragma once

#include "dataaccess/Dataset.h"

#include <QStringList>
#include <QVariantHash>
#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace kit {
class AmountBox;
class DateBox;
class TextBox;
} // namespace kit

// The entry fields of one row, each tied to its column: filled from a dataset's current row,
// emptied, made read-only, and read back as the column values of a write. They hold the
// typed values of an entry until it is saved, so nothing half-written reaches the database.
class BoundFields {
public:
    struct Field {
        QString column;
        std::function<void(const QVariant&)> show;
        std::function<QVariant()> value;
        std::function<void(bool)> setReadOnly;
    };

    void add(Field field) { fields_.push_back(std::move(field)); }
    // A one-line text: blank is stored as an empty text.
    void addText(const QString& column, QLineEdit* edit);
    // A new text box for a column of the table: capitals or as typed, never longer than the column.
    kit::TextBox* addTextBox(const da::Connection& connection, const QString& table, const QString& column,
                             bool capitals);
    // A date: an empty box is null.
    void addDate(const QString& column, kit::DateBox* box);
    // A number: an empty box is null.
    void addNumber(const QString& column, kit::AmountBox* box);
    // A text of several lines.
    void addMemo(const QString& column, QPlainTextEdit* edit);
    // A yes/no flag stored as "True" / "False"; only "True" ticks the box.
    void addFlag(const QString& column, QCheckBox* box);

    void load(const da::Dataset& dataset); // the current row; no row empties the fields
    void clear();
    void setReadOnly(bool readOnly);
    QVariantHash values() const;
    QStringList columns() const;

private:
    std::vector<Field> fields_;
};
