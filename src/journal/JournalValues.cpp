#include "journal/JournalValues.h"

#include "kit/NumberFormat.h"

#include <QDate>
#include <QLocale>

namespace journal {

namespace {

// Reads one value at pos: "-" for a null, else the length in characters, "=" and the text.
// The length counts characters as the engine does, a character outside the basic plane being
// two UTF-16 units here. False when the text does not hold a value there.
bool readValue(const QString& text, qsizetype& pos, std::optional<QString>& value) {
    if (pos < text.size() && text[pos] == '-') {
        ++pos;
        value.reset();
        return true;
    }
    const qsizetype equals = text.indexOf('=', pos);
    if (equals <= pos)
        return false;
    bool numeric = false;
    const qsizetype characters = QStringView(text).mid(pos, equals - pos).toLongLong(&numeric);
    if (!numeric || characters < 0)
        return false;
    qsizetype end = equals + 1;
    for (qsizetype read = 0; read < characters; ++read) {
        if (end >= text.size())
            return false;
        end +=
            (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()) ? 2 : 1;
    }
    value = text.mid(equals + 1, end - equals - 1);
    pos = end;
    return true;
}

QString trimmedNumber(const QString& engineText) {
    bool ok = false;
    const double number = engineText.toDouble(&ok);
    if (!ok)
        return engineText;
    // As the screens show amounts: thousands grouped, two decimals at least, every significant
    // one kept.
    return QLocale().toString(number, 'f', kit::decimalsToShow(number, 2));
}

} // namespace

QChar actionLetter(Action action) {
    switch (action) {
    case Action::Added:
        return 'A';
    case Action::Changed:
        return 'M';
    case Action::Removed:
        return 'S';
    }
    return {};
}

std::optional<Action> actionOf(QChar letter) {
    for (Action action : {Action::Added, Action::Changed, Action::Removed})
        if (actionLetter(action) == letter)
            return action;
    return std::nullopt;
}

QString actionCaption(Action action) {
    switch (action) {
    case Action::Added:
        return QStringLiteral("Ajout");
    case Action::Changed:
        return QStringLiteral("Modification");
    case Action::Removed:
        return QStringLiteral("Suppression");
    }
    return {};
}

std::optional<QList<ValueChange>> decodeValues(const QString& text, Action action) {
    QList<ValueChange> changes;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype space = text.indexOf(' ', pos);
        if (space <= pos)
            return std::nullopt;
        ValueChange change;
        change.column = text.mid(pos, space - pos);
        pos = space + 1;
        if (action != Action::Added && !readValue(text, pos, change.before))
            return std::nullopt;
        if (action != Action::Removed && !readValue(text, pos, change.after))
            return std::nullopt;
        if (pos >= text.size() || text[pos] != ';')
            return std::nullopt;
        ++pos;
        changes << change;
    }
    return changes;
}

QString displayValue(const JournalColumn* column, const std::optional<QString>& value) {
    if (!value)
        return {};
    if (value->isEmpty())
        return QStringLiteral("(vide)");
    switch (column ? column->kind : ColumnKind::Text) {
    case ColumnKind::Double:
        return trimmedNumber(*value);
    case ColumnKind::Date: {
        const QDate date = QDate::fromString(*value, Qt::ISODate);
        return date.isValid() ? QLocale().toString(date, QStringLiteral("dd/MM/yyyy")) : *value;
    }
    case ColumnKind::Text:
    case ColumnKind::Integer:
    case ColumnKind::TextBlob:
    case ColumnKind::BinaryBlob:
    case ColumnKind::Secret:
        break;
    }
    return *value;
}

} // namespace journal
