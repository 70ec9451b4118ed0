#pragma once

#include "reports/CostChart.h"
#include "reports/CostFigures.h"

namespace reports {

// The charts of the dashboard made from its figures: what each draws, and for each bar or point
// the orders behind it (the figure's own selection).

// "TTC" or "HT", as the charts and their subtitles name the amounts.
QString basisName(AmountBasis basis);
// "du 01/01/2026 au 31/12/2026"
QString rangeText(const QDate& from, const QDate& to);
// "janv. 2026"
QString monthName(const QDate& month);

ChartData monthChartData(const CostFigures& figures);
ChartData subdivisionChartData(const CostFigures& figures);
ChartData familyChartData(const CostFigures& figures);
ChartData vehicleChartData(const CostFigures& figures);
ChartData usageChartData(const CostFigures& figures);

} // namespace reports
