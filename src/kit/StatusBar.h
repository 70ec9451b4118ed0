#pragma once

#include <QColor>
#include <QFrame>
#include <QList>

class QLabel;
class QHBoxLayout;

namespace kit {

// How one panel of a status bar looks.
struct StatusPanelStyle {
    int width = -1; // pixels, widened when the text needs more; -1: sized to its text
    bool bold = false;
    QColor colour;     // invalid: the bar's text colour
    int pixelSize = 0; // 0: the bar's font size
    Qt::Alignment alignment = Qt::AlignCenter;
};

// A status bar of text panels laid out from left to right, each with its own width (wider
// when its text needs it, or the width of its text when none is given) and its own font; what is left stays
// empty at the right.
class StatusBar : public QFrame {
    Q_OBJECT
public:
    using PanelStyle = StatusPanelStyle;

    explicit StatusBar(QWidget* parent = nullptr);

    int addPanel(const QString& text, const PanelStyle& style = {});
    int panelCount() const { return int(panels_.size()); }
    QLabel* panel(int index) const;
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);
    // A widget of the caller's at the right end of the bar, past the empty space; the bar
    // takes it over.
    void addTrailingWidget(QWidget* widget);

private:
    QHBoxLayout* layout_;
    QList<QLabel*> panels_;
};

} // namespace kit
