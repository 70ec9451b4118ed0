#pragma once

#include "dataaccess/Connection.h"

namespace da {

// A call of an executable stored procedure by name. Parameters are set by name; the call
// passes every input parameter in its declared order (read from the database's catalogue),
// and those not given go as null. Returns the procedure's outputs by name.
class StoredProc {
public:
    StoredProc(const Connection& connection, const QString& name);

    const QString& name() const { return name_; }
    StoredProc& set(const QString& parameter, const QVariant& value);
    QVariant param(const QString& parameter) const { return values_.value(parameter.toUpper()); }
    void clear() { values_.clear(); }
    QStringList inputNames() const;

    QVariantHash execute() const;

private:
    const Connection& connection_;
    QString name_;
    QVariantHash values_;
};

} // namespace da
