#pragma once

#include "report/DataBindings.h"
#include "report/Model.h"
#include "report/PreparedReport.h"
#include "report/Progress.h"

#include <QStringList>

namespace report {

// Runs a template over its datasets and lays the result out into pages.
//
// Band order on a page: page headers, then the bands in template order (report titles once,
// each data band with its groups, report summaries), the page footers at the bottom in a
// space reserved from the start. A band that does not fit goes to the next page, or is cut
// across pages when it allows splitting; one taller than an empty page is clipped.
// Nothing is left alone at the foot or the top of a page: column heads (a repeated report
// title) and group heads kept together go with the first row they head, and the last row of
// a group goes with the group's footers, the last row of the data with the summaries after it.
// Group heads asked to repeat are printed again over a group that continues on a new page,
// where Continued# is true.
// Aggregates count each data row once, when it is placed, and reset per group (in a group
// footer), per page (in a page header or footer) or never (anywhere else). A sum shown with
// decimals adds each value rounded to them (kit/Money.h), exactly: the sum of the rows as printed.
class Layout {
public:
    // `templateFolder` resolves picture files. Problems (unknown dataset, field, expression
    // error) are appended to `errors`; the report is still prepared as far as it can be.
    // `progress` counts data rows (twice when the page count is printed: the pages are laid
    // out a second time); when it asks to stop, no pages are returned and `cancelled` is set.
    static PreparedReport prepare(const ReportTemplate& report, const DataBindings& data,
                                  const QString& templateFolder, QStringList& errors,
                                  const Progress& progress = {}, bool* cancelled = nullptr);
};

} // namespace report
