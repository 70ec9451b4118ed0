/*
 * Builds an EXECUTE PROCEDURE call from values set by name. Names are upper-cased when set,
 * checked against the input parameters the connection reports for the procedure, and bound in the
 * order those inputs are reported.
 */
#include "dataaccess/StoredProc.h"

#include "dataaccess/DbError.h"

namespace da {

StoredProc::StoredProc(const Connection& connection, const QString& name)
    : connection_(connection), name_(name) {}

StoredProc& StoredProc::set(const QString& parameter, const QVariant& value) {
    values_.insert(parameter.toUpper(), value);
    return *this;
}

QStringList StoredProc::inputNames() const {
    QStringList names;
    for (const ProcedureParameter& p : connection_.procedureParameters(name_))
        if (!p.output)
            names << p.name;
    return names;
}

QVariantHash StoredProc::execute() const {
    const QStringList inputs = inputNames();
    // A value set for any name that is not an input throws before anything runs. The comparison is
    // case-sensitive against the upper-cased names stored by set().
    for (auto it = values_.cbegin(); it != values_.cend(); ++it)
        if (!inputs.contains(it.key()))
            throw DbError(QObject::tr("La procédure %1 n'a pas de paramètre %2.").arg(name_, it.key()));
    QStringList placeholders;
    QVariantHash bound;
    for (const QString& input : inputs) {
        placeholders << ':' + input;
        // An input that was never set gets the invalid QVariant from value(), which is bound as
        // null.
        bound.insert(input, values_.value(input));
    }
    const QString sql =
        QStringLiteral("EXECUTE PROCEDURE %1(%2)").arg(name_, placeholders.join(QStringLiteral(", ")));
    // A procedure with no inputs is called with no parentheses at all.
    return connection_.execute(inputs.isEmpty() ? QStringLiteral("EXECUTE PROCEDURE %1").arg(name_) : sql,
                               bound);
}

} // namespace da
