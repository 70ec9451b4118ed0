#pragma once

#include <QString>
#include <QStringList>

class QObject;
class SnapshotRegistry;

namespace da {
class Connection;
}
namespace report {
class Report;
}

// The datasets each starting template receives, filled from a working folder the way the
// printing windows fill them (the order set on one order, the statistics rows of all time,
// the consumption rows, the parts catalogue). Used by the snapshot mode and by the tests.
// The datasets are created as children of `owner`; `order` is the order the order set's
// cursor and line sets are on.
void bindSampleReportData(report::Report& report, da::Connection& connection, QObject* owner,
                          const QString& templateName, int order = 2);

// Every starting template, by file name.
QStringList startingTemplateNames();

// Renders the first page of every template of `etatDir` with the sample data into
// DIR/<template>.png; returns the names that could not be rendered cleanly, with why.
QStringList renderReportSnapshots(const QString& dir, da::Connection& connection, const QString& etatDir);

// The report preview window for the snapshot mode.
void registerReportSnapshots(SnapshotRegistry& registry);
