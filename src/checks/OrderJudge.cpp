/*
 * Judges one repair order, given as a row keyed by REPARATION's column names, against its own
 * columns. It checks the amount against the sums of its lines, the dates, the maintenance type
 * against the provider, the amount in words, and each line's quantity and price. Each judge
 * returns a Problem made of a message, figures formatted for the reader in the current locale, and
 * a pipe-separated facts string that does not depend on the locale (cents, ISO dates, 15-digit
 * numbers). orderFinding then ties a Problem to the order as a Finding, captioned by orderCaption
 * with the money and day formatters.
 */
#include "checks/OrderJudge.h"

#include "kit/AmountWords.h"
#include "kit/Money.h"

#include <QLocale>
#include <QObject>
#include <cmath>

namespace checks {

namespace {

// A null value becomes an empty string and anything else is converted and trimmed, so a column
// holding only blanks also reads as empty.
QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString().trimmed();
}

// Fifteen significant digits whatever the locale, so the facts keep the value as stored rather
// than as shown on screen.
QString stored(double value) {
    return QString::number(value, 'g', 15);
}

// Every amount comparison below goes through whole cents from kit::Money instead of comparing
// doubles directly.
qint64 cents(double value) {
    return kit::Money::fromStored(value).cents();
}

} // namespace

// Formats with the default QLocale, so the separators follow the program's locale; there are
// always two decimals.
QString money(double amount) {
    return QLocale().toString(amount, 'f', 2);
}

// A null or invalid date gives the translated "(sans date)" placeholder rather than an empty
// string.
QString day(const QVariant& date) {
    return date.toDate().isValid() ? QLocale().toString(date.toDate(), QStringLiteral("dd/MM/yyyy"))
                                   : QObject::tr("(sans date)");
}

// Both key and order get ID_REPARATION, because the record being judged is the order itself.
Finding orderFinding(int rule, const QVariantHash& order, const Problem& problem) {
    Finding finding;
    finding.rule = rule;
    finding.table = QStringLiteral("REPARATION");
    finding.key = order.value(QStringLiteral("ID_REPARATION"));
    finding.order = finding.key;
    finding.record = orderCaption(order);
    finding.problem = problem.problem;
    finding.figures = problem.figures;
    finding.facts = problem.facts;
    return finding;
}

// The number is always present, even when empty ("Bon "). The date and the plate are appended only
// when present: number 00123 with no date and plate 123-45-16 gives "Bon 00123 — 123-45-16".
QString orderCaption(const QVariantHash& order) {
    QString caption = QObject::tr("Bon %1").arg(text(order.value(QStringLiteral("NUM_REPARATION"))));
    const QDate date = order.value(QStringLiteral("DATE_BON_COMMANDE")).toDate();
    if (date.isValid())
        caption += QObject::tr(" du %1").arg(day(date));
    const QString plate = text(order.value(QStringLiteral("IMATRTICULE_VEHICULE")));
    if (!plate.isEmpty())
        caption += QStringLiteral(" — ") + plate;
    return caption;
}

namespace judge {

// A null or zero amount is not judged. Otherwise the typed cents pass if they are within one cent
// of either sum. For example, typed 100.00 (10000) against before-tax 99.99 (9999) passes. With
// before-tax 99.97 and with-tax 119.96, both gaps exceed a cent, and the facts read
// "10000|9997|11996".
std::optional<Problem> amount(const QVariant& orderAmount, double linesBeforeTax, double linesWithTax) {
    if (orderAmount.isNull() || orderAmount.toDouble() == 0)
        return std::nullopt;
    const qint64 typed = cents(orderAmount.toDouble());
    if (std::abs(typed - cents(linesBeforeTax)) <= 1 || std::abs(typed - cents(linesWithTax)) <= 1)
        return std::nullopt;
    return Problem{QObject::tr("Le montant du bon ne correspond pas à ses lignes"),
                   QObject::tr("Bon : %1 ; lignes : %2 HT, %3 TTC")
                       .arg(money(orderAmount.toDouble()), money(linesBeforeTax), money(linesWithTax)),
                   // In cents: sums added up in another order differ in their last bits.
                   QStringLiteral("%1|%2|%3").arg(typed).arg(cents(linesBeforeTax)).arg(cents(linesWithTax))};
}

// A missing or invalid date skips every test it takes part in. The ordering tests are strict, so
// two equal dates pass. An invoice dated 2024-03-01 on an order of 2024-03-05 gives "01/03/2024 <
// 05/03/2024" with the facts "DATE_FACTURE|2024-03-01|2024-03-05". The same date can also appear
// again below as future or too old.
QList<Problem> dates(const QVariantHash& order, const QDate& today) {
    struct Named {
        const char* field;
        QString caption;
    };
    const Named named[] = {{"DATE_BON_COMMANDE", QObject::tr("commande")},
                           {"DATE_ACHEVEMENT", QObject::tr("maintenance")},
                           {"DATE_FACTURE", QObject::tr("facture")},
                           {"DATE_PAIMENT", QObject::tr("échéance")}};
    const auto date = [&](const char* field) { return order.value(QLatin1String(field)).toDate(); };
    QList<Problem> found;
    const auto before = [&](const char* later, const char* earlier, const QString& what) {
        const QDate a = date(later);
        const QDate b = date(earlier);
        if (a.isValid() && b.isValid() && a < b)
            found << Problem{
                what, QStringLiteral("%1 < %2").arg(day(a), day(b)),
                QStringLiteral("%1|%2|%3")
                    .arg(QLatin1String(later), a.toString(Qt::ISODate), b.toString(Qt::ISODate))};
    };
    before("DATE_FACTURE", "DATE_BON_COMMANDE", QObject::tr("Facture datée avant la commande"));
    before("DATE_ACHEVEMENT", "DATE_BON_COMMANDE", QObject::tr("Maintenance datée avant la commande"));
    before("DATE_PAIMENT", "DATE_FACTURE", QObject::tr("Échéance de paiement avant la facture"));
    // Both bounds are inclusive: 1990-01-01 and today itself pass.
    const QDate earliest(1990, 1, 1);
    for (const Named& each : named) {
        const QDate value = date(each.field);
        if (!value.isValid())
            continue;
        // The else keeps to one range problem per date; a date cannot be both after today and
        // before 1990 anyway.
        if (value > today)
            found << Problem{
                QObject::tr("Date de %1 dans le futur").arg(each.caption), day(value),
                QStringLiteral("%1|futur|%2").arg(QLatin1String(each.field), value.toString(Qt::ISODate))};
        else if (value < earliest)
            found << Problem{
                QObject::tr("Date de %1 avant 1990").arg(each.caption), day(value),
                QStringLiteral("%1|ancien|%2").arg(QLatin1String(each.field), value.toString(Qt::ISODate))};
    }
    return found;
}

// The type is compared trimmed and lowercased, and a provider key of 0 means none. The "interne"
// and "externe" tests exclude each other. The key-0-with-name test can join the "interne" one:
// "interne" with key 0 and a name gives two problems. No order gives more than two.
QList<Problem> maintenanceType(const QVariantHash& order) {
    const QString type = text(order.value(QStringLiteral("INT_EXT"))).toLower();
    const int provider = order.value(QStringLiteral("ID_ENTRETIEN")).toInt();
    const QString name = text(order.value(QStringLiteral("NOM_ENTRETIEN")));
    const QString figures = QObject::tr("Type « %1 », prestataire %2 « %3 »")
                                .arg(text(order.value(QStringLiteral("INT_EXT"))))
                                .arg(provider)
                                .arg(name);
    // The facts carry the lowercased type, while the figures show it as typed.
    const QString facts = QStringLiteral("%1|%2|%3").arg(type).arg(provider).arg(name);
    QList<Problem> found;
    if (type == QLatin1String("interne") && (provider != 0 || !name.isEmpty()))
        found << Problem{QObject::tr("Réparation « interne » avec un prestataire extérieur"), figures, facts};
    if (type == QLatin1String("externe") && provider == 0 && name.isEmpty())
        found << Problem{QObject::tr("Réparation « externe » sans prestataire"), figures, facts};
    if (provider == 0 && !name.isEmpty())
        found << Problem{QObject::tr("Prestataire sans clé (0) mais avec un nom"), figures, facts};
    return found;
}

// Blank words are not judged. Words that cannot be read give an "illisible" problem, whatever the
// amount. Words that are read are compared in cents with MONTANT_REPARATION.
std::optional<Problem> words(const QVariantHash& order) {
    const QString typed = text(order.value(QStringLiteral("LETTRE_FACTURE")));
    if (typed.isEmpty())
        return std::nullopt;
    const double amount = order.value(QStringLiteral("MONTANT_REPARATION")).toDouble();
    // The value read is in cents: it is compared with cents(amount) and divided by 100 for
    // display.
    const std::optional<qint64> read = kit::readAmountInWords(typed);
    if (!read)
        return Problem{QObject::tr("« En lettre » ne se lit pas comme un montant"),
                       QObject::tr("« %1 » ; Montant HT %2").arg(typed, money(amount)),
                       QStringLiteral("illisible|%1|%2").arg(typed, stored(amount))};
    if (*read == cents(amount))
        return std::nullopt;
    return Problem{
        QObject::tr("« En lettre » ne dit pas le Montant HT"),
        QObject::tr("En lettre : %1 ; Montant HT : %2").arg(money(double(*read) / 100), money(amount)),
        QStringLiteral("%1|%2|%3").arg(typed).arg(*read).arg(stored(amount))};
}

// The tests run in order and the first one that fails returns, so a line with zero quantity and
// zero price reports only the quantity. The median test needs a positive median and a price
// strictly above factor times it. With factor 10 and median 12.50, 125.00 passes and 130.00 is
// flagged, showing a ratio of 10.4.
std::optional<Problem> line(double quantity, double unitPrice, std::optional<double> median, double factor) {
    const QString facts = QStringLiteral("%1|%2").arg(stored(quantity), stored(unitPrice));
    if (quantity <= 0)
        return Problem{QObject::tr("Quantité nulle ou négative"),
                       QObject::tr("Quantité %1").arg(QLocale().toString(quantity)),
                       QStringLiteral("q|") + facts};
    if (unitPrice <= 0)
        return Problem{QObject::tr("Prix nul ou négatif"), QObject::tr("Prix %1").arg(money(unitPrice)),
                       QStringLiteral("p|") + facts};
    if (median && *median > 0 && unitPrice > factor * *median)
        return Problem{
            QObject::tr("Prix bien au-dessus du prix habituel de la pièce"),
            QObject::tr("Prix %1 ; médiane de l'année %2 (× %3)")
                .arg(money(unitPrice), money(*median), QLocale().toString(unitPrice / *median, 'f', 1)),
            QStringLiteral("m|%1|%2").arg(facts, stored(*median))};
    return std::nullopt;
}

} // namespace judge

} // namespace checks
