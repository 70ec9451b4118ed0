#include "report/PreviewWindow.h"

#include "kit/DialogService.h"
#include "kit/FlowLayout.h"
#include "report/Export.h"
#include "report/PagePainter.h"
#include "report/ProgressWindow.h"
#include "report/Report.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace report {

namespace {

constexpr double kScreenDpi = 96;
const QList<QPair<QString, double>>& zoomChoices() {
    // 0 and -1 stand for "page width" and "whole page".
    static const QList<QPair<QString, double>> choices = {
        {QStringLiteral("50 %"), 0.5},          {QStringLiteral("75 %"), 0.75},
        {QStringLiteral("100 %"), 1.0},         {QStringLiteral("125 %"), 1.25},
        {QStringLiteral("150 %"), 1.5},         {QStringLiteral("200 %"), 2.0},
        {QStringLiteral("Largeur de page"), 0}, {QStringLiteral("Page entière"), -1},
    };
    return choices;
}

QPushButton* toolButton(QWidget* parent, const QString& name, const QString& text,
                        QStyle::StandardPixmap icon, const QString& hint) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    if (!text.isEmpty())
        button->setText(text);
    if (icon != QStyle::SP_CustomBase)
        button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    button->setAutoDefault(false);
    return button;
}

QString withSuffix(QString path, const QString& suffix) {
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
        path += QLatin1Char('.') + suffix;
    return path;
}

} // namespace

PageView::PageView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageView"));
}

void PageView::showPage(const PreparedReport* report, int page, double zoom, const QString& highlight) {
    image_ = report && page < int(report->pages.size())
                 ? PagePainter(*report).toImage(page, kScreenDpi * zoom, highlight)
                 : QImage();
    const QSize size = image_.isNull()
                           ? QSize(int(210 / 25.4 * kScreenDpi * zoom), int(297 / 25.4 * kScreenDpi * zoom))
                           : image_.size();
    setFixedSize(size + QSize(24, 24));
    update();
}

void PageView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(128, 128, 128));
    const QRect sheet(12, 12, width() - 24, height() - 24);
    painter.fillRect(sheet.translated(3, 3), QColor(80, 80, 80));
    painter.fillRect(sheet, Qt::white);
    if (!image_.isNull())
        painter.drawImage(sheet.topLeft(), image_);
}

PreviewWindow::PreviewWindow(Report* report, QWidget* parent) : QDialog(parent), report_(report) {
    setObjectName(QStringLiteral("PreviewWindow"));
    setWindowTitle(QStringLiteral("Aperçu"));
    if (report_)
        pages_ = report_->prepared();
    buildUi();
    resize(1000, 760);
    refresh();
}

void PreviewWindow::buildUi() {
    firstButton_ = toolButton(this, QStringLiteral("btnFirst"), {}, QStyle::SP_MediaSkipBackward,
                              QStringLiteral("Première page"));
    previousButton_ = toolButton(this, QStringLiteral("btnPrevious"), {}, QStyle::SP_MediaSeekBackward,
                                 QStringLiteral("Page précédente"));
    nextButton_ = toolButton(this, QStringLiteral("btnNext"), {}, QStyle::SP_MediaSeekForward,
                             QStringLiteral("Page suivante"));
    lastButton_ = toolButton(this, QStringLiteral("btnLast"), {}, QStyle::SP_MediaSkipForward,
                             QStringLiteral("Dernière page"));
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName(QStringLiteral("pageBox"));
    pageBox_->setMinimum(1);
    auto* pageLabel = new QLabel(QStringLiteral("Page"), this);
    pageLabel->setBuddy(pageBox_);
    pageCountLabel_ = new QLabel(this);
    pageCountLabel_->setObjectName(QStringLiteral("pageCountLabel"));
    zoomBox_ = new QComboBox(this);
    zoomBox_->setObjectName(QStringLiteral("zoomBox"));
    for (const auto& [label, value] : zoomChoices())
        zoomBox_->addItem(label, value);
    zoomBox_->setCurrentIndex(2);
    auto* zoomLabel = new QLabel(QStringLiteral("Zoom"), this);
    zoomLabel->setBuddy(zoomBox_);
    searchEdit_ = new QLineEdit(this);
    searchEdit_->setObjectName(QStringLiteral("searchEdit"));
    searchEdit_->setPlaceholderText(QStringLiteral("Rechercher..."));
    // The bar is crowded: the box keeps room for a word or two whatever the window's width.
    searchEdit_->setMinimumWidth(searchEdit_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 12);
    auto* searchLabel = new QLabel(QStringLiteral("Rechercher"), this);
    searchLabel->setBuddy(searchEdit_);
    auto* searchButton = toolButton(this, QStringLiteral("btnSearch"), {}, QStyle::SP_FileDialogContentsView,
                                    QStringLiteral("Rechercher le texte"));
    auto* printButton = toolButton(this, QStringLiteral("btnPrint"), QStringLiteral("Imprimer"),
                                   QStyle::SP_CustomBase, QStringLiteral("Imprimer"));
    auto* saveButton = toolButton(this, QStringLiteral("btnSave"), {}, QStyle::SP_DialogSaveButton,
                                  QStringLiteral("Enregistrer l'état préparé"));
    auto* openButton = toolButton(this, QStringLiteral("btnOpen"), {}, QStyle::SP_DialogOpenButton,
                                  QStringLiteral("Ouvrir un état préparé"));
    auto* pdfButton = toolButton(this, QStringLiteral("btnPdf"), QStringLiteral("PDF"), QStyle::SP_CustomBase,
                                 QStringLiteral("Exporter en PDF"));
    auto* xlsxButton = toolButton(this, QStringLiteral("btnXlsx"), QStringLiteral("Excel"),
                                  QStyle::SP_CustomBase, QStringLiteral("Exporter vers Excel"));
    designButton_ = toolButton(this, QStringLiteral("btnDesign"), QStringLiteral("Modifier"),
                               QStyle::SP_CustomBase, QStringLiteral("Modifier le modèle"));
    auto* closeButton = toolButton(this, QStringLiteral("btnClose"), QStringLiteral("Fermer"),
                                   QStyle::SP_CustomBase, QStringLiteral("Fermer l'aperçu"));

    // Groups that stay together; on a narrow screen the bar goes on two lines rather than
    // widening the window.
    auto* bar = new kit::FlowLayout(nullptr, 18, 4);
    const auto group = [this, bar](std::initializer_list<QWidget*> widgets) {
        auto* holder = new QWidget(this);
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        for (QWidget* widget : widgets)
            row->addWidget(widget);
        bar->addWidget(holder);
    };
    group({printButton, saveButton, openButton, pdfButton, xlsxButton});
    group({firstButton_, previousButton_, pageLabel, pageBox_, pageCountLabel_, nextButton_, lastButton_});
    group({zoomLabel, zoomBox_});
    group({searchLabel, searchEdit_, searchButton});
    group({designButton_, closeButton});

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pageArea"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView;
    scroll_->setWidget(view_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);

    connect(firstButton_, &QPushButton::clicked, this, [this] { goToPage(0); });
    connect(previousButton_, &QPushButton::clicked, this, [this] { goToPage(page_ - 1); });
    connect(nextButton_, &QPushButton::clicked, this, [this] { goToPage(page_ + 1); });
    connect(lastButton_, &QPushButton::clicked, this, [this] { goToPage(pageCount() - 1); });
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int value) { goToPage(value - 1); });
    connect(zoomBox_, &QComboBox::activated, this, &PreviewWindow::onZoomChosen);
    connect(searchButton, &QPushButton::clicked, this, &PreviewWindow::onSearch);
    connect(searchEdit_, &QLineEdit::returnPressed, this, &PreviewWindow::onSearch);
    connect(printButton, &QPushButton::clicked, this, &PreviewWindow::printReport);
    connect(saveButton, &QPushButton::clicked, this, &PreviewWindow::onSave);
    connect(openButton, &QPushButton::clicked, this, &PreviewWindow::onOpen);
    connect(pdfButton, &QPushButton::clicked, this, &PreviewWindow::onPdf);
    connect(xlsxButton, &QPushButton::clicked, this, &PreviewWindow::onXlsx);
    connect(designButton_, &QPushButton::clicked, this, &PreviewWindow::onDesign);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void PreviewWindow::refresh() {
    const int count = pageCount();
    page_ = std::clamp(page_, 0, std::max(0, count - 1));
    const QSignalBlocker blocker(pageBox_);
    pageBox_->setMaximum(std::max(1, count));
    pageBox_->setValue(page_ + 1);
    pageCountLabel_->setText(QStringLiteral("/ %1").arg(count));
    firstButton_->setEnabled(page_ > 0);
    previousButton_->setEnabled(page_ > 0);
    nextButton_->setEnabled(page_ + 1 < count);
    lastButton_->setEnabled(page_ + 1 < count);
    designButton_->setEnabled(report_ && bool(report_->designerHook()));
    view_->showPage(&pages_, page_, zoom_, highlight_);
}

void PreviewWindow::goToPage(int page) {
    page_ = std::clamp(page, 0, std::max(0, pageCount() - 1));
    refresh();
}

void PreviewWindow::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.1, 8.0);
    refresh();
}

double PreviewWindow::fitZoom(bool wholePage) const {
    const QSizeF size = pages_.pages.empty() ? QSizeF(210, 297) : pages_.pages[page_].size;
    const QSize room = scroll_->viewport()->size() - QSize(30, 30);
    const double byWidth = room.width() / (size.width() / 25.4 * kScreenDpi);
    const double byHeight = room.height() / (size.height() / 25.4 * kScreenDpi);
    return wholePage ? std::min(byWidth, byHeight) : byWidth;
}

void PreviewWindow::onZoomChosen(int index) {
    const double value = zoomBox_->itemData(index).toDouble();
    setZoom(value > 0 ? value : fitZoom(value < 0));
}

bool PreviewWindow::pageContains(int page, const QString& text) const {
    bool found = false;
    pages_.pages[page].forEachItem([&](const Item& item) {
        if (const auto* textItem = std::get_if<TextItem>(&item))
            for (const auto& line : textItem->lines)
                found = found || line.text.contains(text, Qt::CaseInsensitive);
    });
    return found;
}

bool PreviewWindow::find(const QString& text) {
    const QString wanted = text.trimmed();
    if (wanted.isEmpty() || pages_.pages.empty())
        return false;
    // A new text is looked for from the current page on; the same one again from the next.
    const int start = wanted.compare(highlight_, Qt::CaseInsensitive) == 0 ? page_ + 1 : page_;
    highlight_ = wanted;
    const int count = pageCount();
    for (int step = 0; step < count; ++step) {
        const int page = (start + step) % count;
        if (pageContains(page, wanted)) {
            goToPage(page);
            return true;
        }
    }
    refresh();
    return false;
}

void PreviewWindow::onSearch() {
    if (!find(searchEdit_->text()) && !searchEdit_->text().trimmed().isEmpty())
        kit::dialogs().message(
            this, kit::DialogService::Icon::Information, QStringLiteral("Rechercher"),
            QStringLiteral("Texte introuvable : « %1 ».").arg(searchEdit_->text().trimmed()));
}

bool PreviewWindow::printReport() {
    if (pages_.pages.empty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    const QSizeF size = pages_.pages.front().size;
    printer.setPageSize(QPageSize(size, QPageSize::Millimeter));
    printer.setFullPage(true);
    printer.setFromTo(1, pageCount());
    printer.setDocName(report_ ? report_->definition().name : QStringLiteral("Etat"));
    if (!kit::dialogs().choosePrinter(this, printer))
        return false;
    int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    int to = printer.toPage() > 0 ? printer.toPage() - 1 : pageCount() - 1;
    to = std::min(to, pageCount() - 1);
    QPainter painter;
    if (!painter.begin(&printer)) {
        showError(QStringLiteral("L'imprimante n'a pas pu être ouverte."));
        return false;
    }
    const PagePainter pagePainter(pages_);
    ProgressWindow window(this, QStringLiteral("Impression en cours..."));
    const Progress progress = window.progress();
    for (int page = from; page <= to; ++page) {
        if (!progress(page - from, to - from + 1)) {
            printer.abort(); // the pages already sent are withdrawn
            return false;
        }
        if (page > from)
            printer.newPage();
        pagePainter.paint(painter, page);
    }
    painter.end();
    return true;
}

QString PreviewWindow::suggestedPath(const QString& suffix) const {
    const QString name = report_ && !report_->definition().name.isEmpty() ? report_->definition().name
                                                                          : QStringLiteral("etat");
    return QDir::current().filePath(name + QLatin1Char('.') + suffix);
}

void PreviewWindow::showError(const QString& message) {
    kit::dialogs().message(this, kit::DialogService::Icon::Warning, QStringLiteral("Etat"), message);
}

bool PreviewWindow::savePrepared(const QString& path) {
    QString error;
    if (!pages_.save(path, &error)) {
        showError(error);
        return false;
    }
    return true;
}

bool PreviewWindow::openPrepared(const QString& path) {
    PreparedReport loaded;
    QString error;
    if (!loaded.load(path, &error)) {
        showError(error);
        return false;
    }
    pages_ = std::move(loaded);
    page_ = 0;
    highlight_.clear();
    refresh();
    return true;
}

bool PreviewWindow::exportPdfTo(const QString& path) {
    QString error;
    ProgressWindow window(this, QStringLiteral("Export PDF en cours..."));
    if (!exportPdf(pages_, path, &error, window.progress())) {
        if (!error.isEmpty()) // empty: stopped by "Annuler"
            showError(error);
        return false;
    }
    return true;
}

bool PreviewWindow::exportXlsxTo(const QString& path) {
    QString error;
    ProgressWindow window(this, QStringLiteral("Export Excel en cours..."));
    if (!exportXlsx(pages_, path, &error, window.progress())) {
        if (!error.isEmpty())
            showError(error);
        return false;
    }
    return true;
}

void PreviewWindow::onSave() {
    const QString path = withSuffix(kit::dialogs().saveFile(this, QStringLiteral("Enregistrer l'état"),
                                                            suggestedPath(QStringLiteral("rpp")),
                                                            QStringLiteral("État préparé (*.rpp)")),
                                    QStringLiteral("rpp"));
    if (!path.isEmpty())
        savePrepared(path);
}

void PreviewWindow::onOpen() {
    const QString path = kit::dialogs().openFile(this, QStringLiteral("Ouvrir un état"), QDir::currentPath(),
                                                 QStringLiteral("État préparé (*.rpp)"));
    if (!path.isEmpty())
        openPrepared(path);
}

void PreviewWindow::onPdf() {
    const QString path = withSuffix(kit::dialogs().saveFile(this, QStringLiteral("Exporter en PDF"),
                                                            suggestedPath(QStringLiteral("pdf")),
                                                            QStringLiteral("Document PDF (*.pdf)")),
                                    QStringLiteral("pdf"));
    if (!path.isEmpty())
        exportPdfTo(path);
}

void PreviewWindow::onXlsx() {
    const QString path = withSuffix(kit::dialogs().saveFile(this, QStringLiteral("Exporter vers Excel"),
                                                            suggestedPath(QStringLiteral("xlsx")),
                                                            QStringLiteral("Classeur Excel (*.xlsx)")),
                                    QStringLiteral("xlsx"));
    if (!path.isEmpty())
        exportXlsxTo(path);
}

void PreviewWindow::onDesign() {
    if (!report_)
        return;
    const Report::DesignerHook hook = report_->designerHook();
    if (!hook || !hook(*report_, this))
        return;
    {
        ProgressWindow window(this, QStringLiteral("Préparation de l'état..."));
        report_->prepare(window.progress());
    }
    if (report_->cancelled())
        return; // the pages shown stay those of before
    if (!report_->errors().isEmpty())
        showError(report_->errors().join(QLatin1Char('\n')));
    pages_ = report_->prepared();
    highlight_.clear();
    refresh();
}

} // namespace report
