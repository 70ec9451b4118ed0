/*
 * A repair-cost dashboard: filters for period, date range, subdivision and amount basis feed four
 * headline cards and five charts, all drawn from one CostFigures result. Any filter change calls
 * recompute(), which builds a CostRequest from the boxes and hands it to a CostComputation whose
 * computed signal reaches showFigures(); that stores the figures and rewrites cards, charts and
 * the status line. A card press or a chart's ordersRequested signal passes an OrderSelection to an
 * opener shared by every dashboard, and the next window activation after that recomputes. Charts
 * export one by one as PNG or XLSX, the whole page as a three-page landscape PDF.
 */
#include "reports/U_Tableau_Bord.h"

#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"
#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/FlowLayout.h"
#include "reports/CostChart.h"
#include "reports/CostChartData.h"
#include "reports/CostComputation.h"
#include "reports/ReportLook.h"
#include "sheets/XlsxWriter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using reports::AmountBasis;
using reports::CostChart;
using reports::CostFigures;
using reports::CostRequest;

namespace {

// One opener for every dashboard in the process, built on first use; while it is empty,
// openOrders() does nothing.
TF_Tableau_Bord::OrderOpener& orderOpener() {
    static TF_Tableau_Bord::OrderOpener opener;
    return opener;
}

// The same colour as the caption style sheet (0x0d, 0x33, 0x59), used for the PDF header pen.
const QColor kCaption(13, 51, 89);

QLabel* caption(const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    label->setStyleSheet(QStringLiteral("color: #0d3359; font-weight: bold;"));
    return label;
}

// A headline figure: a flat button whose press opens the orders behind it.
QToolButton* card(const QString& name) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(74);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { background: white; border: 1px solid #b8c7dc; border-radius: 6px; color: #0d3359; "
        "font-size: 15px; padding: 6px; } QToolButton:hover { background: #eef4fb; } "
        "QToolButton:focus { border: 2px solid #114e9e; }"));
    return button;
}

// The accessible name keeps "title : value" on one line; exportPdf() reads these names back to
// print the headline line, so changing this format changes the PDF too.
void setCard(QToolButton* button, const QString& title, const QString& value, const QString& hint) {
    button->setText(QStringLiteral("%1\n%2").arg(title, value));
    button->setAccessibleName(QStringLiteral("%1 : %2").arg(title, value));
    button->setToolTip(hint);
    QFont font(QStringLiteral("Carlito"));
    font.setPixelSize(18);
    font.setBold(true);
    button->setFont(font);
}

// Cents become currency units with two decimals: 123456 cents is passed as 1234.56 with the "DA"
// unit.
QString amountWords(reports::Cents cents) {
    return CostChart::amountText(double(cents) / 100.0, 2, QStringLiteral("DA"));
}

} // namespace

// Without a meter source a FolderMeterUsage is used, so meters_ is never null and computeNow() can
// dereference it.
TF_Tableau_Bord::TF_Tableau_Bord(da::Connection& connection,
                                 std::shared_ptr<const reports::MeterUsage> meters, QWidget* parent)
    : QWidget(parent), connection_(connection),
      meters_(meters ? std::move(meters) : std::make_shared<reports::FolderMeterUsage>()) {
    setObjectName(QStringLiteral("TF_Tableau_Bord"));
    setWindowTitle(QStringLiteral("Tableau de bord"));
    setFont(QFont(QStringLiteral("Carlito"), 11));
    computation_ = new reports::CostComputation(connection_, meters_, this);
    // The first signal argument is not used; only the figures or the message matter here.
    connect(computation_, &reports::CostComputation::computed, this,
            [this](quint64, const CostFigures& figures) { showFigures(figures); });
    connect(computation_, &reports::CostComputation::failed, this, [this](quint64, const QString& message) {
        status_->setText(QStringLiteral("Les chiffres n'ont pas pu être calculés : %1").arg(message));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTitleBar());
    layout->addWidget(buildCommandBar());
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("ChartArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Page"));
    reportLook::fill(page, QColor(244, 247, 251));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(10, 10, 10, 10);
    pageLayout->setSpacing(10);
    pageLayout->addWidget(buildHeadlines());
    pageLayout->addWidget(buildCharts(), 1);
    scroll->setWidget(page);
    layout->addWidget(scroll, 1);

    hoverLine_ = new QLabel;
    hoverLine_->setObjectName(QStringLiteral("HoverLine"));
    hoverLine_->setMinimumHeight(24);
    hoverLine_->setContentsMargins(10, 2, 10, 2);
    hoverLine_->setText(
        QStringLiteral("Survolez une barre pour lire sa valeur ; double-cliquez pour voir ses bons."));
    layout->addWidget(hoverLine_);

    // Runs after buildCharts(), which filled charts_ through chartFrame(); an empty hover text
    // keeps the last line shown, and newlines become dashes to keep it on one row.
    for (CostChart* chart : charts_) {
        connect(chart, &CostChart::ordersRequested, this, &TF_Tableau_Bord::openOrders);
        connect(chart, &CostChart::hoverChanged, this, [this](const QString& text) {
            if (!text.isEmpty())
                hoverLine_->setText(QString(text).replace(QLatin1Char('\n'), QStringLiteral(" — ")));
        });
    }
    // Only fills the date boxes; the first computation is started by showEvent(), which checks
    // that no figures exist and none is pending.
    const QDate today = QDate::currentDate();
    const auto [from, to] = periodRange(Period::ThisYear, today);
    fromBox_->setDate(from);
    toBox_->setDate(to);
}

TF_Tableau_Bord::~TF_Tableau_Bord() = default;

// Replaces the opener for every dashboard, not just this one.
void TF_Tableau_Bord::setOrderOpener(OrderOpener opener) {
    orderOpener() = std::move(opener);
}

// LastTwelveMonths covers twelve whole months ending with the current one: any day in March gives
// 1 April of the year before through 31 March. Chosen has no range and returns two null dates;
// callers test for it first.
std::pair<QDate, QDate> TF_Tableau_Bord::periodRange(Period period, const QDate& today) {
    switch (period) {
    case Period::ThisYear:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    case Period::LastTwelveMonths: {
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-11);
        const QDate current(today.year(), today.month(), 1);
        return {first, current.addDays(current.daysInMonth() - 1)};
    }
    case Period::Chosen:
        break;
    }
    return {};
}

// ---- layout ---------------------------------------------------------------------------------

QWidget* TF_Tableau_Bord::buildTitleBar() {
    // titleBarWithBack() hands back its row through the out pointer; stretches on both sides of
    // the title centre it between the back button and the PDF button.
    QHBoxLayout* row = nullptr;
    QWidget* bar = reportLook::titleBarWithBack(this, QStringLiteral("Retour"), &row);
    row->addStretch();
    auto* title = new QLabel(QStringLiteral("TABLEAU DE BORD"));
    title->setObjectName(QStringLiteral("Title"));
    title->setStyleSheet(QStringLiteral("color: #FFE451; font-size: 22px; font-weight: bold;"));
    row->addWidget(title);
    row->addStretch();
    auto* pdf = new QPushButton(QStringLiteral("Exporter en PDF…"));
    pdf->setObjectName(QStringLiteral("ExportPdf"));
    pdf->setAutoDefault(false);
    connect(pdf, &QPushButton::clicked, this, &TF_Tableau_Bord::askExportPdf);
    row->addWidget(pdf);
    return bar;
}

QWidget* TF_Tableau_Bord::buildCommandBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("CommandBar"));
    reportLook::fill(bar, reportLook::commandBar);
    bar->setMinimumHeight(48);
    // On a narrow screen the filters and the summary go on two lines rather than widening the
    // window.
    auto* row = new kit::FlowLayout(bar, 18, 4);
    row->setContentsMargins(8, 6, 8, 6);

    periodBox_ = new QComboBox;
    periodBox_->setObjectName(QStringLiteral("Periode"));
    periodBox_->addItem(QStringLiteral("Cette année"), int(Period::ThisYear));
    periodBox_->addItem(QStringLiteral("12 derniers mois"), int(Period::LastTwelveMonths));
    periodBox_->addItem(QStringLiteral("Période choisie"), int(Period::Chosen));
    fromBox_ = new kit::DateBox;
    fromBox_->setObjectName(QStringLiteral("Du"));
    fromBox_->setFixedWidth(110);
    toBox_ = new kit::DateBox;
    toBox_->setObjectName(QStringLiteral("Au"));
    toBox_->setFixedWidth(110);
    subdivisionBox_ = new QComboBox;
    subdivisionBox_->setObjectName(QStringLiteral("Annexe"));
    subdivisionBox_->setMinimumWidth(200);
    // The first item carries a null key: request() then leaves the subdivision unset, and
    // loadSubdivisions() keeps this item while replacing every other one.
    subdivisionBox_->addItem(QStringLiteral("Toutes les annexes"), QVariant());
    basisBox_ = new QComboBox;
    basisBox_->setObjectName(QStringLiteral("Montants"));
    // Each basis stores its enum as an int, turned back into AmountBasis by request().
    basisBox_->addItem(QStringLiteral("TTC (avec TVA)"), int(AmountBasis::WithVat));
    basisBox_->addItem(QStringLiteral("HT (hors TVA)"), int(AmountBasis::BeforeVat));
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("Etat"));
    status_->setStyleSheet(QStringLiteral("color: #0d3359;"));

    // A caption and its box share one holder, so the flow layout wraps whole groups and never
    // separates a label from its field.
    const auto group = [bar, row](std::initializer_list<QWidget*> widgets) {
        auto* holder = new QWidget(bar);
        auto* line = new QHBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        for (QWidget* widget : widgets)
            line->addWidget(widget);
        row->addWidget(holder);
    };
    group({caption(QStringLiteral("Période"), periodBox_), periodBox_});
    group({caption(QStringLiteral("Du"), fromBox_), fromBox_, caption(QStringLiteral("Au"), toBox_), toBox_});
    group({caption(QStringLiteral("Annexe"), subdivisionBox_), subdivisionBox_});
    group({caption(QStringLiteral("Montants"), basisBox_), basisBox_});
    row->addWidget(status_);

    // A preset period rewrites both dates with their signals blocked so the boxes' own handlers
    // stay quiet; Chosen keeps the dates as typed. Either way exactly one recompute follows.
    connect(periodBox_, &QComboBox::activated, this, [this] {
        const auto period = Period(periodBox_->currentData().toInt());
        if (period != Period::Chosen) {
            const auto [from, to] = periodRange(period, QDate::currentDate());
            const QSignalBlocker blockFrom(fromBox_);
            const QSignalBlocker blockTo(toBox_);
            fromBox_->setDate(from);
            toBox_->setDate(to);
        }
        filtersChanged();
    });
    // A date typed by hand makes the period a chosen one.
    for (kit::DateBox* box : {fromBox_, toBox_})
        connect(box, &QLineEdit::textEdited, this, [this] {
            // setCurrentIndex does not emit activated, so the period handler is not run and only
            // this one recompute happens.
            periodBox_->setCurrentIndex(periodBox_->findData(int(Period::Chosen)));
            filtersChanged();
        });
    connect(subdivisionBox_, &QComboBox::activated, this, &TF_Tableau_Bord::filtersChanged);
    connect(basisBox_, &QComboBox::activated, this, &TF_Tableau_Bord::filtersChanged);
    return bar;
}

QWidget* TF_Tableau_Bord::buildHeadlines() {
    auto* band = new QWidget;
    band->setObjectName(QStringLiteral("Chiffres"));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);
    totalCard_ = card(QStringLiteral("CoutTotal"));
    ordersCard_ = card(QStringLiteral("NombreBons"));
    averageCard_ = card(QStringLiteral("CoutMoyen"));
    changeCard_ = card(QStringLiteral("Evolution"));
    // Before the first figures arrive a press does nothing; the change card asks selection(true),
    // the orders of the year before, the other cards those of the period shown.
    for (QToolButton* button : {totalCard_, ordersCard_, averageCard_, changeCard_}) {
        row->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this, button] {
            if (figures_.request.from.isNull())
                return;
            const bool before = button == changeCard_;
            OrderSelection selection = figures_.request.selection(before);
            selection.caption =
                QStringLiteral("Bons %1").arg(reports::rangeText(selection.from, selection.to));
            openOrders(selection);
        });
    }
    return band;
}

// Every chart must pass through here before the constructor's connection loop, since that loop
// reads charts_.
QWidget* TF_Tableau_Bord::chartFrame(CostChart* chart) {
    charts_ << chart;
    auto* frame = new QFrame;
    frame->setObjectName(chart->objectName() + QStringLiteral("Cadre"));
    frame->setFrameShape(QFrame::StyledPanel);
    reportLook::fill(frame, Qt::white);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    auto* tools = new QHBoxLayout;
    tools->addStretch();
    // Button names are the chart's name plus a suffix, so each chart's tools can be told apart.
    const auto tool = [&](const QString& suffix, const QString& text, const QString& hint) {
        auto* button = new QToolButton;
        button->setObjectName(chart->objectName() + suffix);
        button->setText(text);
        button->setToolTip(hint);
        button->setAccessibleName(hint);
        button->setAutoRaise(true);
        tools->addWidget(button);
        return button;
    };
    QToolButton* png =
        tool(QStringLiteral("Png"), QStringLiteral("PNG"),
             QStringLiteral("Enregistrer le graphique « %1 » en image PNG").arg(chart->title()));
    QToolButton* xlsx =
        tool(QStringLiteral("Xlsx"), QStringLiteral("XLSX"),
             QStringLiteral("Exporter les chiffres de « %1 » vers Excel").arg(chart->title()));
    connect(png, &QToolButton::clicked, this, [this, chart] {
        const QString path = kit::dialogs().saveFile(this, QStringLiteral("Enregistrer l'image"),
                                                     chart->objectName() + QStringLiteral(".png"),
                                                     QStringLiteral("Images PNG (*.png)"));
        // An empty path means the dialog was cancelled; nothing is written.
        if (!path.isEmpty())
            exportChartImage(chart, path);
    });
    connect(xlsx, &QToolButton::clicked, this, [this, chart] {
        const QString path = kit::dialogs().saveFile(this, QStringLiteral("Exporter vers Excel"),
                                                     chart->objectName() + QStringLiteral(".xlsx"),
                                                     QStringLiteral("Classeurs Excel (*.xlsx)"));
        if (!path.isEmpty())
            exportChartSheet(chart, path);
    });
    layout->addLayout(tools);
    layout->addWidget(chart, 1);
    return frame;
}

// The month chart spans both columns of the first row; the other four sit two by two below, in
// columns of equal stretch.
QWidget* TF_Tableau_Bord::buildCharts() {
    auto* area = new QWidget;
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    const auto make = [](const QString& name, const QString& title) {
        auto* chart = new CostChart(title);
        chart->setObjectName(name);
        return chart;
    };
    monthChart_ = make(QStringLiteral("CoutParMois"), QStringLiteral("Coût par mois, interne et externe"));
    subdivisionChart_ = make(QStringLiteral("CoutParAnnexe"), QStringLiteral("Coût par annexe"));
    familyChart_ = make(QStringLiteral("CoutParFamille"), QStringLiteral("Coût par famille de pièces"));
    vehicleChart_ =
        make(QStringLiteral("VehiculesLesPlusCouteux"),
             QStringLiteral("Les %1 véhicules qui coûtent le plus").arg(CostFigures::kTopVehicles));
    usageChart_ = make(QStringLiteral("CoutAuKm"), QStringLiteral("Coût au km ou à l'heure"));
    monthChart_->setMinimumHeight(330);
    vehicleChart_->setMinimumHeight(520);
    usageChart_->setMinimumHeight(520);
    grid->addWidget(chartFrame(monthChart_), 0, 0, 1, 2);
    grid->addWidget(chartFrame(subdivisionChart_), 1, 0);
    grid->addWidget(chartFrame(familyChart_), 1, 1);
    grid->addWidget(chartFrame(vehicleChart_), 2, 0);
    grid->addWidget(chartFrame(usageChart_), 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return area;
}

// ---- filters and computing ------------------------------------------------------------------

void TF_Tableau_Bord::showEvent(QShowEvent* event) {
    // Only the first show loads the subdivisions; a computation starts only if no figures exist
    // yet and none is pending, because a setter called before showing may already have started
    // one.
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    loadSubdivisions();
    if (figures_.request.from.isNull() && !computation_->isPending())
        recompute();
}

bool TF_Tableau_Bord::event(QEvent* event) {
    // Back from the orders opened from a figure: they may have been changed there.
    if (event->type() == QEvent::WindowActivate && drilledDown_) {
        // The flag is cleared before recomputing, so each drill-down causes one refresh on return
        // and later activations cause none.
        drilledDown_ = false;
        recompute();
    }
    return QWidget::event(event);
}

// The select runs before the list is touched, so a failing query leaves the box as it was. The
// previous choice is restored by key; a key no longer present gives findData -1, raised to 0, the
// "all" item.
void TF_Tableau_Bord::loadSubdivisions() {
    kit::ErrorDisplay::run(
        [this] {
            const da::ResultSet rows = connection_.select(QStringLiteral(
                "select ID_SUBDIVISION, LEB_SUBDIVISION from SUBDIVISION order by LEB_SUBDIVISION"));
            const QVariant chosen = subdivisionBox_->currentData();
            while (subdivisionBox_->count() > 1)
                subdivisionBox_->removeItem(1);
            for (const da::Row& row : rows.rows)
                subdivisionBox_->addItem(row[1].toString(), row[0]);
            subdivisionBox_->setCurrentIndex(std::max(0, subdivisionBox_->findData(chosen)));
        },
        this);
}

std::optional<CostRequest> TF_Tableau_Bord::request() const {
    const QDate from = fromBox_->date();
    const QDate to = toBox_->date();
    // A one-day range is accepted; an empty or unparsable date, or Du after Au, gives no request.
    if (!from.isValid() || !to.isValid() || from > to)
        return std::nullopt;
    CostRequest request;
    request.from = from;
    request.to = to;
    const QVariant subdivision = subdivisionBox_->currentData();
    if (!subdivision.isNull())
        request.subdivision = subdivision.toInt();
    request.basis = AmountBasis(basisBox_->currentData().toInt());
    return request;
}

void TF_Tableau_Bord::filtersChanged() {
    recompute();
}

void TF_Tableau_Bord::recompute() {
    const std::optional<CostRequest> asked = request();
    // The previous figures stay on screen; only the status line asks for a valid range.
    if (!asked) {
        status_->setText(
            QStringLiteral("Choisissez une période : « Du » et « Au » complets, « Du » avant « Au »."));
        return;
    }
    status_->setText(QStringLiteral("Calcul en cours…"));
    computation_->compute(*asked);
}

// Computes on the calling thread without CostComputation, so isComputing() stays false; an invalid
// range does nothing, not even a status message, and errors reach the error display.
void TF_Tableau_Bord::computeNow() {
    const std::optional<CostRequest> asked = request();
    if (!asked)
        return;
    kit::ErrorDisplay::run([&] { showFigures(reports::computeCostFigures(connection_, *asked, *meters_)); },
                           this);
}

bool TF_Tableau_Bord::isComputing() const {
    return computation_->isPending();
}

// The programmatic counterpart of the period box handler: no signals are blocked, and recompute()
// is called once at the end.
void TF_Tableau_Bord::setPeriod(Period period) {
    periodBox_->setCurrentIndex(periodBox_->findData(int(period)));
    if (period != Period::Chosen) {
        const auto [from, to] = periodRange(period, QDate::currentDate());
        fromBox_->setDate(from);
        toBox_->setDate(to);
    }
    recompute();
}

void TF_Tableau_Bord::setRange(const QDate& from, const QDate& to) {
    periodBox_->setCurrentIndex(periodBox_->findData(int(Period::Chosen)));
    fromBox_->setDate(from);
    toBox_->setDate(to);
    recompute();
}

void TF_Tableau_Bord::setSubdivision(const QVariant& key) {
    // Before the first show the box holds only the "all" item, so the list is loaded here to let
    // the key be found; an unknown key falls back to index 0.
    if (subdivisionBox_->count() <= 1)
        loadSubdivisions();
    subdivisionBox_->setCurrentIndex(std::max(0, subdivisionBox_->findData(key)));
    recompute();
}

void TF_Tableau_Bord::setBasis(AmountBasis basis) {
    basisBox_->setCurrentIndex(basisBox_->findData(int(basis)));
    recompute();
}

// The name comes from the box; a key absent from it gives findData -1, raised to 0, so the text of
// the "all" item is used.
QString TF_Tableau_Bord::periodText(const CostRequest& request) const {
    const QString subdivision =
        request.subdivision
            ? subdivisionBox_->itemText(std::max(0, subdivisionBox_->findData(*request.subdivision)))
            : QStringLiteral("toutes les annexes");
    return QStringLiteral("Montants %1, date d'achèvement %2, %3")
        .arg(reports::basisName(request.basis), reports::rangeText(request.from, request.to), subdivision);
}

void TF_Tableau_Bord::showFigures(const CostFigures& figures) {
    // Stored first: card presses read figures_.request to know which orders to open.
    figures_ = figures;
    const CostRequest& request = figures.request;
    const QString basis = reports::basisName(request.basis);
    const QString period = reports::rangeText(request.from, request.to);
    const QString before = reports::rangeText(request.previousFrom(), request.previousTo());
    setCard(totalCard_, QStringLiteral("Coût total %1").arg(basis), amountWords(figures.total),
            QStringLiteral("Lignes des bons achevés %1 ; cliquez pour voir les bons.").arg(period));
    setCard(ordersCard_, QStringLiteral("Bons"), CostChart::figureLocale().toString(figures.orders),
            QStringLiteral("Bons achevés %1 qui ont des lignes ; cliquez pour les voir.").arg(period));
    setCard(averageCard_, QStringLiteral("Coût moyen par bon"), amountWords(figures.average()),
            QStringLiteral("Coût total divisé par le nombre de bons ; cliquez pour voir les bons."));
    // A change of 12.34 becomes "+12.3 %" in the figure locale, with a non-breaking space before
    // the sign; a negative value takes its minus from toString, zero gets no plus, and no change
    // at all shows a dash.
    const std::optional<double> change = figures.change();
    const QString changeText = change ? QStringLiteral("%1%2\u00A0%")
                                            .arg(*change > 0 ? QStringLiteral("+") : QString(),
                                                 CostChart::figureLocale().toString(*change, 'f', 1))
                                      : QStringLiteral("—");
    setCard(
        changeCard_, QStringLiteral("Sur un an"),
        QStringLiteral("%1 (%2)").arg(changeText, amountWords(figures.previousTotal)),
        QStringLiteral("Face au coût %1 ; cliquez pour voir les bons de l'année précédente.").arg(before));

    const QString dated =
        QStringLiteral("Montants %1 des lignes, par date d'achèvement, %2").arg(basis, period);
    monthChart_->setData(reports::monthChartData(figures),
                         dated + QStringLiteral(" ; ligne : mêmes mois un an plus tôt"));
    subdivisionChart_->setData(reports::subdivisionChartData(figures), dated);
    familyChart_->setData(reports::familyChartData(figures), dated);
    vehicleChart_->setData(reports::vehicleChartData(figures), dated + QStringLiteral(" ; nombre de bons"));
    usageChart_->setData(
        reports::usageChartData(figures),
        QStringLiteral("Montants %1 divisés par les km (ou heures) relevés, %2").arg(basis, period));
    status_->setText(periodText(request));
    // Emitted only after every card, chart and the status line have been rewritten.
    emit figuresShown();
}

void TF_Tableau_Bord::openOrders(const OrderSelection& selection) {
    if (!orderOpener())
        return;
    // Set before calling the opener, so the WindowActivate on coming back triggers event()'s
    // recompute.
    drilledDown_ = true;
    orderOpener()(selection, this);
}

// ---- exports --------------------------------------------------------------------------------

bool TF_Tableau_Bord::exportChartImage(CostChart* chart, const QString& path) {
    // Twice the widget size at a device pixel ratio of 2, so the chart paints in its own
    // coordinates at double resolution: a 600×400 chart gives a 1200×800 PNG. The white fill
    // covers what the chart leaves unpainted.
    QPixmap image(chart->size() * 2);
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The cast selects QWidget::render with DrawChildren, so the chart's child widgets are drawn
    // as well.
    static_cast<QWidget*>(chart)->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    if (image.save(path, "PNG"))
        return true;
    kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(),
                           QStringLiteral("L'image n'a pas pu être écrite dans « %1 ».").arg(path));
    return false;
}

bool TF_Tableau_Bord::exportChartSheet(CostChart* chart, const QString& path) {
    QString error;
    // The sheet name is derived from the chart title; on failure the writer's own error text is
    // what the user sees.
    if (sheets::writeXlsx(path, sheets::XlsxWriter::sheetNameFor(chart->title()), chart->sheetColumns(),
                          chart->sheetRows(), &error))
        return true;
    kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(), error);
    return false;
}

void TF_Tableau_Bord::askExportPdf() {
    const QString path = kit::dialogs().saveFile(this, QStringLiteral("Exporter en PDF"),
                                                 QStringLiteral("Tableau de bord.pdf"),
                                                 QStringLiteral("Documents PDF (*.pdf)"));
    if (!path.isEmpty())
        exportPdf(path);
}

// Page one holds the header, the headline line and the month chart; pages two and three each hold
// the header and two charts side by side. The PDF is finished by painter.end(), which must succeed
// before the commit.
bool TF_Tableau_Bord::exportPdf(const QString& path) {
    // Written beside the target first: a failed export leaves an existing file as it was.
    QSaveFile file(path);
    bool written = false;
    if (file.open(QIODevice::WriteOnly)) {
        QPdfWriter pdf(&file);
        pdf.setTitle(QStringLiteral("Tableau de bord"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        pdf.setResolution(150);
        QPainter painter;
        if (painter.begin(&pdf)) {
            const QRect page = pdf.pageLayout().paintRectPixels(pdf.resolution());
            const QRect area(0, 0, page.width(), page.height());
            QFont heading(QStringLiteral("Carlito"));
            heading.setPointSizeF(16);
            heading.setBold(true);
            QFont body(QStringLiteral("Carlito"));
            body.setPointSizeF(10);
            const int line = QFontMetrics(body, &pdf).height();
            const auto header = [&](int pageNumber) {
                painter.setPen(kCaption);
                painter.setFont(heading);
                painter.drawText(area, Qt::AlignTop | Qt::AlignLeft, QStringLiteral("Tableau de bord"));
                painter.setFont(body);
                painter.drawText(area, Qt::AlignTop | Qt::AlignRight,
                                 QStringLiteral("Page %1").arg(pageNumber));
                painter.drawText(area.adjusted(0, QFontMetrics(heading, &pdf).height(), 0, 0),
                                 Qt::AlignTop | Qt::AlignLeft, status_->text());
                // The space used above the content: the heading plus two body lines, one for the
                // status text and one as a gap.
                return QFontMetrics(heading, &pdf).height() + line * 2;
            };
            // A chart drawn in a box of the page, at its own proportions.
            const auto place = [&](CostChart* chart, const QRect& box) {
                // A chart never laid out has an empty size, so 900×420 stands in; the smaller
                // ratio keeps proportions, e.g. 900×420 into an 808×1000 box scales by min(0.898,
                // 2.38) = 0.898.
                const QSize shown = chart->size().isEmpty() ? QSize(900, 420) : chart->size();
                const double scale =
                    std::min(box.width() / double(shown.width()), box.height() / double(shown.height()));
                painter.save();
                painter.translate(box.topLeft());
                painter.scale(scale, scale);
                // As the window shows it, labels included (QGraphicsView::render draws the scene alone).
                static_cast<QWidget*>(chart)->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
                painter.restore();
            };
            int top = header(1);
            painter.setFont(body);
            const QStringList cards{totalCard_->accessibleName(), ordersCard_->accessibleName(),
                                    averageCard_->accessibleName(), changeCard_->accessibleName()};
            painter.drawText(QRect(0, top, area.width(), line * 2), Qt::AlignLeft | Qt::TextWordWrap,
                             cards.join(QStringLiteral("    ·    ")));
            top += line * 2 + line / 2;
            place(monthChart_, QRect(0, top, area.width(), area.height() - top));
            // One body line separates the two columns: with a 1636-pixel area and a 20-pixel line,
            // half is 808 and the right chart starts at x = 828.
            const int half = (area.width() - line) / 2;
            const QList<std::pair<CostChart*, CostChart*>> pairs{{subdivisionChart_, familyChart_},
                                                                 {vehicleChart_, usageChart_}};
            int pageNumber = 2;
            for (const auto& [left, right] : pairs) {
                pdf.newPage();
                top = header(pageNumber++);
                place(left, QRect(0, top, half, area.height() - top));
                place(right, QRect(half + line, top, half, area.height() - top));
            }
            written = painter.end();
        }
    }
    // When painting failed the commit is skipped and the QSaveFile drops its temporary file as it
    // goes out of scope, leaving any existing target untouched.
    written = written && file.commit();
    if (!written)
        kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(),
                               QStringLiteral("Le PDF n'a pas pu être écrit dans « %1 ».").arg(path));
    return written;
}
