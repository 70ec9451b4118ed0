#include "report/DesignerCanvas.h"

#include "report/PreparedReport.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <cmath>

namespace report {

namespace {

constexpr double kPageMargin = 24; // px of grey around the page
constexpr double kStrip = 18;      // px of a band's title strip
constexpr double kBandGap = 6;     // px between a band and the next strip
constexpr double kHandle = 7;      // px, side of a selection handle
constexpr double kEdgeGrip = 4;    // px around a band's bottom edge that resize it
const QColor kSelection(0, 102, 204);

double snap(double mm) {
    return std::round(mm / DesignerCanvas::kGrid) * DesignerCanvas::kGrid;
}

QColor bandColour(Band::Type type) {
    switch (type) {
    case Band::Type::ReportTitle:
    case Band::Type::ReportSummary:
        return {0xd6, 0xe4, 0xf5};
    case Band::Type::PageHeader:
    case Band::Type::PageFooter:
        return {0xdc, 0xee, 0xd2};
    case Band::Type::GroupHeader:
    case Band::Type::GroupFooter:
        return {0xfa, 0xe2, 0xc4};
    case Band::Type::MasterData:
        return {0xfb, 0xef, 0xb0};
    }
    return Qt::lightGray;
}

QString bandTitle(const Band& band) {
    QString title = QStringLiteral("%1 : %2").arg(bandTypeCaption(band.type), band.name);
    if (band.type == Band::Type::MasterData && !band.dataset.isEmpty())
        title += QStringLiteral(" — ") + band.dataset;
    if (band.type == Band::Type::GroupHeader && !band.condition.isEmpty())
        title += QStringLiteral(" — ") + band.condition;
    return title;
}

int alignmentFlags(const ReportObject& object) {
    int flags = 0;
    switch (object.hAlign) {
    case ReportObject::HAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case ReportObject::HAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    case ReportObject::HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    case ReportObject::HAlign::Justify:
        flags |= Qt::AlignJustify;
        break;
    }
    switch (object.vAlign) {
    case ReportObject::VAlign::Top:
        flags |= Qt::AlignTop;
        break;
    case ReportObject::VAlign::Center:
        flags |= Qt::AlignVCenter;
        break;
    case ReportObject::VAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
    }
    if (object.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

} // namespace

DesignerCanvas::DesignerCanvas(DesignerDocument* document, QWidget* parent)
    : QWidget(parent), document_(document) {
    setObjectName(QStringLiteral("DesignerCanvas"));
    setAccessibleName(QStringLiteral("Page du modèle"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    connect(document_, &DesignerDocument::changed, this, [this] {
        updateSize();
        update();
    });
    connect(document_, &DesignerDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    updateSize();
}

void DesignerCanvas::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, 0.25, 4.0);
    updateSize();
    update();
}

void DesignerCanvas::setTemplateFolder(const QString& folder) {
    templateFolder_ = folder;
    pictures_.clear();
    update();
}

double DesignerCanvas::pixelsPerMm() const {
    return zoom_ * logicalDpiX() / 25.4;
}

QSizeF DesignerCanvas::pageSizePixels() const {
    const auto& report = document_->report();
    const double k = pixelsPerMm();
    const QSizeF paper = report.page.pageSize() * k;
    double contentBottom = report.page.topMargin * k;
    for (const auto& band : report.bands)
        contentBottom += kStrip + band.height * k + kBandGap;
    return {paper.width(), std::max(paper.height(), contentBottom + report.page.bottomMargin * k)};
}

QPointF DesignerCanvas::pageOrigin() const {
    const double x = std::max(kPageMargin, (width() - pageSizePixels().width()) / 2);
    return {std::round(x), kPageMargin};
}

void DesignerCanvas::updateSize() {
    const QSizeF page = pageSizePixels();
    setMinimumSize(int(std::ceil(page.width() + 2 * kPageMargin)),
                   int(std::ceil(page.height() + 2 * kPageMargin)));
}

QList<DesignerCanvas::BandRects> DesignerCanvas::bandRects() const {
    const auto& report = document_->report();
    const double k = pixelsPerMm();
    const QPointF origin = pageOrigin();
    const double left = origin.x() + report.page.leftMargin * k;
    const double width = report.page.printableWidth() * k;
    double y = origin.y() + report.page.topMargin * k;
    QList<BandRects> rects;
    for (const auto& band : report.bands) {
        BandRects r;
        r.strip = QRectF(left, y, width, kStrip);
        r.body = QRectF(left, y + kStrip, width, band.height * k);
        y = r.body.bottom() + kBandGap;
        rects.append(r);
    }
    return rects;
}

QRectF DesignerCanvas::bandBodyRect(int band) const {
    const auto rects = bandRects();
    return band >= 0 && band < rects.size() ? rects[band].body : QRectF();
}

QRectF DesignerCanvas::objectRect(int band, int object) const {
    const QRectF body = bandBodyRect(band);
    const auto& bands = document_->report().bands;
    if (body.isNull() || object < 0 || object >= int(bands[band].objects.size()))
        return {};
    const ReportObject& o = bands[band].objects[object];
    const double k = pixelsPerMm();
    return {body.left() + o.left * k, body.top() + o.top * k, o.width * k, o.height * k};
}

// ---------------------------------------------------------------- painting

void DesignerCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x9a, 0xa0, 0xa6));
    const auto& report = document_->report();
    const double k = pixelsPerMm();
    const QRectF page(pageOrigin(), pageSizePixels());
    painter.fillRect(page.translated(3, 3), QColor(0, 0, 0, 60));
    painter.fillRect(page, Qt::white);

    QPen marginPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DashLine);
    painter.setPen(marginPen);
    painter.drawRect(page.adjusted(report.page.leftMargin * k, report.page.topMargin * k,
                                   -report.page.rightMargin * k, -report.page.bottomMargin * k));

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const auto rects = bandRects();
    for (int i = 0; i < rects.size(); ++i)
        paintBand(painter, i, rects[i]);

    const DesignerSelection selection = document_->selection();
    if (selection.isObject()) {
        const QRectF r = objectRect(selection.band, selection.object);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(kSelection, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
        painter.setPen(Qt::white);
        painter.setBrush(kSelection);
        for (const QRectF& handle : handleRects(r))
            painter.drawRect(handle);
    }
}

void DesignerCanvas::paintBand(QPainter& painter, int index, const BandRects& rects) const {
    const Band& band = document_->report().bands[index];
    const DesignerSelection selection = document_->selection();
    const bool selected = selection.band == index && selection.isBand();
    const QColor colour = bandColour(band.type);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(rects.strip, selected ? colour.darker(125) : colour);
    QFont stripFont = font();
    stripFont.setPointSizeF(8);
    stripFont.setBold(selected);
    painter.setFont(stripFont);
    painter.setPen(QColor(0x30, 0x30, 0x30));
    const QRectF textRect = rects.strip.adjusted(6, 0, -6, 0);
    painter.drawText(
        textRect, Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(bandTitle(band), Qt::ElideRight, int(textRect.width())));
    painter.setPen(QPen(selected ? kSelection : colour.darker(140), selected ? 2 : 1,
                        selected ? Qt::SolidLine : Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rects.body);
    painter.restore();

    for (int i = 0; i < int(band.objects.size()); ++i)
        paintObject(painter, band.objects[i], objectRect(index, i));
}

void DesignerCanvas::paintObject(QPainter& painter, const ReportObject& object, const QRectF& rect) const {
    painter.save();
    if (!object.visible)
        painter.setOpacity(0.4);
    const double k = pixelsPerMm();
    if (object.kind == ReportObject::Kind::Line) {
        QPen pen(object.lineColor, std::max(object.lineWidth * k, 1.0));
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        painter.restore();
        return;
    }
    if (object.fill.isValid())
        painter.fillRect(rect, object.fill);
    switch (object.kind) {
    case ReportObject::Kind::Text:
        paintText(painter, object, rect);
        break;
    case ReportObject::Kind::RichText:
        paintRichText(painter, object, rect);
        break;
    case ReportObject::Kind::Picture:
        paintPicture(painter, object, rect);
        break;
    default:
        break;
    }
    paintFrame(painter, object, rect);
    painter.restore();
}

void DesignerCanvas::paintText(QPainter& painter, const ReportObject& object, const QRectF& rect) const {
    const double k = pixelsPerMm();
    QFont font = makeFont(object.font);
    font.setPointSizeF(std::max(1.0, object.font.size * zoom_));
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(font);
    painter.setPen(object.textColor);
    painter.drawText(rect.adjusted(0.6 * k, 0.3 * k, -0.6 * k, -0.3 * k), alignmentFlags(object),
                     object.text);
    painter.restore();
}

void DesignerCanvas::paintRichText(QPainter& painter, const ReportObject& object, const QRectF& rect) const {
    const double k = pixelsPerMm();
    QTextDocument text;
    QFont font = makeFont(object.font);
    font.setPointSizeF(std::max(1.0, object.font.size * zoom_));
    text.setDefaultFont(font);
    text.setDocumentMargin(0);
    text.setHtml(object.text);
    text.setTextWidth(std::max(1.0, rect.width() - 1.2 * k));
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.translate(rect.left() + 0.6 * k, rect.top() + 0.3 * k);
    text.drawContents(&painter);
    painter.restore();
}

void DesignerCanvas::paintPicture(QPainter& painter, const ReportObject& object, const QRectF& rect) const {
    const QImage image = object.file.isEmpty() ? QImage() : pictureOf(object.file);
    if (!image.isNull()) {
        QSizeF size = image.size();
        size = object.keepAspect ? size.scaled(rect.size(), Qt::KeepAspectRatio) : rect.size();
        painter.drawImage(QRectF(rect.topLeft(), size), image);
        return;
    }
    painter.save();
    painter.fillRect(rect, QColor(0xee, 0xf1, 0xf6));
    painter.setPen(QPen(QColor(0xb8, 0xc2, 0xd0), 1));
    painter.drawLine(rect.topLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomLeft());
    QFont small = font();
    small.setPointSizeF(std::max(5.0, 7 * zoom_));
    painter.setFont(small);
    painter.setPen(QColor(0x50, 0x5a, 0x68));
    const QString label =
        object.text.isEmpty() ? (object.file.isEmpty() ? QStringLiteral("Image") : object.file) : object.text;
    painter.drawText(rect.adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWrapAnywhere, label);
    painter.restore();
}

void DesignerCanvas::paintFrame(QPainter& painter, const ReportObject& object, const QRectF& rect) const {
    const Frame& frame = object.frame;
    if (!frame.any()) {
        // Not printed: only shows where an object without frame lies.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        return;
    }
    QPen pen(frame.color, std::max(frame.width * pixelsPerMm(), 1.0));
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    if (frame.left)
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
    if (frame.top)
        painter.drawLine(rect.topLeft(), rect.topRight());
    if (frame.right)
        painter.drawLine(rect.topRight(), rect.bottomRight());
    if (frame.bottom)
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

QImage DesignerCanvas::pictureOf(const QString& file) const {
    auto cached = pictures_.constFind(file);
    if (cached != pictures_.constEnd())
        return *cached;
    const QString path = QFileInfo(file).isAbsolute() ? file : QDir(templateFolder_).filePath(file);
    QImage image(path);
    // Kept small: the designer only needs a preview of it.
    if (!image.isNull() && (image.width() > 1200 || image.height() > 1200))
        image = image.scaled(1200, 1200, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pictures_.insert(file, image);
    return image;
}

// ---------------------------------------------------------------- hit testing

QList<QRectF> DesignerCanvas::handleRects(const QRectF& r) const {
    const QList<QPointF> centres = {r.topLeft(),     QPointF(r.center().x(), r.top()),
                                    r.topRight(),    QPointF(r.right(), r.center().y()),
                                    r.bottomRight(), QPointF(r.center().x(), r.bottom()),
                                    r.bottomLeft(),  QPointF(r.left(), r.center().y())};
    QList<QRectF> handles;
    for (const QPointF& c : centres)
        handles.append(QRectF(c.x() - kHandle / 2, c.y() - kHandle / 2, kHandle, kHandle));
    return handles;
}

int DesignerCanvas::handleAt(QPointF pos) const {
    const DesignerSelection selection = document_->selection();
    if (!selection.isObject())
        return -1;
    const auto handles = handleRects(objectRect(selection.band, selection.object));
    for (int i = 0; i < handles.size(); ++i)
        if (handles[i].adjusted(-1, -1, 1, 1).contains(pos))
            return i;
    return -1;
}

DesignerSelection DesignerCanvas::objectAt(QPointF pos) const {
    const auto& bands = document_->report().bands;
    for (int b = int(bands.size()) - 1; b >= 0; --b)
        for (int o = int(bands[b].objects.size()) - 1; o >= 0; --o)
            if (objectRect(b, o).normalized().adjusted(-3, -3, 3, 3).contains(pos))
                return {b, o};
    return {};
}

int DesignerCanvas::bandAt(QPointF pos) const {
    const auto rects = bandRects();
    for (int i = 0; i < rects.size(); ++i)
        if (rects[i].strip.united(rects[i].body).contains(pos))
            return i;
    return -1;
}

int DesignerCanvas::bandEdgeAt(QPointF pos) const {
    const auto rects = bandRects();
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF& body = rects[i].body;
        if (pos.x() >= body.left() && pos.x() <= body.right() &&
            std::abs(pos.y() - body.bottom()) <= kEdgeGrip)
            return i;
    }
    return -1;
}

void DesignerCanvas::updateCursor(QPointF pos) {
    static const Qt::CursorShape handleCursors[] = {
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    const int handle = handleAt(pos);
    if (handle >= 0)
        setCursor(handleCursors[handle]);
    else if (objectAt(pos).isObject())
        setCursor(Qt::SizeAllCursor);
    else if (bandEdgeAt(pos) >= 0)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

// ---------------------------------------------------------------- mouse and keyboard

void DesignerCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    pressPos_ = pos;
    dragKey_ = QStringLiteral("drag%1").arg(++dragCount_);
    drag_ = Drag::None;
    document_->endMerge();

    if ((handle_ = handleAt(pos)) >= 0) {
        const ReportObject& o = *document_->selectedObject();
        pressGeometry_ = QRectF(o.left, o.top, o.width, o.height);
        drag_ = Drag::Resize;
        return;
    }
    const DesignerSelection hit = objectAt(pos);
    if (hit.isObject()) {
        document_->select(hit);
        const ReportObject& o = *document_->selectedObject();
        pressGeometry_ = QRectF(o.left, o.top, o.width, o.height);
        drag_ = Drag::Move;
        return;
    }
    if (const int edge = bandEdgeAt(pos); edge >= 0) {
        document_->select({edge, -1});
        pressGeometry_ = QRectF(0, 0, 0, document_->report().bands[edge].height);
        drag_ = Drag::BandHeight;
        return;
    }
    const int band = bandAt(pos);
    document_->select(band >= 0 ? DesignerSelection{band, -1} : DesignerSelection{});
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (drag_ == Drag::None || !(event->buttons() & Qt::LeftButton)) {
        updateCursor(event->position());
        return;
    }
    dragTo(event->position());
}

void DesignerCanvas::dragTo(QPointF pos) {
    const double k = pixelsPerMm();
    const double dx = (pos.x() - pressPos_.x()) / k;
    const double dy = (pos.y() - pressPos_.y()) / k;
    const DesignerSelection selection = document_->selection();
    if (drag_ == Drag::BandHeight) {
        const double height = std::max(kGrid, snap(pressGeometry_.height() + dy));
        document_->change([&](ReportTemplate& report) { report.bands[selection.band].height = height; },
                          dragKey_);
        return;
    }
    if (!selection.isObject())
        return;
    QRectF g = pressGeometry_;
    if (drag_ == Drag::Move) {
        g.moveTo(std::max(0.0, snap(g.left() + dx)), std::max(0.0, snap(g.top() + dy)));
    } else {
        // Handles, clockwise from the top-left corner.
        const bool left = handle_ == 0 || handle_ == 6 || handle_ == 7;
        const bool right = handle_ >= 2 && handle_ <= 4;
        const bool top = handle_ <= 2;
        const bool bottom = handle_ >= 4 && handle_ <= 6;
        if (left)
            g.setLeft(std::min(snap(g.left() + dx), g.right()));
        if (right)
            g.setRight(std::max(snap(g.right() + dx), g.left()));
        if (top)
            g.setTop(std::min(snap(g.top() + dy), g.bottom()));
        if (bottom)
            g.setBottom(std::max(snap(g.bottom() + dy), g.top()));
        g.setLeft(std::max(0.0, g.left()));
        g.setTop(std::max(0.0, g.top()));
    }
    document_->change(
        [&](ReportTemplate& report) {
            ReportObject& o = report.bands[selection.band].objects[selection.object];
            o.left = g.left();
            o.top = g.top();
            o.width = g.width();
            o.height = g.height();
        },
        dragKey_);
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (drag_ != Drag::None && event->button() == Qt::LeftButton) {
        drag_ = Drag::None;
        document_->endMerge();
    }
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (objectAt(event->position()).isObject())
        emit objectActivated();
}

void DesignerCanvas::keyPressEvent(QKeyEvent* event) {
    const bool resize = event->modifiers() & Qt::ShiftModifier;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -kGrid;
        break;
    case Qt::Key_Right:
        dx = kGrid;
        break;
    case Qt::Key_Up:
        dy = -kGrid;
        break;
    case Qt::Key_Down:
        dy = kGrid;
        break;
    case Qt::Key_Delete:
        document_->deleteSelection();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (!document_->selection().isObject()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (resize)
        document_->nudgeSelection(0, 0, dx, dy);
    else
        document_->nudgeSelection(dx, dy);
}

// ---------------------------------------------------------------- field drops

void DesignerCanvas::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasText() && bandAt(event->position()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerCanvas::dropEvent(QDropEvent* event) {
    const int band = bandAt(event->position());
    if (band < 0 || !event->mimeData()->hasText())
        return;
    const QRectF body = bandBodyRect(band);
    const double k = pixelsPerMm();
    const QPointF at(snap(std::max(0.0, (event->position().x() - body.left()) / k)),
                     snap(std::max(0.0, (event->position().y() - body.top()) / k)));
    document_->addObject(ReportObject::Kind::Text, band, at, event->mimeData()->text());
    event->acceptProposedAction();
    setFocus(Qt::OtherFocusReason);
}

} // namespace report
