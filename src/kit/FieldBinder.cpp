/*
 * Links stored-procedure parameters to the boxes of an entry screen. Each bind call adds a Binding
 * that holds five small functions fitted to one kind of box: show a value, read the value to
 * write, read the shown text, set the text, and lock the box. The other methods loop over the
 * bindings in the order they were added and call one of those functions. load fills the boxes from
 * a dataset row, the clear methods empty them for a new entry, and values or applyTo collect what
 * was typed into a hash or into a procedure's parameters.
 */
#include "kit/FieldBinder.h"

#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "dataaccess/StoredProc.h"
#include "kit/ChoiceBox.h"
#include "kit/DateBox.h"
#include "kit/LookupCombo.h"
#include "kit/NumberBox.h"
#include "kit/TextRule.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>
#include <stdexcept>

namespace kit {

namespace {

// Blank boxes are written as empty texts, never as nulls.
QVariant nonNull(const QString& text) {
    // A null QString, which a box with no text may return, becomes a non-null empty string here.
    return text.isNull() ? QStringLiteral("") : text;
}

QString shownText(const QVariant& value) {
    // A null value shows as a null QString, so the box is emptied.
    return value.isNull() ? QString() : value.toString();
}

} // namespace

// The bind methods return the Binding, so these setters can be chained, as in bindText("NOM",
// box).fromField("NOM_CLIENT").keepOnNew(true).
FieldBinder::Binding& FieldBinder::Binding::fromField(const QString& field) {
    field_ = field;
    return *this;
}

FieldBinder::Binding& FieldBinder::Binding::keepOnNew(bool keep) {
    keepOnNew_ = keep;
    return *this;
}

FieldBinder::Binding& FieldBinder::Binding::onNew(const QVariant& value) {
    onNew_ = value;
    return *this;
}

FieldBinder::Binding& FieldBinder::Binding::copyLabelInto(const QString& parameter) {
    labelParameter_ = parameter;
    return *this;
}

FieldBinder::Binding& FieldBinder::add(const QString& parameter, QWidget* box) {
    // Parameter names are unique: find is a linear search, and a second add of the same name
    // throws instead of leaving two bindings.
    if (find(parameter))
        throw std::logic_error("parameter bound twice: " + parameter.toStdString());
    Binding& binding = bindings_.emplace_back();
    binding.parameter_ = parameter;
    // The dataset field defaults to the parameter's name until fromField changes it.
    binding.field_ = parameter;
    binding.box_ = box;
    return binding;
}

FieldBinder::Binding& FieldBinder::bindText(const QString& parameter, QLineEdit* box) {
    Binding& b = add(parameter, box);
    b.show_ = [box](const QVariant& v) { box->setText(shownText(v)); };
    b.value_ = [box] { return nonNull(box->text()); };
    b.text_ = [box] { return box->text(); };
    b.setText_ = [box](const QString& text) { box->setText(text); };
    b.setReadOnly_ = [box](bool ro) { box->setReadOnly(ro); };
    return b;
}

FieldBinder::Binding& FieldBinder::bindChoice(const QString& parameter, ChoiceBox* box) {
    Binding& b = add(parameter, box);
    b.show_ = [box](const QVariant& v) { box->setText(shownText(v)); };
    b.value_ = [box] { return nonNull(box->text()); };
    b.text_ = [box] { return box->text(); };
    b.setText_ = [box](const QString& text) { box->setText(text); };
    // A ChoiceBox is locked by disabling it, not through a read-only mode.
    b.setReadOnly_ = [box](bool ro) { box->setEnabled(!ro); };
    return b;
}

FieldBinder::Binding& FieldBinder::bindLookup(const QString& parameter, LookupCombo* box) {
    Binding& b = add(parameter, box);
    b.show_ = [box](const QVariant& v) { box->setKeyValue(v); };
    b.value_ = [box] { return box->keyValue(); };
    b.text_ = [box] { return box->text(); };
    b.setText_ = [box](const QString& text) { box->selectByText(text); };
    b.setReadOnly_ = [box](bool ro) { box->setEnabled(!ro); };
    return b;
}

FieldBinder::Binding& FieldBinder::bindDate(const QString& parameter, DateBox* box) {
    Binding& b = add(parameter, box);
    b.show_ = [box](const QVariant& v) { box->setDate(v.toDate()); };
    b.value_ = [box] { return box->value(); };
    // A blank date box gives a null text, whatever characters the box holds.
    b.text_ = [box] { return box->isBlank() ? QString() : box->text(); };
    b.setText_ = [box](const QString& text) { box->setText(text); };
    b.setReadOnly_ = [box](bool ro) { box->setReadOnly(ro); };
    return b;
}

FieldBinder::Binding& FieldBinder::bindAmount(const QString& parameter, NumberBox* box) {
    Binding& b = add(parameter, box);
    b.show_ = [box](const QVariant& v) { box->setValue(v); };
    b.value_ = [box] { return box->value(); };
    b.text_ = [box] { return box->text(); };
    b.setText_ = [box](const QString& text) { box->setText(text); };
    b.setReadOnly_ = [box](bool ro) { box->setReadOnly(ro); };
    return b;
}

FieldBinder::Binding& FieldBinder::bindFlag(const QString& parameter, QCheckBox* box, const QString& trueText,
                                            const QString& falseText) {
    Binding& b = add(parameter, box);
    // Fixed-width columns come back padded with blanks.
    b.show_ = [box, trueText](const QVariant& v) { box->setChecked(shownText(v).trimmed() == trueText); };
    // The flag is always written as one of the two texts, never as null.
    b.value_ = [box, trueText, falseText]() -> QVariant { return box->isChecked() ? trueText : falseText; };
    b.text_ = [box, trueText, falseText] { return box->isChecked() ? trueText : falseText; };
    b.setText_ = [box, trueText](const QString& text) { box->setChecked(text.trimmed() == trueText); };
    b.setReadOnly_ = [box](bool ro) { box->setEnabled(!ro); };
    return b;
}

FieldBinder::Binding& FieldBinder::bindMemo(const QString& parameter, QPlainTextEdit* box) {
    Binding& b = add(parameter, box);
    // The box shows line ends as plain newlines; an untouched text keeps the ones it was stored with.
    auto stored = std::make_shared<QString>();
    b.show_ = [box, stored](const QVariant& v) {
        *stored = shownText(v);
        box->setPlainText(*stored);
    };
    // When the typed text equals the stored text with CRLF and lone CR turned into LF, the stored
    // text goes back unchanged. For example, a stored "a\r\nb" shows as "a\nb", and if left alone
    // it is written as "a\r\nb"; any edit writes the box's LF text.
    b.value_ = [box, stored]() -> QVariant {
        const QString text = box->toPlainText();
        QString shown = *stored;
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return nonNull(text == shown ? *stored : text);
    };
    b.text_ = [box] { return box->toPlainText(); };
    b.setText_ = [box](const QString& text) { box->setPlainText(text); };
    b.setReadOnly_ = [box](bool ro) { box->setReadOnly(ro); };
    return b;
}

FieldBinder::Binding& FieldBinder::bindCustom(const QString& parameter, QWidget* box,
                                              std::function<void(const QVariant&)> show,
                                              std::function<QVariant()> value,
                                              std::function<void(bool)> setReadOnly) {
    Binding& b = add(parameter, box);
    b.show_ = std::move(show);
    b.value_ = std::move(value);
    // For a custom box the text is derived from the value, and setText shows the given text as if
    // it were a value.
    b.text_ = [value = b.value_] { return shownText(value()); };
    b.setText_ = [show = b.show_](const QString& text) { show(text); };
    b.setReadOnly_ = std::move(setReadOnly);
    return b;
}

FieldBinder::Binding& FieldBinder::bindValue(const QString& parameter,
                                             std::function<QVariant(const QVariant&)> written) {
    // A value binding has no box: it keeps the last shown value in a shared QVariant, and values
    // writes that value back, passed through written when one is given.
    Binding& b = add(parameter, nullptr);
    auto held = std::make_shared<QVariant>();
    b.show_ = [held](const QVariant& v) { *held = v; };
    if (written)
        b.value_ = [held, written = std::move(written)] { return written(*held); };
    else
        b.value_ = [held] { return *held; };
    b.text_ = [value = b.value_] { return shownText(value()); };
    b.setText_ = [held](const QString& text) { *held = text; };
    // There is no box, so read-only changes have nothing to act on.
    b.setReadOnly_ = [](bool) {};
    return b;
}

void FieldBinder::load(const da::Dataset& dataset) {
    load(dataset, dataset.currentRow());
}

void FieldBinder::load(const da::Dataset& dataset, int row) {
    // A row out of range, such as a negative one, empties every box instead of failing.
    if (row < 0 || row >= dataset.count()) {
        clear();
        return;
    }
    for (const Binding& b : bindings_) {
        // A misspelt field would silently empty the box and then the column on the next save.
        if (!dataset.hasField(b.field_))
            throw std::logic_error("no field " + b.field_.toStdString() + " in " +
                                   dataset.name().toStdString());
        b.show_(dataset.value(row, b.field_));
    }
}

void FieldBinder::clear() {
    for (const Binding& b : bindings_)
        b.show_(QVariant());
}

void FieldBinder::clearUnkept() {
    for (const Binding& b : bindings_)
        if (!b.keepOnNew_)
            b.show_(QVariant());
}

// An onNew value wins over keepOnNew; a binding with neither is emptied, and a kept one without
// onNew keeps what it showed.
void FieldBinder::clearForNew() {
    for (const Binding& b : bindings_) {
        if (b.onNew_)
            b.show_(*b.onNew_);
        else if (!b.keepOnNew_)
            b.show_(QVariant());
    }
}

void FieldBinder::setReadOnly(bool readOnly) {
    for (const Binding& b : bindings_)
        b.setReadOnly_(readOnly);
}

QVariantHash FieldBinder::values() const {
    QVariantHash values;
    for (const Binding& b : bindings_) {
        const QVariant value = b.value_();
        values.insert(b.parameter_, value);
        // The label parameter gets the shown text beside the value, or a null QString-typed
        // variant when the value is null. For example, a lookup showing "Paris" for key 12 gives
        // both 12 and "Paris".
        if (!b.labelParameter_.isEmpty())
            values.insert(b.labelParameter_,
                          value.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(b.text_()));
    }
    return values;
}

QVariantHash FieldBinder::keptValues() const {
    QVariantHash values;
    // Only bindings marked keepOnNew are collected.
    for (const Binding& b : bindings_)
        if (b.keepOnNew_)
            values.insert(b.parameter_, b.value_());
    return values;
}

void FieldBinder::show(const QVariantHash& values) {
    for (const Binding& b : bindings_) {
        // Parameters missing from the hash leave their boxes as they are.
        const auto it = values.constFind(b.parameter_);
        if (it != values.constEnd())
            b.show_(*it);
    }
}

void FieldBinder::applyTo(da::StoredProc& procedure) const {
    const QVariantHash parameters = values();
    // Every parameter is set on the procedure, label parameters included, in the hash's own order.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        procedure.set(it.key(), it.value());
}

QStringList FieldBinder::parameters() const {
    QStringList names;
    for (const Binding& b : bindings_)
        names << b.parameter_;
    return names;
}

FieldBinder::Binding* FieldBinder::find(const QString& parameter) {
    for (Binding& b : bindings_)
        if (b.parameter_ == parameter)
            return &b;
    return nullptr;
}

const FieldBinder::Binding* FieldBinder::binding(const QString& parameter) const {
    // find does not change the binder, so the const_cast only lets the const lookups reuse its
    // search.
    return const_cast<FieldBinder*>(this)->find(parameter);
}

QWidget* FieldBinder::box(const QString& parameter) const {
    const Binding* b = binding(parameter);
    return b ? b->box_ : nullptr;
}

QString FieldBinder::text(const QString& parameter) const {
    const Binding* b = binding(parameter);
    // An unknown parameter gives a null text, and setText below ignores one.
    return b ? b->text_() : QString();
}

void FieldBinder::setText(const QString& parameter, const QString& text) {
    if (Binding* b = find(parameter))
        b->setText_(text);
}

void limitToColumn(QLineEdit* box, const da::Connection& connection, const QString& table,
                   const QString& column) {
    int length = 0;
    // A failed lookup of the column's length counts as zero, and any negative length is raised to
    // zero before limitCharacters.
    try {
        length = connection.textColumnLength(table, column);
    } catch (const da::DbError&) {
        length = 0;
    }
    limitCharacters(box, std::max(0, length));
}

} // namespace kit
