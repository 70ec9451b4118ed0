#pragma once

#include <QStringList>

namespace da {

// Splits a schema script into statements: ';' ends a statement, and "SET TERM x ;" changes
// the terminator for procedure bodies. Comments and blank statements are dropped.
QStringList splitSqlScript(const QString& script);

} // namespace da
