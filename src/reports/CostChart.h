#pragma once

#include "core/OrderSelection.h"
#include "sheets/XlsxWriter.h"

#include <QChartView>
#include <QColor>
#include <QLocale>
#include <QStringList>
#include <QVector>
#include <optional>

class QBarSet;

namespace reports {

// One series of a chart: a value per category, and for each value the orders behind it.
struct ChartSeries {
    QString name;
    QColor colour;
    Qt::BrushStyle pattern = Qt::SolidPattern; // told apart without colour too
    QVector<double> values;
    QVector<OrderSelection> orders;
};

// A dashed reference line across a range of a bar chart's categories (a median).
struct ChartMark {
    QString name;
    double value = 0;
    int firstCategory = 0;
    int lastCategory = 0;
};

// What a chart shows and the figures behind it.
struct ChartData {
    enum class Shape { Columns, Bars }; // stacked columns over time, or a horizontal ranking
    Shape shape = Shape::Columns;
    QStringList categories;
    QVector<ChartSeries> bars;       // stacked
    std::optional<ChartSeries> line; // points over the columns (the year before)
    QVector<ChartMark> marks;        // reference lines across the bars
    QStringList notes;               // a note per category, after its value ("12 bons")
    QString categoryTitle;           // the head of the categories in the workbook
    // More figures per category for the workbook only ("Bons", "Km parcourus").
    struct Extra {
        QString title;
        QString format;
        QVector<QVariant> values;
    };
    QVector<Extra> extras;
    QString unit = QStringLiteral("DA"); // after every amount: "DA", "DA/km"
    int decimals = 2;                    // of the amounts shown on hover and in the workbook
    QString valueTitle;                  // the value axis's title
    QString empty;                       // shown instead of the chart when there is nothing to draw

    bool isEmpty() const;
};

// A chart of the dashboard: bars labelled with their values (French number formats), the exact
// value and the orders on hover, and on double click the orders behind the bar or point.
class CostChart : public QChartView {
    Q_OBJECT
public:
    explicit CostChart(const QString& title, QWidget* parent = nullptr);

    void setData(const ChartData& data, const QString& subtitle);
    const ChartData& data() const { return data_; }
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }

    // What the pointer is over, as the tooltip says it; empty when nothing.
    QString hoverText() const { return hoverText_; }
    // Where a value of the chart is drawn, in the view's coordinates (for the tests' pointer).
    QPoint barPosition(int series, int category) const;
    QPoint linePosition(int category) const;

    // The figures behind the chart as a sheet: heads and rows.
    QVector<sheets::WrittenColumn> sheetColumns() const;
    QVector<sheets::Row> sheetRows() const;

    // The amount as the dashboard writes it in full: "1 234 567,89 DA".
    static QString amountText(double value, int decimals, const QString& unit);
    // Shortened for a label on a bar: "1,23 M", "456,7 k", "950".
    static QString shortAmount(double value, int smallDecimals = 0);
    static const QLocale& figureLocale();

signals:
    void ordersRequested(const OrderSelection& selection);
    void hoverChanged(const QString& text);

protected:
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void hover(bool on, int series, int category);
    void hoverLine(bool on, const QPointF& point);
    void open(int series, int category);
    QString valueText(int series, int category) const;
    QPointF valuePoint(double category, double value) const;
    // Where a category stands on its axis, and back (the same swap): a ranking runs from the
    // top, and months run from the right in the Arabic layout.
    int position(int category) const;
    bool reversed() const;

    QString title_;
    QString subtitle_;
    ChartData data_;
    QString hoverText_;
    QList<QBarSet*> sets_;
};

} // namespace reports
