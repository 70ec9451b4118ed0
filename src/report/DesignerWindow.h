#pragma once

#include "report/DesignerDocument.h"

#include <QDialog>
#include <QList>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolBar;

namespace da {
class Dataset;
}

namespace report {

class DesignerCanvas;
class DesignerFieldList;
class DesignerProperties;

// The report designer: the template's page with its bands and objects, a field list of the
// datasets handed in, a property panel, undo and redo, and saving back to the template file.
// A missing file starts an empty design (A4 portrait, 10 mm margins) that saving creates.
class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    DesignerWindow(const QString& templatePath, const QList<da::Dataset*>& datasets,
                   QWidget* parent = nullptr);

    // Opens the designer modally on the template; Accepted when the template was saved.
    static int edit(QWidget* parent, const QString& templatePath, const QList<da::Dataset*>& datasets);

    QString templatePath() const { return templatePath_; }
    DesignerDocument* document() const { return document_; }
    DesignerCanvas* canvas() const { return canvas_; }
    DesignerProperties* properties() const { return properties_; }

    // Writes the template file (creating it and its folder); false when it failed, after
    // telling the user. The design stays as it is either way.
    bool save();
    // Places a text object showing the field in the selected band (or a suitable one).
    void insertField(const QString& dataset, const QString& expression);

public slots:
    // Closing with unsaved changes asks whether to save them first.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load();
    void createActions();
    QToolBar* createToolBar();
    QWidget* createSidePanel(const QString& title, QWidget* content, QLabel* subtitle = nullptr);
    void addObject(ReportObject::Kind kind);
    int bandForNewObject() const;
    void updateHistoryActions();
    void updateSelectionLabel();
    void setZoom(double zoom);

    QString templatePath_;
    QList<da::Dataset*> datasets_;
    bool saved_ = false;
    bool zoomFitted_ = false;

    DesignerDocument* document_ = nullptr;
    DesignerCanvas* canvas_ = nullptr;
    DesignerProperties* properties_ = nullptr;
    DesignerFieldList* fields_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QLabel* selectionLabel_ = nullptr;
    QLabel* status_ = nullptr;
    QComboBox* zoomBox_ = nullptr;

    QAction* newAction_ = nullptr;
    QAction* saveAction_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
    QAction* pageAction_ = nullptr;
    QAction* zoomInAction_ = nullptr;
    QAction* zoomOutAction_ = nullptr;
    QAction* closeAction_ = nullptr;
    QList<QAction*> bandActions_;
    QList<QAction*> objectActions_;
};

// A designer on the template, filled with datasets made from the fields the template uses,
// for the program's snapshot mode.
QWidget* createDesignerSnapshot(const QString& templatePath);

} // namespace report
