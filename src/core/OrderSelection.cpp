/*
 * Builds the SQL condition text of an OrderSelection together with its named parameters. A key set
 * to any adds neither a condition nor a parameter. A key set to none adds an "is null" test
 * without a parameter. A key with a value adds both. This keeps params() with the same prefix
 * matching the placeholders of lineCondition(). orderCondition() wraps the line condition in an
 * exists subquery over REPARATION_PIECES.
 */
#include "core/OrderSelection.h"

#include <QStringList>

namespace {

QString keyCondition(const OrderSelection::Key& key, const QString& column, const QString& parameter) {
    if (key.isAny())
        return {};
    if (key.isNone())
        return column + QStringLiteral(" is null");
    return QStringLiteral("%1 = :%2").arg(column, parameter);
}

QString workCondition(OrderSelection::Work work, const QString& line) {
    const QString column = line + QStringLiteral(".TYPE_REP");
    switch (work) {
    case OrderSelection::Work::Any:
        return {};
    case OrderSelection::Work::Internal:
        return column + QStringLiteral(" = 'Interne'");
    case OrderSelection::Work::External:
        return column + QStringLiteral(" = 'Externe'");
    case OrderSelection::Work::Unspecified:
        // "is distinct from" counts a null TYPE_REP as unspecified; a "<>" comparison would drop
        // it.
        return QStringLiteral("%1 is distinct from 'Interne' and %1 is distinct from 'Externe'").arg(column);
    }
    return {};
}

// Empty conditions are dropped and each kept one is parenthesised. For example, {"a", "", "b"}
// gives "(a) and (b)".
QString joined(const QStringList& conditions) {
    QStringList kept;
    for (const QString& condition : conditions)
        if (!condition.isEmpty())
            kept << QStringLiteral("(%1)").arg(condition);
    return kept.join(QStringLiteral(" and "));
}

// This mirrors keyCondition(): a parameter is added only for a key that carries a value.
void insertKey(QVariantHash& values, const QString& name, const OrderSelection::Key& key) {
    if (!key.isAny() && !key.isNone())
        values.insert(name, key.value());
}

} // namespace

QString OrderSelection::lineCondition(const QString& order, const QString& line, const QString& familyRow,
                                      const QString& prefix) const {
    return joined(
        {QStringLiteral("%1.DATE_ACHEVEMENT between :%2_FROM and :%2_TO").arg(order, prefix),
         keyCondition(subdivision, order + QStringLiteral(".ID_SUBDIVISION"),
                      prefix + QStringLiteral("_SUB")),
         keyCondition(vehicle, order + QStringLiteral(".ID_VEHICULE"), prefix + QStringLiteral("_VEH")),
         keyCondition(family, familyRow + QStringLiteral(".ID_FAMILLIE_PIECES"),
                      prefix + QStringLiteral("_FAM")),
         workCondition(work, line)});
}

QString OrderSelection::orderCondition(const QString& order) const {
    const QString line = QStringLiteral("SEL_LINE");
    const QString familyRow = QStringLiteral("SEL_FAMILY");
    // The family joins are added only when the family key is not any, since only then does the
    // condition refer to the family row. The subquery uses the default prefix "SEL".
    return QStringLiteral("exists (select 1 from REPARATION_PIECES %1 %2 where %1.ID_REPARATION = "
                          "%3.ID_REPARATION and %4)")
        .arg(line, family.isAny() ? QString() : familyJoin(line, familyRow), order,
             lineCondition(order, line, familyRow));
}

QString OrderSelection::familyJoin(const QString& line, const QString& familyRow) {
    // The part alias is derived from the family alias, so joins built for different family names
    // do not collide.
    const QString part = familyRow + QStringLiteral("_PART");
    return QStringLiteral("left join BIB_PIECES %1 on %1.ID_PIECES = %2.ID_PIECES "
                          "left join FAMILLIES_PIECES %3 on %3.ID_FAMILLIE_PIECES = %1.ID_FAMILLIE_PIECES")
        .arg(part, line, familyRow);
}

QVariantHash OrderSelection::params(const QString& prefix) const {
    // _FROM and _TO are always present because the date condition is always used.
    QVariantHash values{{prefix + QStringLiteral("_FROM"), from}, {prefix + QStringLiteral("_TO"), to}};
    insertKey(values, prefix + QStringLiteral("_SUB"), subdivision);
    insertKey(values, prefix + QStringLiteral("_VEH"), vehicle);
    insertKey(values, prefix + QStringLiteral("_FAM"), family);
    return values;
}
