/*
 * Judges one order header before it is written and turns each problem into a Finding through
 * orderFinding. check gathers the results in a fixed order. amount, duplicates, lines and
 * subdivisions query the database, while dates, maintenance type and words are judged on the
 * header alone. confirmOrderSave runs check with the folder's settings, marks the findings
 * accepted earlier, and asks the user only about the rest.
 */
#include "checks/OrderCheck.h"

#include "checks/AcceptedFindings.h"
#include "checks/CheckRun.h"
#include "checks/OrderJudge.h"
#include "checks/Rules.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"
#include "kit/DialogService.h"

#include <QObject>
#include <QWidget>

namespace checks {

namespace {

// Null gives an empty string and any other value is trimmed, so "  F12 " and "F12" compare equal.
QString text(const QVariant& value) {
    return value.isNull() ? QString() : value.toString().trimmed();
}

// The key of an order not written yet matches no row.
QVariant ownKey(const QVariantHash& header) {
    const QVariant key = header.value(QStringLiteral("ID_REPARATION"));
    return key.isNull() ? QVariant(-1) : key;
}

} // namespace

// The findings come in this order: amount, duplicates, line prices, dates, subdivisions,
// maintenance type, words.
QList<Finding> OrderCheck::check(const QVariantHash& header, const QDate& today) const {
    QList<Finding> found;
    found << amount(header) << duplicates(header) << lines(header, today);
    for (const Problem& problem : judge::dates(header, today))
        found << orderFinding(rule::dates, header, problem);
    found << subdivisions(header);
    for (const Problem& problem : judge::maintenanceType(header))
        found << orderFinding(rule::maintenanceType, header, problem);
    if (const auto problem = judge::words(header))
        found << orderFinding(rule::words, header, *problem);
    return found;
}

// A new order has no stored lines to add up, so it gets no amount finding.
QList<Finding> OrderCheck::amount(const QVariantHash& header) const {
    if (header.value(QStringLiteral("ID_REPARATION")).isNull())
        return {};
    // One aggregate row gives the line count together with the sums of the stored tax-free and
    // tax-included line amounts.
    const QVariantHash sums = connection_.execute(
        QStringLiteral("select count(*) N, sum(MONTANT_HT_PIECES) HT, sum(MONTANT_TTC_PIECES) TTC "
                       "from REPARATION_PIECES where ID_REPARATION = :ID"),
        {{QStringLiteral("ID"), header.value(QStringLiteral("ID_REPARATION"))}});
    // An order without lines is not judged on its amount. Absent lines are the concern of the
    // lines rule.
    if (sums.value(QStringLiteral("N")).toInt() == 0)
        return {};
    if (const auto problem = judge::amount(header.value(QStringLiteral("MONTANT_REPARATION")),
                                           sums.value(QStringLiteral("HT")).toDouble(),
                                           sums.value(QStringLiteral("TTC")).toDouble()))
        return {orderFinding(rule::amount, header, *problem)};
    return {};
}

// Two groups are checked: the same invoice number at the same provider, and the same purchase
// order number in the same calendar year. Each group gives at most one finding, which lists all
// the other orders in it.
QList<Finding> OrderCheck::duplicates(const QVariantHash& header) const {
    QList<Finding> found;
    const auto report = [&](const da::ResultSet& others, const QString& problem, const QString& numberField,
                            const QString& group, const QString& provider) {
        if (others.rows.isEmpty())
            return;
        QStringList captions;
        QStringList keys;
        // All the orders of the group but this one, as the full run names them.
        for (const da::Row& row : others.rows) {
            // Each row is turned into a field-name hash, the shape orderCaption expects.
            QVariantHash other;
            for (int field = 0; field < others.fields.size(); ++field)
                other.insert(others.fields.at(field), row.at(field));
            captions << orderCaption(other);
            keys << other.value(QStringLiteral("ID_REPARATION")).toString();
        }
        // The figures read like "N° F-001 de GARAGE X ; aussi sur : …". The " de" part is left out
        // when there is no provider name, as for purchase orders.
        QString figures = QStringLiteral("N° %1").arg(text(header.value(numberField)));
        if (!provider.isEmpty())
            figures += QObject::tr(" de %1").arg(provider);
        figures += QObject::tr(" ; aussi sur : %1").arg(captions.join(QStringLiteral(", ")));
        // The facts are numberField|group|other keys, for example "NUM_FACTURE|12|F-001|45,67".
        // The finding changes when another order joins or leaves the group.
        found << orderFinding(
            rule::duplicate, header,
            {problem, figures, QStringLiteral("%1|%2|%3").arg(numberField, group, keys.join(u','))});
    };
    const QString columns =
        QStringLiteral("ID_REPARATION, NUM_REPARATION, DATE_BON_COMMANDE, IMATRTICULE_VEHICULE");

    // The invoice is compared trimmed and without regard to case on both sides, so "f-001 "
    // matches "F-001".
    const QString invoice = text(header.value(QStringLiteral("NUM_FACTURE")));
    const int provider = header.value(QStringLiteral("ID_ENTRETIEN")).toInt();
    // Without an invoice number or a provider, the invoice pair cannot be formed and is not
    // checked.
    if (!invoice.isEmpty() && provider != 0)
        report(connection_.select(
                   QStringLiteral("select %1 from REPARATION where ID_ENTRETIEN = :PROVIDER "
                                  "and upper(trim(NUM_FACTURE)) = upper(cast(:INVOICE as varchar(20))) "
                                  "and ID_REPARATION <> :ID order by ID_REPARATION")
                       .arg(columns),
                   {{QStringLiteral("PROVIDER"), provider},
                    {QStringLiteral("INVOICE"), invoice},
                    {QStringLiteral("ID"), ownKey(header)}}),
               QObject::tr("Même n° de facture chez le même prestataire"), QStringLiteral("NUM_FACTURE"),
               QStringLiteral("%1|%2").arg(provider).arg(invoice.toUpper()),
               text(header.value(QStringLiteral("NOM_ENTRETIEN"))));

    // A date of 2024-03-12 searches from 2024-01-01 to 2024-12-31, so the same number in another
    // year is not a duplicate.
    const QString purchase = text(header.value(QStringLiteral("NUM_BON_COMMANDE")));
    const QDate date = header.value(QStringLiteral("DATE_BON_COMMANDE")).toDate();
    if (!purchase.isEmpty() && date.isValid())
        report(
            connection_.select(
                QStringLiteral("select %1 from REPARATION where DATE_BON_COMMANDE between :Y_FROM and :Y_TO "
                               "and upper(trim(NUM_BON_COMMANDE)) = upper(cast(:PURCHASE as varchar(20))) "
                               "and ID_REPARATION <> :ID order by ID_REPARATION")
                    .arg(columns),
                {{QStringLiteral("Y_FROM"), QDate(date.year(), 1, 1)},
                 {QStringLiteral("Y_TO"), QDate(date.year(), 12, 31)},
                 {QStringLiteral("PURCHASE"), purchase},
                 {QStringLiteral("ID"), ownKey(header)}}),
            QObject::tr("Même n° de bon de commande dans la même année"), QStringLiteral("NUM_BON_COMMANDE"),
            QStringLiteral("%1|%2").arg(date.year()).arg(purchase.toUpper()), QString());
    return found;
}

// The lines are read as stored, so lines still being edited and not yet written are not judged
// here.
QList<Finding> OrderCheck::lines(const QVariantHash& header, const QDate& today) const {
    if (header.value(QStringLiteral("ID_REPARATION")).isNull())
        return {};
    const da::ResultSet stored = connection_.select(
        QStringLiteral(
            "select ID_RP, ID_PIECES, LIB_PIECES, QTE_PIECES, PRIX_U_PIECES from REPARATION_PIECES "
            "where ID_REPARATION = :ID order by ID_RP"),
        {{QStringLiteral("ID"), header.value(QStringLiteral("ID_REPARATION"))}});
    // Only distinct catalogue parts (ID_PIECES > 0) get medians; free-text lines have none.
    QList<int> parts;
    for (const da::Row& row : stored.rows)
        if (const int part = row.at(1).toInt(); part > 0 && !parts.contains(part))
            parts << part;
    const QDate date = header.value(QStringLiteral("DATE_BON_COMMANDE")).toDate();
    // The year of prices ends at the order date, but never after today. An order dated next month
    // is therefore compared with the year that ends today.
    const QDate end = date.isValid() ? std::min(date, today) : today;
    const QHash<int, double> medians =
        parts.isEmpty() ? QHash<int, double>() : medianPrices(connection_, end, parts);
    QList<Finding> found;
    for (const da::Row& row : stored.rows) {
        const int part = row.at(1).toInt();
        // A part with no median passes nullopt, so judge::line decides on quantity and price
        // alone.
        const auto problem =
            judge::line(row.at(3).toDouble(), row.at(4).toDouble(),
                        medians.contains(part) ? std::optional<double>(medians.value(part)) : std::nullopt,
                        settings_.priceFactor);
        if (!problem)
            continue;
        // The finding is moved onto the line itself, keyed by ID_RP, with the part's label added
        // to the order's caption.
        Finding finding = orderFinding(rule::linePrice, header, *problem);
        finding.table = QStringLiteral("REPARATION_PIECES");
        finding.key = row.at(0);
        finding.record += QStringLiteral(" — ") + text(row.at(2));
        found << finding;
    }
    return found;
}

// When the order has no subdivision, there is nothing to compare and the rule is skipped.
QList<Finding> OrderCheck::subdivisions(const QVariantHash& header) const {
    const int subdivision = header.value(QStringLiteral("ID_SUBDIVISION")).toInt();
    if (subdivision == 0)
        return {};
    QList<Finding> found;
    struct Kind {
        const char* key;
        QString sql;
        QString problem;
    };
    const Kind kinds[] = {
        {"ID_VEHICULE",
         QStringLiteral(
             "select x.ID_SUBDIVISION OTHER_ID, s.LEB_SUBDIVISION OTHER_LEB from VEHICULE x "
             "left join SUBDIVISION s on s.ID_SUBDIVISION = x.ID_SUBDIVISION where x.ID_VEHICULE = :KEY"),
         QObject::tr("Véhicule d'une autre annexe que le bon")},
        {"ID_CHAUFFEUR",
         QStringLiteral(
             "select x.ID_SUBDIVISION OTHER_ID, s.LEB_SUBDIVISION OTHER_LEB from CHAUFFEUR x "
             "left join SUBDIVISION s on s.ID_SUBDIVISION = x.ID_SUBDIVISION where x.ID_CHAUFFEUR = :KEY"),
         QObject::tr("Chauffeur d'une autre annexe que le bon")},
    };
    for (const Kind& kind : kinds) {
        const QVariant key = header.value(QLatin1String(kind.key));
        if (key.toInt() == 0)
            continue;
        // A vehicle or driver record with no subdivision gives OTHER_ID 0 and is skipped, as is
        // one in the order's own subdivision.
        const QVariantHash other = connection_.execute(kind.sql, {{QStringLiteral("KEY"), key}});
        const int otherId = other.value(QStringLiteral("OTHER_ID")).toInt();
        if (otherId == 0 || otherId == subdivision)
            continue;
        // The first eight characters of the problem tell the vehicle case from the driver case in
        // the facts, e.g. "Véhicule|3|7" against "Chauffeu|3|7".
        found << orderFinding(
            rule::subdivision, header,
            {kind.problem,
             QObject::tr("Bon : « %1 » ; fiche : « %2 »")
                 .arg(text(header.value(QStringLiteral("LEB_SUBDIVISION"))),
                      text(other.value(QStringLiteral("OTHER_LEB")))),
             QStringLiteral("%1|%2|%3").arg(kind.problem.left(8)).arg(subdivision).arg(otherId)});
    }
    return found;
}

bool confirmOrderSave(QWidget* window, const da::Connection& connection, const QVariantHash& header) {
    QList<Finding> found;
    try {
        // The settings are read anew at each save, so a change made in the checks window applies
        // to the next save.
        found = OrderCheck(connection, CheckSettings::read(connection)).check(header);
        AcceptedFindings(connection).mark(found);
    } catch (const da::DbError&) {
        // The checks only advise: a save the database accepts is never held up by them.
        return true;
    }
    QStringList items;
    // Findings marked accepted are dropped; each remaining one becomes a bullet with its rule
    // title, problem and figures.
    for (const Finding& finding : std::as_const(found))
        if (!finding.isAccepted())
            items << QStringLiteral("• %1 : %2 (%3)")
                         .arg(ruleOf(finding.rule).title, finding.problem, finding.figures);
    if (items.isEmpty())
        return true;
    const QString message =
        QObject::tr(
            "Avant d'enregistrer, vérifiez ce qui suit :\n\n%1\n\n"
            "« Enregistrer quand même » enregistre le bon tel quel ; « Corriger » revient à la saisie.")
            .arg(items.join(u'\n'));
    return kit::dialogs().ask(window, kit::DialogService::Icon::Warning, window->windowTitle(), message,
                              {{QMessageBox::Save, QObject::tr("Enregistrer quand même")},
                               {QMessageBox::Cancel, QObject::tr("Corriger")}},
                              QMessageBox::Save) == QMessageBox::Save;
}

} // namespace checks
