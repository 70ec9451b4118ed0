/*
 * An editable combo box whose text may match a choice or be free text. setText selects an exact
 * choice when one exists, and setChoices goes through setText to keep the current text across a
 * new list.
 */
#include "kit/ChoiceBox.h"

#include "kit/FocusLook.h"
#include "kit/TextRule.h"

#include <QLineEdit>

namespace kit {

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Typing a choice's first letters must not replace the text with that choice.
    setCompleter(nullptr);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    applyFocusLook(this, FocusLook::Entry);
}

ChoiceBox::ChoiceBox(const QStringList& choices, QWidget* parent) : ChoiceBox(parent) {
    setChoices(choices);
}

void ChoiceBox::setChoices(const QStringList& choices) {
    const QString kept = text();
    QComboBox::clear();
    addItems(choices);
    setText(kept);
}

void ChoiceBox::setText(const QString& text) {
    // Matching is exact and case-sensitive: "abc" does not select "ABC"; it stays as typed text
    // with no current item.
    const int index = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(index);
    if (index < 0)
        setEditText(text);
}

void ChoiceBox::setMaxLength(int length) {
    // A negative length is passed on as 0.
    limitCharacters(lineEdit(), std::max(0, length));
}

} // namespace kit
