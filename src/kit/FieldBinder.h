#pragma once

#include <QStringList>
#include <QVariant>
#include <QVariantHash>
#include <deque>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace da {
class Connection;
class Dataset;
class StoredProc;
} // namespace da

namespace kit {

class ChoiceBox;
class DateBox;
class LookupCombo;
class NumberBox;

// The entry boxes of one record, each tied to a procedure parameter: filled from a dataset
// row, emptied, made read-only, and read back as the parameters of a write. The boxes hold
// the typed values until they are written, so nothing half-written reaches the database.
class FieldBinder {
public:
    // One box and its parameter. The setters return the binding for chaining.
    class Binding {
    public:
        // The dataset field the box is filled from, when it is not named as the parameter.
        Binding& fromField(const QString& field);
        // The box keeps what it shows through "Nouveau" (clearForNew()).
        Binding& keepOnNew(bool keep = true);
        // What "Nouveau" puts in the box (kept or not).
        Binding& onNew(const QVariant& value);
        // Lookups: the label shown is also written, into this parameter (null when none chosen).
        Binding& copyLabelInto(const QString& parameter);

        const QString& parameter() const { return parameter_; }
        const QString& field() const { return field_; }
        const QString& labelParameter() const { return labelParameter_; }
        bool isKeptOnNew() const { return keepOnNew_; }
        QWidget* box() const { return box_; }

    private:
        friend class FieldBinder;
        QString parameter_;
        QString field_;
        QString labelParameter_;
        bool keepOnNew_ = false;
        std::optional<QVariant> onNew_;
        QWidget* box_ = nullptr;
        std::function<void(const QVariant&)> show_;
        std::function<QVariant()> value_;
        std::function<QString()> text_;
        std::function<void(const QString&)> setText_;
        std::function<void(bool)> setReadOnly_;
    };

    // A one-line text: blank is written as an empty text, never as null.
    Binding& bindText(const QString& parameter, QLineEdit* box);
    // A drop-down of fixed choices that also takes a typed text: the text shown is written.
    Binding& bindChoice(const QString& parameter, ChoiceBox* box);
    // A drop-down over another table's rows: its key is written (null when none is chosen)
    // and it is filled back by key, never by label.
    Binding& bindLookup(const QString& parameter, LookupCombo* box);
    // A date: an empty or incomplete box is null.
    Binding& bindDate(const QString& parameter, DateBox* box);
    // An amount or number: an empty box is null.
    Binding& bindAmount(const QString& parameter, NumberBox* box);
    // A yes/no flag written as one of two texts; only the first ticks the box.
    Binding& bindFlag(const QString& parameter, QCheckBox* box,
                      const QString& trueText = QStringLiteral("True"),
                      const QString& falseText = QStringLiteral("False"));
    // A text of several lines; a text left as it was keeps the line ends it was stored with.
    Binding& bindMemo(const QString& parameter, QPlainTextEdit* box);
    // A value of the record that no box shows (a key, a flag kept as it was): load() and show()
    // set it, values() gives it back through `written` when one is given (null stays null
    // unless `written` says otherwise).
    Binding& bindValue(const QString& parameter, std::function<QVariant(const QVariant&)> written = {});
    // A box of the screen's own.
    Binding& bindCustom(const QString& parameter, QWidget* box, std::function<void(const QVariant&)> show,
                        std::function<QVariant()> value, std::function<void(bool)> setReadOnly);

    // Fills every box (and every value without a box) from the current row; no current row
    // empties them.
    void load(const da::Dataset& dataset);
    void load(const da::Dataset& dataset, int row);
    // Empties every box.
    void clear();
    // Empties the boxes not kept through "Nouveau" (an entry ends: kept boxes keep their value).
    void clearUnkept();
    // Prepares the boxes for a new record: empties those not kept, then puts in the values
    // given with onNew().
    void clearForNew();
    void setReadOnly(bool readOnly);

    // The parameters of a write, labels copied from lookups included.
    QVariantHash values() const;
    // The values of the boxes kept through "Nouveau", to be shown again with show().
    QVariantHash keptValues() const;
    // Shows values in the boxes of the parameters they are given for.
    void show(const QVariantHash& values);
    // Sets every parameter of values() on the procedure.
    void applyTo(da::StoredProc& procedure) const;

    QStringList parameters() const;
    const Binding* binding(const QString& parameter) const;
    // The box of a parameter; null for a value without a box.
    QWidget* box(const QString& parameter) const;
    // The text a box shows, and typing one (a lookup chooses the first row with that label).
    QString text(const QString& parameter) const;
    void setText(const QString& parameter, const QString& text);

private:
    Binding& add(const QString& parameter, QWidget* box);
    Binding* find(const QString& parameter);

    // A deque keeps the bindings where they are, so the references handed out stay valid.
    std::deque<Binding> bindings_;
};

// Holds a one-line box to the width of its column, so that no save is refused for length.
// Without the catalogue the box stays unlimited; the database still guards the column.
void limitToColumn(QLineEdit* box, const da::Connection& connection, const QString& table,
                   const QString& column);

} // namespace kit
