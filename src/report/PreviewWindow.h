#pragma once

#include "report/PreparedReport.h"

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace report {

class Report;

// Shows one page of a prepared report at a time.
class PageView : public QWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);
    void showPage(const PreparedReport* report, int page, double zoom, const QString& highlight);
    QImage image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

// The preview: page navigation, zoom, search with highlight, print, save and open prepared
// reports, export to PDF and to Excel, and "Modifier" to open the designer on the template.
// Every dialog goes through the dialog service.
class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // `report` may be null: the window then shows prepared reports opened from files only.
    explicit PreviewWindow(Report* report, QWidget* parent = nullptr);

    int currentPage() const { return page_; }
    int pageCount() const { return int(pages_.pages.size()); }
    double zoom() const { return zoom_; }
    const PreparedReport& pages() const { return pages_; }

    void goToPage(int page); // 0-based, bounded
    void setZoom(double zoom);
    bool find(const QString& text); // next page holding the text, from the current one
    bool printReport();
    bool savePrepared(const QString& path);
    bool openPrepared(const QString& path);
    bool exportPdfTo(const QString& path);
    bool exportXlsxTo(const QString& path);

private:
    void buildUi();
    void refresh();
    void onZoomChosen(int index);
    void onSearch();
    void onSave();
    void onOpen();
    void onPdf();
    void onXlsx();
    void onDesign();
    void showError(const QString& message);
    QString suggestedPath(const QString& suffix) const;
    double fitZoom(bool wholePage) const;
    bool pageContains(int page, const QString& text) const;

    Report* report_;
    PreparedReport pages_;
    int page_ = 0;
    double zoom_ = 1.0;
    QString highlight_;

    QPushButton* firstButton_ = nullptr;
    QPushButton* previousButton_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QPushButton* nextButton_ = nullptr;
    QPushButton* lastButton_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    QPushButton* designButton_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    PageView* view_ = nullptr;
};

} // namespace report
