#pragma once

#include "report/DesignerDocument.h"

#include <QHash>
#include <QImage>
#include <QWidget>

namespace report {

// The page as it will be printed, at a zoom: margins, bands stacked under their title strips,
// objects drawn with their raw text. Click selects, dragging moves or resizes (0.5 mm grid),
// a band's bottom edge sets its height, arrows move the selection by 0.5 mm (with Shift they
// resize it), Delete removes it. Fields dropped from the field list become text objects.
class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    DesignerCanvas(DesignerDocument* document, QWidget* parent = nullptr);

    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    // Folder of the template, against which picture files are resolved.
    void setTemplateFolder(const QString& folder);

    static constexpr double kGrid = 0.5; // mm

    // Screen geometry of a band, in widget pixels (for tests and drops).
    QRectF bandBodyRect(int band) const;
    QRectF objectRect(int band, int object) const;

signals:
    void objectActivated(); // double click on an object: edit its text

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    struct BandRects {
        QRectF strip;
        QRectF body;
    };

    double pixelsPerMm() const;
    QPointF pageOrigin() const;
    QList<BandRects> bandRects() const;
    QSizeF pageSizePixels() const;
    void updateSize();

    int handleAt(QPointF pos) const;
    DesignerSelection objectAt(QPointF pos) const;
    int bandAt(QPointF pos) const;
    int bandEdgeAt(QPointF pos) const;
    QList<QRectF> handleRects(const QRectF& rect) const;
    void updateCursor(QPointF pos);
    void dragTo(QPointF pos);

    void paintBand(QPainter& painter, int index, const BandRects& rects) const;
    void paintObject(QPainter& painter, const ReportObject& object, const QRectF& rect) const;
    void paintText(QPainter& painter, const ReportObject& object, const QRectF& rect) const;
    void paintRichText(QPainter& painter, const ReportObject& object, const QRectF& rect) const;
    void paintPicture(QPainter& painter, const ReportObject& object, const QRectF& rect) const;
    void paintFrame(QPainter& painter, const ReportObject& object, const QRectF& rect) const;
    QImage pictureOf(const QString& file) const;

    DesignerDocument* document_;
    double zoom_ = 1.0;
    QString templateFolder_;
    mutable QHash<QString, QImage> pictures_;

    Drag drag_ = Drag::None;
    int handle_ = -1;
    QPointF pressPos_;
    QRectF pressGeometry_; // mm: the object (or band height) when the drag began
    QString dragKey_;
    int dragCount_ = 0;
};

} // namespace report
