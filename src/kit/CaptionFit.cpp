/*
 * CommandButton widens its size hint so that its caption is never cut. fitCaptions attaches a
 * CaptionFitter to a bar. On each resize or show of the bar, the fitter scales the fonts of the
 * buttons and labels inside it down from their first-seen size until the bar's layout fits the
 * bar's width. The fonts it sets cause further layout work, so a flag keeps fit from running
 * inside itself.
 */
#include "kit/CaptionFit.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace kit {

CommandButton::CommandButton(const QString& caption, int width, QWidget* parent)
    : QPushButton(caption, parent), width_(width) {}

QSize CommandButton::sizeHint() const {
    // A pixel or two over the style's measure, which rounds the caption's advance down.
    const QSize natural = QPushButton::sizeHint();
    // With width 100, a natural width of 78 gives 100 and a natural width of 120 gives 122.
    return {std::max(natural.width() + 2, width_), natural.height()};
}

QSize CommandButton::minimumSizeHint() const {
    // Equal to the hint, so a layout cannot squeeze the button below its caption.
    return sizeHint();
}

namespace {

class CaptionFitter : public QObject {
public:
    CaptionFitter(QWidget* bar, double smallest) : QObject(bar), bar_(bar), smallest_(smallest) {
        // The bar's own minimum stands for its layout's in the window's: the fonts make up the
        // difference.
        bar->setMinimumWidth(1);
        bar->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Not on the bar's layout requests: the fonts it sets post those.
        if (watched == bar_ && !fitting_ &&
            (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            fit();
        return false;
    }

private:
    QList<QWidget*> captions() const {
        QList<QWidget*> found;
        // findChildren searches all descendants, so nested buttons and labels are scaled too.
        for (QWidget* child : bar_->findChildren<QWidget*>())
            if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QLabel*>(child))
                found.append(child);
        return found;
    }

    void apply(double scale) {
        for (QWidget* widget : captions()) {
            // Each widget's font is kept as it was first seen, so every scale applies to that size
            // and never compounds.
            if (!natural_.contains(widget))
                natural_.insert(widget, widget->font());
            QFont font = natural_.value(widget);
            // Pixel-sized fonts scale in whole pixels, truncated and never below 1; point-sized
            // fonts take a fractional point size.
            if (font.pixelSize() > 0)
                font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
            else
                font.setPointSizeF(font.pointSizeF() * scale);
            if (widget->font() != font)
                widget->setFont(font);
        }
    }

    int needed() const {
        QLayout* layout = bar_->layout();
        // Invalidated so that the minimum is measured with the fonts just set.
        layout->invalidate();
        return layout->minimumSize().width();
    }

    void fit() {
        if (!bar_->layout())
            return;
        fitting_ = true;
        // Each fit restarts at full size, which is how the fonts grow back as the bar widens.
        double scale = 1.0;
        apply(scale);
        while (scale > smallest_ && needed() > bar_->width()) {
            // With the default 0.7, the scale goes 1.0, 0.95, 0.90 and so on, clamped so it stops
            // at 0.7 even if the layout still does not fit.
            scale = std::max(smallest_, scale - 0.05);
            apply(scale);
        }
        fitting_ = false;
    }

    QWidget* bar_;
    double smallest_;
    bool fitting_ = false;
    QHash<QWidget*, QFont> natural_;
};

} // namespace

void fitCaptions(QWidget* bar, double smallest) {
    new CaptionFitter(bar, smallest);
}

} // namespace kit
