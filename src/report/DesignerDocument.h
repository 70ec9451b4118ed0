#pragma once

#include "report/Model.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <functional>

namespace report {

// What the designer has selected: nothing (the page), a band, or one object of a band.
struct DesignerSelection {
    int band = -1;
    int object = -1;

    bool isPage() const { return band < 0; }
    bool isBand() const { return band >= 0 && object < 0; }
    bool isObject() const { return band >= 0 && object >= 0; }
    bool operator==(const DesignerSelection&) const = default;
};

// The template being designed, its selection and its undo history. Every edit goes through
// change(), which keeps an XML snapshot of the template as it was, so undo and redo give
// back exactly the same template (and file) as before.
class DesignerDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignerDocument(QObject* parent = nullptr);

    const ReportTemplate& report() const { return report_; }
    // Starts over with the given template: empty history, not modified.
    void reset(const ReportTemplate& report);

    // Applies an edit as one undo step. Edits carrying the same non-empty `mergeKey` one after
    // the other (typing in a box, dragging with the mouse) make a single step.
    void change(const std::function<void(ReportTemplate&)>& edit, const QString& mergeKey = {});
    // Closes the current merge, so the next edit opens a new undo step.
    void endMerge() { mergeKey_.clear(); }

    bool canUndo() const { return !undo_.isEmpty(); }
    bool canRedo() const { return !redo_.isEmpty(); }
    void undo();
    void redo();

    bool isModified() const { return current_ != saved_; }
    void markSaved() {
        saved_ = current_;
        emit modifiedChanged(false);
    }

    DesignerSelection selection() const { return selection_; }
    void select(DesignerSelection selection);
    const Band* selectedBand() const;
    const ReportObject* selectedObject() const;

    // Structural edits, each one undo step; they select what they create.
    int addBand(Band::Type type);
    int addObject(ReportObject::Kind kind, int band, QPointF position = {-1, -1}, const QString& text = {});
    void deleteSelection();
    // Moves (dx, dy) or resizes (dw, dh) the selected object, mm.
    void nudgeSelection(double dx, double dy, double dw = 0, double dh = 0);

    QString uniqueObjectName(const QString& prefix) const;
    QString uniqueBandName(const QString& prefix) const;
    // Where a new band of this type goes so that the bands keep their reading order.
    int insertionIndex(Band::Type type) const;

signals:
    void changed();
    void selectionChanged();
    void modifiedChanged(bool modified);
    void historyChanged();

private:
    struct Step {
        QByteArray xml;
        DesignerSelection selection;
    };
    void restore(const Step& step);
    void clampSelection();

    ReportTemplate report_;
    QByteArray current_;
    QByteArray saved_;
    QList<Step> undo_;
    QList<Step> redo_;
    QString mergeKey_;
    DesignerSelection selection_;
};

// French captions of band types and object kinds, as the designer shows them.
QString bandTypeCaption(Band::Type type);
QString objectKindCaption(ReportObject::Kind kind);
const QList<Band::Type>& designerBandTypes();
const QList<ReportObject::Kind>& designerObjectKinds();

} // namespace report
