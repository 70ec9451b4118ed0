/*
 * Writes an amount in cents as French words, dinars then centimes, and reads such words back into
 * cents. Writing splits the whole part into milliards, millions, thousands and a last group below
 * a thousand, and puts the plural s on "cent" and "quatre-vingt" only when nothing follows.
 * Reading strips accents and case, splits on anything that is not a letter, and feeds the words to
 * two WordsNumber accumulators, one for dinars and one for centimes, skipping filler words and any
 * lead-in.
 */
#include "kit/AmountWords.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace kit {

namespace {

// Indexed directly for 0 to 19, and also with n - 60 and n - 80 for the seventies and nineties.
const char* const units[] = {"zéro",     "un",     "deux",  "trois",    "quatre",   "cinq",    "six",
                             "sept",     "huit",   "neuf",  "dix",      "onze",     "douze",   "treize",
                             "quatorze", "quinze", "seize", "dix-sept", "dix-huit", "dix-neuf"};
// Indexed by n / 10 for 20 to 69; the first two entries are never read.
const char* const tens[] = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante"};

// 0 < n < 100. `lastGroup`: nothing follows ("quatre-vingts" takes its s only then).
QString belowHundred(int n, bool lastGroup) {
    if (n < 20)
        return QString::fromUtf8(units[n]);
    if (n < 70) {
        const QString ten = QString::fromUtf8(tens[n / 10]);
        if (n % 10 == 0)
            return ten;
        // 21, 31, up to 61 take "et un".
        if (n % 10 == 1)
            return ten + QStringLiteral(" et un");
        return ten + QLatin1Char('-') + QString::fromUtf8(units[n % 10]);
    }
    if (n < 80) {
        // 70 to 79 are soixante plus 10 to 19: 75 gives units[15], "soixante-quinze"; only 71
        // takes "et".
        if (n == 71)
            return QStringLiteral("soixante et onze");
        return QStringLiteral("soixante-") + QString::fromUtf8(units[n - 60]);
    }
    if (n == 80)
        return lastGroup ? QStringLiteral("quatre-vingts") : QStringLiteral("quatre-vingt");
    // 81 to 99 join without "et": 81 gives "quatre-vingt-un", 91 gives "quatre-vingt-onze".
    return QStringLiteral("quatre-vingt-") + QString::fromUtf8(units[n - 80]);
}

// 0 < n < 1000.
QString belowThousand(int n, bool lastGroup) {
    const int hundreds = n / 100;
    const int rest = n % 100;
    QStringList words;
    // One hundred is "cent", never "un cent"; higher hundreds take an s only when the group is
    // round and last: 200 gives "deux cents", 250 "deux cent cinquante", 200000 "deux cent mille".
    if (hundreds == 1)
        words << QStringLiteral("cent");
    else if (hundreds > 1)
        words << QString::fromUtf8(units[hundreds]) +
                     (rest == 0 && lastGroup ? QStringLiteral(" cents") : QStringLiteral(" cent"));
    if (rest > 0)
        words << belowHundred(rest, lastGroup);
    return words.join(QLatin1Char(' '));
}

// Counts of milliards and millions are written by recursion. Example 2001080: 2 millions, then 1
// thousand as "mille", then 80 as last group, giving "deux millions mille quatre-vingts".
QString wholeInWords(qint64 n) {
    if (n == 0)
        return QString::fromUtf8(units[0]);
    struct Scale {
        qint64 size;
        const char* one;
        const char* many;
    };
    const Scale scales[] = {{1'000'000'000, "milliard", "milliards"}, {1'000'000, "million", "millions"}};
    QStringList words;
    for (const Scale& scale : scales) {
        const qint64 count = n / scale.size;
        n %= scale.size;
        if (count == 0)
            continue;
        words << wholeInWords(count) + QLatin1Char(' ') +
                     QString::fromLatin1(count == 1 ? scale.one : scale.many);
    }
    // After the millions are taken, fewer than 1000 thousands remain. "mille" takes no s and no
    // "un" before it.
    const int thousands = int(n / 1000);
    const int rest = int(n % 1000);
    if (thousands == 1)
        words << QStringLiteral("mille");
    else if (thousands > 1)
        words << belowThousand(thousands, false) + QStringLiteral(" mille");
    if (rest > 0)
        words << belowThousand(rest, true);
    return words.join(QLatin1Char(' '));
}

// NFD decomposition splits off accents as non-spacing marks, which are dropped: "zéro" becomes
// "zero". The word tables below are written without accents for this reason.
QString withoutAccents(const QString& text) {
    QString plain;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c;
    return plain;
}

// 17 to 19 are absent because "dix-sept" splits on its hyphen into dix and sept, which add up to
// 17. The regional septante, huitante, octante and nonante are read too.
const QHash<QString, int>& numberWords() {
    static const QHash<QString, int> words{
        {QStringLiteral("zero"), 0},       {QStringLiteral("un"), 1},        {QStringLiteral("deux"), 2},
        {QStringLiteral("trois"), 3},      {QStringLiteral("quatre"), 4},    {QStringLiteral("cinq"), 5},
        {QStringLiteral("six"), 6},        {QStringLiteral("sept"), 7},      {QStringLiteral("huit"), 8},
        {QStringLiteral("neuf"), 9},       {QStringLiteral("dix"), 10},      {QStringLiteral("onze"), 11},
        {QStringLiteral("douze"), 12},     {QStringLiteral("treize"), 13},   {QStringLiteral("quatorze"), 14},
        {QStringLiteral("quinze"), 15},    {QStringLiteral("seize"), 16},    {QStringLiteral("vingt"), 20},
        {QStringLiteral("vingts"), 20},    {QStringLiteral("trente"), 30},   {QStringLiteral("quarante"), 40},
        {QStringLiteral("cinquante"), 50}, {QStringLiteral("soixante"), 60}, {QStringLiteral("septante"), 70},
        {QStringLiteral("huitante"), 80},  {QStringLiteral("octante"), 80},  {QStringLiteral("nonante"), 90},
    };
    return words;
}

// Words that go with an amount without changing it.
bool isFiller(const QString& word) {
    // Matched after accents and case are removed, so "Algériens" matches; "d" is what remains of
    // "d'" after splitting on the apostrophe.
    static const QSet<QString> fillers{
        QStringLiteral("et"),        QStringLiteral("de"),        QStringLiteral("d"),
        QStringLiteral("du"),        QStringLiteral("algeriens"), QStringLiteral("algerien"),
        QStringLiteral("da"),        QStringLiteral("dzd"),       QStringLiteral("seulement"),
        QStringLiteral("hors"),      QStringLiteral("taxe"),      QStringLiteral("taxes"),
        QStringLiteral("ht"),        QStringLiteral("ttc"),       QStringLiteral("toutes"),
        QStringLiteral("comprises"), QStringLiteral("net"),       QStringLiteral("a"),
        QStringLiteral("payer"),
    };
    return fillers.contains(word);
}

// The words of one part (the dinars, or the centimes) as a number; nothing when they do not
// make one.
class WordsNumber {
public:
    // Plain numbers add into the current group, "cent" multiplies the group, and the scale words
    // add the group times their size into the total and start a new group. "deux cent trente mille
    // quatre": 2, 200, 230, total 230000, then 4, giving 230004.
    bool add(const QString& word) {
        if (const auto found = numberWords().constFind(word); found != numberWords().constEnd()) {
            const int value = *found;
            // "quatre-vingt(s)": the four already counted becomes eighty.
            if (value == 20 && lastWord_ == QLatin1String("quatre"))
                group_ += 76;
            else
                group_ += value;
        } else if (word == QLatin1String("cent") || word == QLatin1String("cents")) {
            // "cent" with no group before it counts as one hundred.
            group_ = (group_ == 0 ? 1 : group_) * 100;
        } else if (word == QLatin1String("mille") || word == QLatin1String("milles")) {
            total_ += (group_ == 0 ? 1 : group_) * 1000;
            group_ = 0;
        } else if (word.startsWith(QLatin1String("million"))) {
            total_ += (group_ == 0 ? 1 : group_) * 1'000'000;
            group_ = 0;
        } else if (word.startsWith(QLatin1String("milliard"))) {
            total_ += (group_ == 0 ? 1 : group_) * 1'000'000'000;
            group_ = 0;
        } else {
            return false;
        }
        lastWord_ = word;
        seen_ = true;
        return true;
    }
    bool seen() const { return seen_; }
    qint64 value() const { return total_ + group_; }

private:
    qint64 total_ = 0;
    qint64 group_ = 0;
    QString lastWord_;
    bool seen_ = false;
};

// A fresh accumulator accepts any number or scale word, so this tells whether a word would count
// toward an amount.
bool isNumberWord(const QString& word) {
    WordsNumber probe;
    return probe.add(word);
}

} // namespace

QString amountInWords(qint64 cents) {
    // The sign is dropped: a negative amount is written as its absolute value.
    if (cents < 0)
        cents = -cents;
    const qint64 dinars = cents / 100;
    const int centimes = int(cents % 100);
    // "Deux millions de dinars", as for any noun after a round million or milliard.
    const bool roundMillions = dinars >= 1'000'000 && dinars % 1'000'000 == 0;
    // 0 and 1 take "dinar", so zero reads "Zéro dinar".
    QString text = wholeInWords(dinars) + (roundMillions ? QStringLiteral(" de dinars")
                                           : dinars > 1  ? QStringLiteral(" dinars")
                                                         : QStringLiteral(" dinar"));
    if (centimes > 0)
        text += QStringLiteral(" et ") + belowHundred(centimes, true) +
                (centimes > 1 ? QStringLiteral(" centimes") : QStringLiteral(" centime"));
    // The text always starts with a number word, so it is never empty here.
    text[0] = text[0].toUpper();
    return text;
}

std::optional<qint64> readAmountInWords(const QString& text) {
    // Accents are removed before lowercasing, and anything but a-z then splits the words, so
    // hyphens and apostrophes separate them.
    const QString plain = withoutAccents(text).toLower();
    static const QRegularExpression separators(QStringLiteral("[^a-z]+"));
    const QStringList words = plain.split(separators, Qt::SkipEmptyParts);

    WordsNumber dinars;
    WordsNumber centimes;
    WordsNumber* current = &dinars;
    bool afterDinars = false;
    bool afterCentimes = false;
    for (const QString& word : words) {
        // "dinars" must follow some number and may come only once; later number words go to the
        // centimes.
        if (word.startsWith(QLatin1String("dinar"))) {
            if (afterDinars || !dinars.seen())
                return std::nullopt;
            afterDinars = true;
            current = &centimes;
            continue;
        }
        if (word.startsWith(QLatin1String("centime"))) {
            // Centimes alone ("vingt centimes") are centimes too.
            if (afterCentimes)
                return std::nullopt;
            // Centimes with no dinars before them: the numbers read so far move to the centimes
            // accumulator and the dinars accumulator becomes the empty one.
            if (!afterDinars) {
                std::swap(dinars, centimes);
                afterDinars = true;
            }
            afterCentimes = true;
            continue;
        }
        // After "centimes", another number word makes the text ambiguous and is refused; any other
        // word is ignored.
        if (afterCentimes) {
            if (isNumberWord(word))
                return std::nullopt;
            continue; // what follows the centimes says nothing of the amount
        }
        // A number word that fits goes to the part being read.
        if (current->add(word))
            continue;
        if (isFiller(word))
            continue;
        // A lead-in before the first number word is no part of the amount.
        if (!dinars.seen() && !afterDinars)
            continue;
        // After "dinars", words that are no number end the amount.
        if (afterDinars && !centimes.seen())
            continue;
        // An unknown word in the middle of the dinars, or of the centimes after their first
        // number, refuses the text.
        return std::nullopt;
    }
    if (!dinars.seen() && !centimes.seen())
        return std::nullopt;
    // More than 99 centimes is refused. "vingt dinars et cinq centimes" gives 20 × 100 + 5 = 2005.
    if (centimes.value() > 99)
        return std::nullopt;
    return dinars.value() * 100 + centimes.value();
}

} // namespace kit
