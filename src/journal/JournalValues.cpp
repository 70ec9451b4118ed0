/*
 * Turns the journal's stored values into what the window shows. decodeValues reads an entry's
 * VALEURS text one column at a time: the name, a space, the value before unless the row was added,
 * the value after unless it was removed, and a ';'. Each value is read by readValue. displayValue
 * then formats one value by its column's kind, numbers through trimmedNumber and dates through
 * shownDate.
 */
#include "journal/JournalValues.h"

#include "kit/NumberFormat.h"

#include <QDate>
#include <QLocale>
#include <algorithm>

namespace journal {

namespace {

// Reads one value at pos: "-" for a null, else the length in characters, "=" and the text.
// The length counts characters as the engine does, a character outside the basic plane being
// two UTF-16 units here. False when the text does not hold a value there.
bool readValue(const QString& text, qsizetype& pos, std::optional<QString>& value) {
    // A lone "-" marks a null, which differs from "0=", read as the empty text.
    if (pos < text.size() && text[pos] == '-') {
        ++pos;
        value.reset();
        return true;
    }
    const qsizetype equals = text.indexOf('=', pos);
    // Also false when no '=' follows, so indexOf gives -1, or when the '=' stands right at pos and
    // leaves no length.
    if (equals <= pos)
        return false;
    bool numeric = false;
    const qsizetype characters = QStringView(text).mid(pos, equals - pos).toLongLong(&numeric);
    if (!numeric || characters < 0)
        return false;
    qsizetype end = equals + 1;
    // Counts the stated length in characters, a surrogate pair taking one count but two units;
    // reaching the end early means the length is longer than the text.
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

QString trimmedNumber(const QString& engineText, const QLocale& locale) {
    bool ok = false;
    const double number = engineText.toDouble(&ok);
    if (!ok)
        return engineText;
    // As the screens show amounts: thousands grouped, two decimals at least, every significant
    // one kept.
    return locale.toString(number, 'f', kit::decimalsToShow(number, 2));
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Makes no check of its own: shownDate calls it only on spans already found all digits, so "07"
// gives 7.
int digits(QStringView text) {
    int number = 0;
    for (QChar c : text)
        number = number * 10 + (c.unicode() - u'0');
    return number;
}

// The engine's "yyyy-MM-dd" as "dd/MM/yyyy". Where the locale writes its digits as these are,
// the characters are only put in that order: a month of entries shows thousands of dates.
QString shownDate(const QString& engineText, const QLocale& locale) {
    const bool plain = engineText.size() == 10 && engineText[4] == u'-' && engineText[7] == u'-' &&
                       std::all_of(engineText.cbegin(), engineText.cbegin() + 4, isDigit) &&
                       isDigit(engineText[5]) && isDigit(engineText[6]) && isDigit(engineText[8]) &&
                       isDigit(engineText[9]);
    // The fast path needs the ten-character shape and a locale whose zero is the ASCII one; any
    // other locale goes through QDate so its own digits are written.
    if (plain && locale.zeroDigit() == QLatin1String("0")) {
        const QStringView text(engineText);
        // A well-shaped but impossible date, such as a month of 13, is shown as stored rather than
        // reordered.
        if (!QDate::isValid(digits(text.mid(0, 4)), digits(text.mid(5, 2)), digits(text.mid(8, 2))))
            return engineText;
        QString shown(10, Qt::Uninitialized);
        QChar* out = shown.data();
        const QChar* in = engineText.constData();
        std::copy_n(in + 8, 2, out);
        out[2] = u'/';
        std::copy_n(in + 5, 2, out + 3);
        out[5] = u'/';
        std::copy_n(in, 4, out + 6);
        return shown;
    }
    const QDate date = QDate::fromString(engineText, Qt::ISODate);
    return date.isValid() ? locale.toString(date, QStringLiteral("dd/MM/yyyy")) : engineText;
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
    // Goes through actionLetter, so both mappings stay in step: 'M' gives Changed, any other
    // letter nullopt.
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

// Example for a change: "NOM 3=abc4=abcd;" gives column NOM, before "abc", after "abcd". An empty
// text gives an empty list.
std::optional<QList<ValueChange>> decodeValues(const QString& text, Action action) {
    QList<ValueChange> changes;
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype space = text.indexOf(' ', pos);
        // A missing space, or a space at pos that would leave an empty column name, rejects the
        // whole text.
        if (space <= pos)
            return std::nullopt;
        ValueChange change;
        change.column = text.mid(pos, space - pos);
        pos = space + 1;
        if (action != Action::Added && !readValue(text, pos, change.before))
            return std::nullopt;
        if (action != Action::Removed && !readValue(text, pos, change.after))
            return std::nullopt;
        // A column must end in ';' right after its values; anything else there means the lengths
        // do not fit the text.
        if (pos >= text.size() || text[pos] != ';')
            return std::nullopt;
        ++pos;
        changes << change;
    }
    return changes;
}

QString displayValue(const JournalColumn* column, const std::optional<QString>& value) {
    return displayValue(column, value, QLocale());
}

QString displayValue(const JournalColumn* column, const std::optional<QString>& value,
                     const QLocale& locale) {
    // A null, or the side an insert or deletion lacks, shows as nothing, unlike the empty text.
    if (!value)
        return {};
    if (value->isEmpty())
        return QStringLiteral("(vide)");
    // Without a column description the value is taken as text; integers, blobs and secrets are
    // also shown as stored.
    switch (column ? column->kind : ColumnKind::Text) {
    case ColumnKind::Double:
        return trimmedNumber(*value, locale);
    case ColumnKind::Date:
        return shownDate(*value, locale);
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
