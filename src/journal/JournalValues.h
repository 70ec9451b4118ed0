#pragma once

#include "journal/JournalTables.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

namespace journal {

// What an entry did to a row.
enum class Action { Added, Changed, Removed };

// The action's letter in the journal ("A", "M", "S") and back; nullopt for another letter.
QChar actionLetter(Action action);
std::optional<Action> actionOf(QChar letter);
// "Ajout", "Modification", "Suppression".
QString actionCaption(Action action);

// One column of an entry: its value before and after (nullopt: null, or no value on that side
// for an insert or a deletion).
struct ValueChange {
    QString column;
    std::optional<QString> before;
    std::optional<QString> after;
};

// The columns of an entry's VALEURS text, as the triggers write them; nullopt when the text is
// not in that form (a journal row altered by hand).
std::optional<QList<ValueChange>> decodeValues(const QString& text, Action action);

// A value as the window shows it: numbers and dates in the user's format, the empty text as
// "(vide)", a null as nothing. A caller showing many values passes the locale it took once.
QString displayValue(const JournalColumn* column, const std::optional<QString>& value);
QString displayValue(const JournalColumn* column, const std::optional<QString>& value, const QLocale& locale);

} // namespace journal
