#pragma once

#include <QString>

class QObject;

namespace da {
class Connection;
class Dataset;
} // namespace da

// The company identity that printed documents head with: "select * from ENTREPRISE", left
// closed so that the report opens it only when a template uses it. Once read, its current row
// (what a template shows outside a data band) is the company flagged as used by default, or the
// first one when none is flagged.
da::Dataset* companyIdentity(da::Connection& connection, const QString& name, QObject* parent = nullptr);

// Makes the company used by default the current row of a read company identity.
void chooseDefaultCompany(da::Dataset& company);
