#pragma once

#include "report/Model.h"

#include <QStringList>

namespace report {

// The report's script: statements that set the visibility of named objects before the
// report is prepared, e.g. "Memo16.visible:=false; Memo100.visible:=true;", optionally
// inside "begin ... end." with // and { } comments. Object names compare case-insensitively.
// Applies every valid statement to `report` and returns one French message per problem
// (malformed statement, unknown object).
QStringList applyScript(const QString& script, ReportTemplate& report);

} // namespace report
