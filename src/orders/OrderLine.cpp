/*
 * Turns a part line into the named parameters of the part-line statements and back. parameters()
 * works out both amounts from the line's own price, quantity and rate on each call, so the stored
 * amounts always agree with them. fromParameters() reads an absent or null text as a null string,
 * which parameters() then sends as an empty one.
 */
#include "orders/OrderLine.h"

namespace orders {

namespace {

// A null text becomes an empty, non-null one; any other text, blank or not, passes unchanged.
QString nonNull(const QString& text) {
    return text.isNull() ? QStringLiteral("") : text;
}

QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

} // namespace

double OrderLine::amountBeforeTax() const {
    return unitPrice * quantity;
}

// For price 200, quantity 3 and rate 19: (19 × 200 / 100 + 200) × 3 = (38 + 200) × 3 = 714.
double OrderLine::amountWithTax() const {
    return (rate * unitPrice / 100 + unitPrice) * quantity;
}

QVariantHash OrderLine::parameters() const {
    return {{QStringLiteral("ID_RP"), id},
            {QStringLiteral("ID_REPARATION"), order},
            {QStringLiteral("ID_PIECES"), part},
            {QStringLiteral("LIB_PIECES"), nonNull(label)},
            {QStringLiteral("PRIX_U_PIECES"), unitPrice},
            {QStringLiteral("QTE_PIECES"), quantity},
            {QStringLiteral("TVA_PIECES"), rate},
            {QStringLiteral("MONTANT_HT_PIECES"), amountBeforeTax()},
            {QStringLiteral("MONTANT_TTC_PIECES"), amountWithTax()},
            {QStringLiteral("UNITE_PIECES"), nonNull(unit)},
            {QStringLiteral("OBSERVATION_PIECES"), nonNull(observation)},
            {QStringLiteral("TYPE_REP"), nonNull(repairedBy)}};
}

OrderLine OrderLine::fromParameters(const QVariantHash& values) {
    OrderLine line;
    line.id = values.value(QStringLiteral("ID_RP"));
    line.order = values.value(QStringLiteral("ID_REPARATION"));
    line.part = values.value(QStringLiteral("ID_PIECES"));
    line.label = textOf(values.value(QStringLiteral("LIB_PIECES")));
    line.unitPrice = values.value(QStringLiteral("PRIX_U_PIECES")).toDouble();
    line.quantity = values.value(QStringLiteral("QTE_PIECES")).toDouble();
    // A line stored without a rate counts as rate 0.
    line.rate = values.value(QStringLiteral("TVA_PIECES")).toInt();
    line.unit = textOf(values.value(QStringLiteral("UNITE_PIECES")));
    line.observation = textOf(values.value(QStringLiteral("OBSERVATION_PIECES")));
    line.repairedBy = textOf(values.value(QStringLiteral("TYPE_REP")));
    return line;
}

} // namespace orders
