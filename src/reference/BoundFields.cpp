/*
 * Each add* call builds a Field of three closures over one widget: show a value, read it back, and
 * lock or unlock it. load, clear, setReadOnly, values and columns then walk fields_ in the order
 * the fields were added.
 */
#include "reference/BoundFields.h"

#include "dataaccess/DbError.h"
#include "kit/AmountBox.h"
#include "kit/DateBox.h"
#include "kit/TextBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

void BoundFields::addText(const QString& column, QLineEdit* edit) {
    // A null shows as an empty box, but reading back always gives the text, so a blank box is an
    // empty string and never null.
    add({column, [edit](const QVariant& v) { edit->setText(v.isNull() ? QString() : v.toString()); },
         [edit]() -> QVariant { return edit->text(); }, [edit](bool ro) { edit->setReadOnly(ro); }});
}

kit::TextBox* BoundFields::addTextBox(const da::Connection& connection, const QString& table,
                                      const QString& column, bool capitals) {
    auto* box = new kit::TextBox;
    box->setObjectName(column);
    box->setCapitals(capitals);
    // A length of 0 or less leaves the box unlimited.
    try {
        // The box takes no more than its column holds, so a save is never refused for length.
        if (const int length = connection.textColumnLength(table, column); length > 0)
            box->setMaxLength(length);
    } catch (const da::DbError&) {
        // Without the catalogue the box stays unlimited; the database still guards the column.
    }
    addText(column, box);
    return box;
}

void BoundFields::addDate(const QString& column, kit::DateBox* box) {
    add({column, [box](const QVariant& v) { box->setDate(v.toDate()); }, [box] { return box->value(); },
         [box](bool ro) { box->setReadOnly(ro); }});
}

void BoundFields::addNumber(const QString& column, kit::AmountBox* box) {
    add({column, [box](const QVariant& v) { box->setValue(v); }, [box] { return box->value(); },
         [box](bool ro) { box->setReadOnly(ro); }});
}

// The stored text is shared by the show and read closures, so reading can compare against what was
// loaded. Example: a stored "a\r\nb" shows as "a\nb". If left unchanged it is returned as
// "a\r\nb"; once edited, the box text with plain newlines is returned.
void BoundFields::addMemo(const QString& column, QPlainTextEdit* edit) {
    // The box shows line ends as plain newlines; an untouched text keeps the ones it was stored with.
    auto stored = std::make_shared<QString>();
    add({column,
         [edit, stored](const QVariant& v) {
             *stored = v.isNull() ? QString() : v.toString();
             edit->setPlainText(*stored);
         },
         [edit, stored]() -> QVariant {
             const QString text = edit->toPlainText();
             QString shown = *stored;
             shown.replace(QLatin1String("\r\n"), QLatin1String("\n"))
                 .replace(QLatin1Char('\r'), QLatin1Char('\n'));
             return text == shown ? *stored : text;
         },
         [edit](bool ro) { edit->setReadOnly(ro); }});
}

void BoundFields::addFlag(const QString& column, QCheckBox* box) {
    // Any value other than "True", null included, shows as unticked. Read-only disables the box,
    // since a check box has no read-only mode.
    add({column, [box](const QVariant& v) { box->setChecked(v.toString() == QLatin1String("True")); },
         [box]() -> QVariant { return box->isChecked() ? QStringLiteral("True") : QStringLiteral("False"); },
         [box](bool ro) { box->setEnabled(!ro); }});
}

void BoundFields::load(const da::Dataset& dataset) {
    for (const Field& field : fields_)
        field.show(dataset.field(field.column));
}

void BoundFields::clear() {
    for (const Field& field : fields_)
        field.show(QVariant());
}

void BoundFields::setReadOnly(bool readOnly) {
    for (const Field& field : fields_)
        field.setReadOnly(readOnly);
}

// Values are keyed by column, so a column bound twice keeps only the value of the last field bound
// to it.
QVariantHash BoundFields::values() const {
    QVariantHash values;
    for (const Field& field : fields_)
        values.insert(field.column, field.value());
    return values;
}

QStringList BoundFields::columns() const {
    QStringList columns;
    for (const Field& field : fields_)
        columns << field.column;
    return columns;
}
