#include "reports/CostChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QEvent>
#include <QHorizontalStackedBarSeries>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>
#include <cmath>

namespace reports {

namespace {

const QColor kText(13, 51, 89);

QFont chartFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Carlito"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Dark text on light bars, white text on dark ones.
QColor textOn(const QColor& colour) {
    return colour.lightnessF() > 0.6 ? kText : Qt::white;
}

} // namespace

bool ChartData::isEmpty() const {
    for (const ChartSeries& series : bars)
        for (double value : series.values)
            if (value != 0)
                return false;
    if (line)
        for (double value : line->values)
            if (value != 0)
                return false;
    return true;
}

CostChart::CostChart(const QString& title, QWidget* parent) : QChartView(parent), title_(title) {
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(260);
    setMouseTracking(true);
    setAccessibleName(title);
    rebuild();
}

const QLocale& CostChart::figureLocale() {
    static const QLocale french(QLocale::French, QLocale::France);
    return french;
}

QString CostChart::amountText(double value, int decimals, const QString& unit) {
    QString text = figureLocale().toString(value, 'f', decimals);
    return unit.isEmpty() ? text : text + QChar(0x00A0) + unit;
}

QString CostChart::shortAmount(double value, int smallDecimals) {
    const double magnitude = std::abs(value);
    const QLocale& locale = figureLocale();
    if (magnitude >= 1e6)
        return locale.toString(value / 1e6, 'f', magnitude >= 1e8 ? 0 : 2) + QStringLiteral("\u00A0M");
    if (magnitude >= 1e3)
        return locale.toString(value / 1e3, 'f', magnitude >= 1e5 ? 0 : 1) + QStringLiteral("\u00A0k");
    return locale.toString(value, 'f', magnitude >= 100 ? 0 : smallDecimals);
}

void CostChart::setData(const ChartData& data, const QString& subtitle) {
    data_ = data;
    subtitle_ = subtitle;
    hoverText_.clear();
    rebuild();
}

void CostChart::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    // The axes run the other way in the Arabic layout.
    if (event->type() == QEvent::LayoutDirectionChange)
        rebuild();
}

void CostChart::rebuild() {
    sets_.clear();
    auto* chart = new QChart;
    chart->setLocalizeNumbers(true);
    chart->setLocale(figureLocale());
    chart->setTitleFont(chartFont(15, true));
    chart->setTitleBrush(kText);
    chart->setTitle(QStringLiteral("%1<br><span style=\"font-size:11px; font-weight:normal\">%2</span>")
                        .arg(title_.toHtmlEscaped(), subtitle_.toHtmlEscaped()));
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setFont(chartFont(12));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setAnimationOptions(QChart::NoAnimation);
    const bool columns = data_.shape == ChartData::Shape::Columns;
    const bool mirrored = layoutDirection() == Qt::RightToLeft;

    if (!data_.categories.isEmpty() && !data_.bars.isEmpty()) {
        QAbstractBarSeries* series = columns
                                         ? static_cast<QAbstractBarSeries*>(new QStackedBarSeries)
                                         : static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries);
        series->setBarWidth(columns ? 0.7 : 0.75);
        double top = 0;
        double bottom = 0;
        QVector<double> totals(data_.categories.size(), 0.0);
        for (int s = 0; s < data_.bars.size(); ++s) {
            const ChartSeries& bars = data_.bars[s];
            auto* set = new QBarSet(bars.name);
            set->setColor(bars.colour);
            set->setBrush(QBrush(bars.colour, bars.pattern));
            set->setBorderColor(bars.colour.darker(130));
            for (int p = 0; p < data_.categories.size(); ++p) {
                const double value = bars.values.value(position(p));
                set->append(value);
                totals[p] += value;
                bottom = std::min(bottom, value);
            }
            connect(set, &QBarSet::hovered, this,
                    [this, s](bool on, int index) { hover(on, s, position(index)); });
            connect(set, &QBarSet::doubleClicked, this, [this, s](int index) { open(s, position(index)); });
            series->append(set);
            sets_ << set;
        }
        for (double total : totals)
            top = std::max(top, total);
        chart->addSeries(series);

        auto* categories = new QBarCategoryAxis;
        for (int p = 0; p < data_.categories.size(); ++p)
            categories->append(data_.categories[position(p)]);
        categories->setLabelsFont(chartFont(11));
        auto* values = new QValueAxis;
        values->setLabelFormat(data_.decimals > 0 && top < 100 ? QStringLiteral("%.1f")
                                                               : QStringLiteral("%.0f"));
        values->setLabelsFont(chartFont(11));
        values->setTitleText(data_.valueTitle);
        values->setTitleFont(chartFont(11));
        if (data_.line) {
            for (double value : data_.line->values)
                top = std::max(top, value);
        }
        for (const ChartMark& mark : data_.marks)
            top = std::max(top, mark.value);
        values->setRange(bottom, top > 0 ? top * 1.22 : 1);
        values->applyNiceNumbers();
        if (columns) {
            if (data_.categories.size() > 14)
                categories->setLabelsAngle(-60);
            chart->addAxis(categories, Qt::AlignBottom);
            chart->addAxis(values, mirrored ? Qt::AlignRight : Qt::AlignLeft);
        } else {
            // The bars grow from the side the text starts.
            values->setReverse(mirrored);
            chart->addAxis(categories, mirrored ? Qt::AlignRight : Qt::AlignLeft);
            chart->addAxis(values, Qt::AlignBottom);
        }
        series->attachAxis(categories);
        series->attachAxis(values);

        if (data_.line && columns) {
            auto* line = new QLineSeries;
            line->setName(data_.line->name);
            line->setPen(QPen(data_.line->colour, 2.5, Qt::DashLine));
            line->setPointsVisible(true);
            line->setMarkerSize(7);
            for (int p = 0; p < data_.categories.size(); ++p)
                line->append(p, data_.line->values.value(position(p)));
            chart->addSeries(line);
            line->attachAxis(categories);
            line->attachAxis(values);
            connect(line, &QLineSeries::hovered, this,
                    [this](const QPointF& point, bool on) { hoverLine(on, point); });
            connect(line, &QLineSeries::doubleClicked, this, [this](const QPointF& point) {
                open(int(data_.bars.size()), position(int(std::lround(point.x()))));
            });
        }
        chart->legend()->setVisible(data_.bars.size() > 1 || data_.line.has_value());
    } else {
        chart->legend()->setVisible(false);
    }
    QChart* previous = this->chart();
    setChart(chart);
    delete previous;
    viewport()->update();
}

QPointF CostChart::valuePoint(double category, double value) const {
    QChart* chart = this->chart();
    if (chart->series().isEmpty())
        return {};
    QAbstractSeries* series = chart->series().first();
    // A data index to its place on the axis; fractions (a mark's ends) keep their offset.
    const int whole = int(std::floor(category + 0.5));
    category = position(whole) + (reversed() ? -1 : 1) * (category - whole);
    const QPointF point =
        data_.shape == ChartData::Shape::Columns ? QPointF(category, value) : QPointF(value, category);
    return chart->mapToScene(chart->mapToPosition(point, series));
}

QPoint CostChart::barPosition(int series, int category) const {
    double below = 0;
    for (int s = 0; s < series; ++s)
        below += data_.bars[s].values.value(category);
    const double value = data_.bars.value(series).values.value(category);
    return mapFromScene(valuePoint(category, below + value / 2));
}

QPoint CostChart::linePosition(int category) const {
    if (!data_.line)
        return {};
    return mapFromScene(valuePoint(category, data_.line->values.value(category)));
}

QString CostChart::valueText(int series, int category) const {
    const bool onLine = series >= data_.bars.size();
    const ChartSeries* shown = onLine ? (data_.line ? &*data_.line : nullptr) : &data_.bars[series];
    if (!shown || category < 0 || category >= data_.categories.size())
        return {};
    const QString note = onLine ? QString() : data_.notes.value(category);
    // Without a unit of its own, the chart's note is the value's unit ("DA/km").
    const QString unit = data_.unit.isEmpty() ? note : data_.unit;
    QString text = QStringLiteral("%1 — %2 : %3")
                       .arg(data_.categories[category], shown->name,
                            amountText(shown->values.value(category), data_.decimals, unit));
    if (!data_.unit.isEmpty() && !note.isEmpty())
        text += QStringLiteral(" (%1)").arg(note);
    return text + QStringLiteral("\nDouble-cliquez pour voir les bons.");
}

void CostChart::hover(bool on, int series, int category) {
    hoverText_ = on ? valueText(series, category) : QString();
    if (on)
        QToolTip::showText(QCursor::pos(), hoverText_, this);
    else
        QToolTip::hideText();
    emit hoverChanged(hoverText_);
}

void CostChart::hoverLine(bool on, const QPointF& point) {
    hover(on, int(data_.bars.size()), position(int(std::lround(point.x()))));
}

bool CostChart::reversed() const {
    // A category axis draws its first category at the bottom, and at the left.
    return data_.shape == ChartData::Shape::Bars || layoutDirection() == Qt::RightToLeft;
}

int CostChart::position(int category) const {
    return reversed() ? int(data_.categories.size()) - 1 - category : category;
}

void CostChart::open(int series, int category) {
    const ChartSeries* shown =
        series < data_.bars.size() ? &data_.bars[series] : (data_.line ? &*data_.line : nullptr);
    if (!shown || category < 0 || category >= shown->orders.size())
        return;
    emit ordersRequested(shown->orders[category]);
}

void CostChart::drawForeground(QPainter* painter, const QRectF& rect) {
    QChartView::drawForeground(painter, rect);
    const QRectF plot = chart()->mapToScene(chart()->plotArea()).boundingRect();
    painter->save();
    if (data_.isEmpty()) {
        painter->setFont(chartFont(14));
        painter->setPen(QColor(90, 90, 90));
        const QString text =
            data_.empty.isEmpty() ? QStringLiteral("Aucune dépense dans la période.") : data_.empty;
        const QRectF area =
            plot.isValid() && plot.width() > 100 ? plot : QRectF(sceneRect()).adjusted(20, 60, -20, -20);
        painter->drawText(area.adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, text);
        painter->restore();
        return;
    }
    const bool columns = data_.shape == ChartData::Shape::Columns;
    const QFont small = chartFont(11);
    const QFont bold = chartFont(11, true);
    const QFontMetricsF smallMetrics(small);
    const QFontMetricsF boldMetrics(bold);
    const int count = int(data_.categories.size());
    // Each segment carries its value when there is room for it; each bar its total.
    for (int c = 0; c < count; ++c) {
        double below = 0;
        double total = 0;
        for (const ChartSeries& series : data_.bars)
            total += series.values.value(c);
        const QPointF start = valuePoint(c, 0);
        const QPointF next = valuePoint(c + 1, 0);
        const double band = columns ? std::abs(next.x() - start.x()) : std::abs(next.y() - start.y());
        for (const ChartSeries& series : data_.bars) {
            const double value = series.values.value(c);
            const QPointF from = valuePoint(c, below);
            const QPointF to = valuePoint(c, below + value);
            below += value;
            if (value == 0 || data_.bars.size() == 1)
                continue;
            const QString text = shortAmount(value);
            const double length = columns ? std::abs(to.y() - from.y()) : std::abs(to.x() - from.x());
            const double need = columns ? smallMetrics.height() : smallMetrics.horizontalAdvance(text) + 4;
            const double across = columns ? smallMetrics.horizontalAdvance(text) + 2 : smallMetrics.height();
            if (length < need || band * 0.7 < across)
                continue;
            painter->setFont(small);
            painter->setPen(textOn(series.colour));
            painter->drawText(QRectF(from, to).normalized().adjusted(-40, -2, 40, 2), Qt::AlignCenter, text);
        }
        if (total == 0)
            continue;
        QString text = shortAmount(total, data_.unit.isEmpty() ? data_.decimals : 0);
        if (!columns) {
            const QString note = data_.notes.value(c);
            if (data_.unit.isEmpty())
                text += QChar(0x00A0) + note;
            else
                text +=
                    QChar(0x00A0) + data_.unit + (note.isEmpty() ? QString() : QStringLiteral(" · ") + note);
        }
        const QPointF end = valuePoint(c, total);
        const double width = boldMetrics.horizontalAdvance(text);
        painter->setFont(bold);
        painter->setPen(kText);
        QRectF box;
        if (columns) {
            if (band < width + 2)
                continue;
            box = QRectF(end.x() - width / 2 - 2, end.y() - boldMetrics.height() - 3, width + 4,
                         boldMetrics.height());
        } else {
            const bool growsLeft = end.x() < start.x();
            box = QRectF(growsLeft ? end.x() - width - 8 : end.x() + 4, end.y() - boldMetrics.height() / 2,
                         width + 4, boldMetrics.height());
        }
        // On a light ground of its own, so that a point of the line behind it leaves it readable.
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 255, 255, 215));
        painter->drawRoundedRect(box, 3, 3);
        painter->setPen(kText);
        painter->drawText(box, Qt::AlignCenter, text);
    }
    for (const ChartMark& mark : data_.marks) {
        const QPointF from = valuePoint(mark.firstCategory - 0.45, mark.value);
        const QPointF to = valuePoint(mark.lastCategory + 0.45, mark.value);
        painter->setPen(QPen(QColor(192, 57, 43), 2, Qt::DashLine));
        painter->drawLine(from, to);
        painter->setFont(bold);
        painter->setPen(QColor(192, 57, 43));
        const QString text =
            QStringLiteral("%1 : %2").arg(mark.name, amountText(mark.value, data_.decimals, data_.unit));
        const QPointF top = from.y() < to.y() ? from : to;
        painter->drawText(QPointF(top.x() + 4, top.y() - 4), text);
    }
    painter->restore();
}

QVector<sheets::WrittenColumn> CostChart::sheetColumns() const {
    QVector<sheets::WrittenColumn> columns{{data_.categoryTitle}};
    const QString amount = QStringLiteral("#,##0.00");
    const auto head = [this](const QString& name) {
        return data_.unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, data_.unit);
    };
    for (const ChartSeries& series : data_.bars)
        columns.append({head(series.name), amount});
    if (data_.line)
        columns.append({head(data_.line->name), amount});
    for (const ChartData::Extra& extra : data_.extras)
        columns.append({extra.title, extra.format});
    return columns;
}

QVector<sheets::Row> CostChart::sheetRows() const {
    QVector<sheets::Row> rows;
    for (int c = 0; c < data_.categories.size(); ++c) {
        sheets::Row row{data_.categories[c]};
        for (const ChartSeries& series : data_.bars)
            row.append(series.values.value(c));
        if (data_.line)
            row.append(data_.line->values.value(c));
        for (const ChartData::Extra& extra : data_.extras)
            row.append(extra.values.value(c));
        rows.append(row);
    }
    return rows;
}

} // namespace reports
