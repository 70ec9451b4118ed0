#pragma once

#include "dataaccess/Connection.h"

#include <QStringList>

// What a working folder holds, as sorted lines of text that two folders can be compared by.
namespace FolderSnapshot {

// Every definition of the database: tables and views, their columns and types, procedures and
// their parameters, functions, triggers, indices, constraints, generators, exceptions, domains.
// Names the engine makes up (RDB$PRIMARY12, INTEG_4, RDB$123) are left out, so that the same
// definitions give the same lines whatever else the database went through; bodies are compared
// by their compiled form, which spacing and comments do not change.
QStringList metadata(const da::Connection& connection);

// Every row of every table, "TABLE|value|value…", sorted.
QStringList data(const da::Connection& connection);

// The lines of one snapshot missing from the other, "- line" and "+ line", for a failure message.
QString difference(const QStringList& expected, const QStringList& actual);

} // namespace FolderSnapshot
