#pragma once

#include "core/OrderSelection.h"
#include "reports/CostFigures.h"

#include <QDate>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace da {
class Connection;
}
namespace kit {
class DateBox;
}
namespace reports {
class CostChart;
class CostComputation;
} // namespace reports

// "Tableau de bord": where the money goes. The cost of a period (this year, the last twelve
// months or a chosen range, on completion dates as the statistics list them) for the whole fleet
// or one subdivision, with the year before beside it: headline figures, cost per month, per
// subdivision, per part family, the most costly vehicles and the cost per km. Every figure opens
// the orders behind it. The figures are computed away from the window, which keeps showing the
// last ones until the new ones arrive. Embedded in the main window.
class TF_Tableau_Bord : public QWidget {
    Q_OBJECT
public:
    enum class Period { ThisYear, LastTwelveMonths, Chosen };

    explicit TF_Tableau_Bord(da::Connection& connection,
                             std::shared_ptr<const reports::MeterUsage> meters = nullptr,
                             QWidget* parent = nullptr);
    ~TF_Tableau_Bord() override;

    // How the orders behind a figure are shown: the program hands in the order register.
    using OrderOpener = std::function<void(const OrderSelection& selection, QWidget* parent)>;
    static void setOrderOpener(OrderOpener opener);

    // The first and last day of a period on `today` (Chosen: nothing).
    static std::pair<QDate, QDate> periodRange(Period period, const QDate& today);

    // The request the filters make now; nothing when the chosen range is not a range.
    std::optional<reports::CostRequest> request() const;
    // Computes with the filters as they are, away from the window.
    void recompute();
    // The same, here and now (the snapshot mode, which renders at once).
    void computeNow();
    bool isComputing() const;
    const reports::CostFigures& figures() const { return figures_; }

    void setPeriod(Period period);
    void setRange(const QDate& from, const QDate& to);
    void setSubdivision(const QVariant& key);
    void setBasis(reports::AmountBasis basis);

    QList<reports::CostChart*> charts() const { return charts_; }

    // Exports; false (with a message shown) when the file could not be written.
    bool exportPdf(const QString& path);
    bool exportChartImage(reports::CostChart* chart, const QString& path);
    bool exportChartSheet(reports::CostChart* chart, const QString& path);

signals:
    // New figures are on screen.
    void figuresShown();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* buildTitleBar();
    QWidget* buildCommandBar();
    QWidget* buildHeadlines();
    QWidget* buildCharts();
    QWidget* chartFrame(reports::CostChart* chart);
    void loadSubdivisions();
    void filtersChanged();
    void showFigures(const reports::CostFigures& figures);
    void openOrders(const OrderSelection& selection);
    void askExportPdf();
    QString periodText(const reports::CostRequest& request) const;

    da::Connection& connection_;
    std::shared_ptr<const reports::MeterUsage> meters_;
    reports::CostComputation* computation_ = nullptr;
    reports::CostFigures figures_;
    bool started_ = false;
    bool drilledDown_ = false; // the orders were opened: they may have changed meanwhile

    QComboBox* periodBox_ = nullptr;
    kit::DateBox* fromBox_ = nullptr;
    kit::DateBox* toBox_ = nullptr;
    QComboBox* subdivisionBox_ = nullptr;
    QComboBox* basisBox_ = nullptr;
    QLabel* status_ = nullptr;
    QToolButton* totalCard_ = nullptr;
    QToolButton* ordersCard_ = nullptr;
    QToolButton* averageCard_ = nullptr;
    QToolButton* changeCard_ = nullptr;
    QLabel* hoverLine_ = nullptr;

    reports::CostChart* monthChart_ = nullptr;
    reports::CostChart* subdivisionChart_ = nullptr;
    reports::CostChart* familyChart_ = nullptr;
    reports::CostChart* vehicleChart_ = nullptr;
    reports::CostChart* usageChart_ = nullptr;
    QList<reports::CostChart*> charts_;
};
