/*
 * Hosts the report template designer as a dialog, with the field list on the left, the page canvas
 * in a scroll area in the middle, and the property panel on the right under a toolbar and above a
 * status line. The canvas, property panel and window all work on one shared DesignerDocument. The
 * window connects the document's history, modified, selection and change signals to its undo and
 * redo actions, status line and selection label. The constructor loads the template, a missing
 * file giving an empty design; saving happens on demand, and closing asks first when there are
 * unsaved changes. createDesignerSnapshot builds a window from a template alone, making up
 * datasets from the field references the template contains.
 */
#include "report/DesignerWindow.h"

#include "dataaccess/Dataset.h"
#include "kit/DialogService.h"
#include "report/DesignerCanvas.h"
#include "report/DesignerFieldList.h"
#include "report/DesignerProperties.h"
#include "report/TemplateXml.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

const QString kCaption = QStringLiteral("Concepteur d'états");
// Must stay in ascending order: the zoom in and zoom out searches and the opening fit depend on
// it, and first() is the smallest step.
const QList<int> kZoomSteps = {50, 75, 100, 125, 150, 200};

QString selectionText(const DesignerDocument& document) {
    // An object is described together with the name of the band returned by selectedBand().
    if (const ReportObject* object = document.selectedObject())
        return QStringLiteral("%1 « %2 » — bande %3")
            .arg(objectKindCaption(object->kind), object->name, document.selectedBand()->name);
    if (const Band* band = document.selectedBand())
        return QStringLiteral("Bande %1 « %2 »").arg(bandTypeCaption(band->type).toLower(), band->name);
    return QStringLiteral("Page et rapport");
}

} // namespace

DesignerWindow::DesignerWindow(const QString& templatePath, const QList<da::Dataset*>& datasets,
                               QWidget* parent)
    : QDialog(parent), templatePath_(templatePath), datasets_(datasets) {
    setObjectName(QStringLiteral("DesignerWindow"));
    setWindowTitle(QStringLiteral("%1 — %2").arg(kCaption, QFileInfo(templatePath).fileName()));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    resize(1280, 820);

    // The canvas, the property panel and the window's actions all edit this one document, so each
    // edit reaches all views through its signals.
    document_ = new DesignerDocument(this);
    canvas_ = new DesignerCanvas(document_);
    canvas_->setTemplateFolder(QFileInfo(templatePath).absolutePath());
    properties_ = new DesignerProperties(document_);
    properties_->setTemplateFolder(QFileInfo(templatePath).absolutePath());
    fields_ = new DesignerFieldList;
    fields_->setDatasets(datasets);
    // Null entries in the dataset list are skipped, so only real datasets are offered in the
    // property panel.
    QStringList names;
    for (const da::Dataset* dataset : datasets)
        if (dataset)
            names << dataset->name();
    properties_->setDatasetNames(names);

    // Must run before createToolBar, which places these action pointers on the bar.
    createActions();

    auto* scroll = scroll_ = new QScrollArea;
    scroll->setObjectName(QStringLiteral("DesignerScroll"));
    scroll->setWidget(canvas_);
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignCenter);

    selectionLabel_ = new QLabel;
    selectionLabel_->setObjectName(QStringLiteral("DesignerSelection"));
    selectionLabel_->setWordWrap(true);

    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(createSidePanel(QStringLiteral("Champs"), fields_));
    splitter->addWidget(scroll);
    splitter->addWidget(createSidePanel(QStringLiteral("Propriétés"), properties_, selectionLabel_));
    // Only the canvas column grows when the window is resized; the side panels keep their width,
    // and none of the three can be collapsed to zero.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setStretchFactor(2, 0);
    splitter->setSizes({200, 720, 360});
    splitter->setChildrenCollapsible(false);

    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("DesignerStatus"));
    status_->setContentsMargins(8, 2, 8, 4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createToolBar());
    layout->addWidget(splitter, 1);
    layout->addWidget(status_);

    connect(document_, &DesignerDocument::historyChanged, this, &DesignerWindow::updateHistoryActions);
    connect(document_, &DesignerDocument::modifiedChanged, this, &DesignerWindow::updateHistoryActions);
    connect(document_, &DesignerDocument::selectionChanged, this, &DesignerWindow::updateSelectionLabel);
    connect(document_, &DesignerDocument::changed, this, &DesignerWindow::updateSelectionLabel);
    connect(fields_, &DesignerFieldList::fieldActivated, this, &DesignerWindow::insertField);
    // Activating an object on the canvas moves the focus straight to its text editor in the
    // property panel.
    connect(canvas_, &DesignerCanvas::objectActivated, this,
            [this] { properties_->focusProperty(QStringLiteral("text")); });

    // Loading happens after the connections, so any signal that reset emits already reaches the
    // labels and actions.
    load();
    canvas_->setFocus();
}

// Runs modally; the result is Accepted only if the template was saved at least once during the
// session, as decided in reject.
int DesignerWindow::edit(QWidget* parent, const QString& templatePath, const QList<da::Dataset*>& datasets) {
    DesignerWindow window(templatePath, datasets, parent);
    return window.exec();
}

// A wide page (landscape, A3) opens at the largest zoom that shows its whole width.
void DesignerWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show fits the zoom, so hiding and showing the dialog again keeps the user's
    // zoom.
    if (zoomFitted_)
        return;
    zoomFitted_ = true;
    // Page width in millimetres converted to screen pixels, e.g. landscape A4, 297 mm at 96 dpi,
    // gives about 1122.5 px.
    const double pageWidth = document_->report().page.pageSize().width() * canvas_->logicalDpiX() / 25.4;
    // Leaves a 24 px margin on each side of the page inside the viewport.
    const double room = scroll_->viewport()->width() - 2 * 24.0;
    // Tries steps from largest to smallest, skipping any above 100 %, and takes the first that
    // fits or else the smallest. With a 720 px viewport, room is 672: 1122.5 px fails at 100 %
    // (1122.5) and 75 % (841.9), and 50 % (561.3) is chosen.
    for (auto step = kZoomSteps.crbegin(); step != kZoomSteps.crend(); ++step)
        if (*step <= 100 && (pageWidth * *step / 100 <= room || *step == kZoomSteps.first())) {
            setZoom(*step / 100.0);
            return;
        }
}

void DesignerWindow::load() {
    ReportTemplate report;
    QString error;
    // A template that does not exist yet is a new, empty design.
    if (QFileInfo::exists(templatePath_) && !TemplateXml::load(templatePath_, report, &error)) {
        kit::dialogs().message(this, kit::DialogService::Icon::Warning, kCaption,
                               QStringLiteral("Le modèle « %1 » ne peut pas être lu :\n%2\n\n"
                                              "Le concepteur commence un état vide ; le fichier ne sera "
                                              "remplacé que si vous enregistrez.")
                                   .arg(QFileInfo(templatePath_).fileName(), error));
        // Discards whatever the failed load may have partly filled in.
        report = ReportTemplate();
    }
    document_->reset(report);
}

bool DesignerWindow::save() {
    QString error;
    const QFileInfo file(templatePath_);
    // Creates the template's folder first, so saving into a new folder works.
    bool written = QDir().mkpath(file.absolutePath());
    if (!written)
        error = QStringLiteral("le dossier %1 ne peut pas être créé.")
                    .arg(QDir::toNativeSeparators(file.absolutePath()));
    else if (!(written = TemplateXml::save(templatePath_, document_->report(), &error)) && error.isEmpty())
        error = QStringLiteral("écriture impossible.");
    if (!written) {
        kit::dialogs().message(this, kit::DialogService::Icon::Critical, kCaption,
                               QStringLiteral("Le modèle « %1 » n'a pas pu être enregistré : %2")
                                   .arg(QDir::toNativeSeparators(templatePath_), error));
        return false;
    }
    // Only a successful write clears the modified state and sets the flag that makes the dialog
    // end as Accepted.
    document_->markSaved();
    saved_ = true;
    return true;
}

// Escape, the close box and the Close action all end here; Cancel, or Yes followed by a failed
// save, keeps the designer open.
void DesignerWindow::reject() {
    if (document_->isModified()) {
        const auto answer = kit::dialogs().message(
            this, kit::DialogService::Icon::Question, kCaption,
            QStringLiteral("Enregistrer les modifications du modèle ?"),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::Yes && !save())
            return;
    }
    // saved_ reflects any earlier save in the session, so discarding later changes with No still
    // ends as Accepted.
    done(saved_ ? QDialog::Accepted : QDialog::Rejected);
}

// ---------------------------------------------------------------- actions

void DesignerWindow::createActions() {
    // Each action is added to the window itself, so its shortcut works in any child widget, not
    // only when the toolbar has the focus.
    const auto make = [this](const QString& name, const QString& text, const QString& hint) {
        auto* action = new QAction(text, this);
        action->setObjectName(name);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        addAction(action); // shortcuts work wherever the focus is in the window
        return action;
    };
    newAction_ = make(QStringLiteral("actNew"), QStringLiteral("Nouveau"),
                      QStringLiteral("Nouvel état vide (A4 portrait, marges de 10 mm)"));
    newAction_->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    connect(newAction_, &QAction::triggered, this, [this] {
        // Clears the selection before the template is replaced, so it cannot refer to a band or
        // object that no longer exists; the replacement goes through change like any other edit.
        document_->select({});
        document_->change([](ReportTemplate& report) { report = ReportTemplate(); });
    });

    saveAction_ = make(QStringLiteral("actSave"), QStringLiteral("Enregistrer"),
                       QStringLiteral("Enregistrer le modèle (Ctrl+S)"));
    saveAction_->setShortcut(QKeySequence::Save);
    saveAction_->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(saveAction_, &QAction::triggered, this, &DesignerWindow::save);

    undoAction_ = make(QStringLiteral("actUndo"), QStringLiteral("Annuler"),
                       QStringLiteral("Annuler la dernière modification (Ctrl+Z)"));
    undoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(undoAction_, &QAction::triggered, document_, &DesignerDocument::undo);

    redoAction_ = make(QStringLiteral("actRedo"), QStringLiteral("Rétablir"),
                       QStringLiteral("Rétablir la modification annulée (Ctrl+Y)"));
    redoAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    connect(redoAction_, &QAction::triggered, document_, &DesignerDocument::redo);

    for (Band::Type type : designerBandTypes()) {
        auto* action = make(QStringLiteral("actBand_") + bandTypeName(type), bandTypeCaption(type),
                            QStringLiteral("Ajouter une bande « %1 »").arg(bandTypeCaption(type)));
        connect(action, &QAction::triggered, this, [this, type] {
            document_->addBand(type);
            canvas_->setFocus();
        });
        bandActions_.append(action);
    }
    for (ReportObject::Kind kind : designerObjectKinds()) {
        auto* action = make(
            QStringLiteral("actObject_") + objectKindName(kind), objectKindCaption(kind),
            QStringLiteral("Ajouter un objet « %1 » dans la bande choisie").arg(objectKindCaption(kind)));
        connect(action, &QAction::triggered, this, [this, kind] { addObject(kind); });
        objectActions_.append(action);
    }

    deleteAction_ = make(QStringLiteral("actDelete"), QStringLiteral("Supprimer"),
                         QStringLiteral("Supprimer l'objet ou la bande choisie (Suppr)"));
    connect(deleteAction_, &QAction::triggered, document_, &DesignerDocument::deleteSelection);

    zoomOutAction_ = make(QStringLiteral("actZoomOut"), QStringLiteral("−"), QStringLiteral("Zoom arrière"));
    zoomOutAction_->setShortcut(QKeySequence::ZoomOut);
    // Picks the largest step strictly below the current zoom, which is rounded to a whole
    // percentage, e.g. 100 gives 75 and a zoom of 110 gives 100. At 50 % it stays at 50 %.
    connect(zoomOutAction_, &QAction::triggered, this, [this] {
        int zoom = kZoomSteps.first();
        for (int step : kZoomSteps)
            if (step < qRound(canvas_->zoom() * 100))
                zoom = step;
        setZoom(zoom / 100.0);
    });
    zoomInAction_ = make(QStringLiteral("actZoomIn"), QStringLiteral("+"), QStringLiteral("Zoom avant"));
    zoomInAction_->setShortcut(QKeySequence::ZoomIn);
    // Walks the steps from largest to smallest, keeping each one above the current zoom, so it
    // ends on the smallest of them, e.g. 125 gives 150. At 200 % it stays at 200 %.
    connect(zoomInAction_, &QAction::triggered, this, [this] {
        int zoom = kZoomSteps.last();
        for (auto step = kZoomSteps.crbegin(); step != kZoomSteps.crend(); ++step)
            if (*step > qRound(canvas_->zoom() * 100))
                zoom = *step;
        setZoom(zoom / 100.0);
    });

    pageAction_ = make(QStringLiteral("actPage"), QStringLiteral("Mise en page"),
                       QStringLiteral("Papier, orientation et marges de la page"));
    connect(pageAction_, &QAction::triggered, this, [this] {
        // Clearing the selection makes the property panel show the page and report properties,
        // including the paper editor that gets the focus.
        document_->select({});
        properties_->focusProperty(QStringLiteral("paper"));
    });

    closeAction_ =
        make(QStringLiteral("actClose"), QStringLiteral("Fermer"), QStringLiteral("Fermer le concepteur"));
    connect(closeAction_, &QAction::triggered, this, &DesignerWindow::reject);
}

QToolBar* DesignerWindow::createToolBar() {
    auto* bar = new QToolBar;
    bar->setObjectName(QStringLiteral("DesignerToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setStyleSheet(QStringLiteral("QToolBar { border-bottom: 1px solid #c8c8c8; padding: 2px; }"));
    bar->addAction(newAction_);
    bar->addAction(saveAction_);
    bar->addSeparator();
    bar->addAction(undoAction_);
    bar->addAction(redoAction_);
    bar->addSeparator();

    // The band types open as a menu from one button instead of taking one toolbar button each.
    auto* bandMenu = new QMenu(bar);
    bandMenu->addActions(bandActions_);
    auto* bandButton = new QToolButton(bar);
    bandButton->setObjectName(QStringLiteral("addBandButton"));
    bandButton->setText(QStringLiteral("Bande"));
    bandButton->setToolTip(QStringLiteral("Ajouter une bande"));
    bandButton->setAccessibleName(bandButton->toolTip());
    bandButton->setMenu(bandMenu);
    bandButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(bandButton);
    bar->addSeparator();
    bar->addActions(objectActions_);
    bar->addSeparator();
    bar->addAction(deleteAction_);
    bar->addSeparator();

    bar->addAction(zoomOutAction_);
    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName(QStringLiteral("zoomBox"));
    zoomBox_->setAccessibleName(QStringLiteral("Zoom"));
    zoomBox_->setToolTip(QStringLiteral("Zoom"));
    for (int step : kZoomSteps)
        zoomBox_->addItem(QStringLiteral("%1 %").arg(step), step / 100.0);
    zoomBox_->setCurrentIndex(int(kZoomSteps.indexOf(100)));
    // activated fires only on a user choice, so setting the index from code does not call setZoom
    // again.
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int i) { setZoom(zoomBox_->itemData(i).toDouble()); });
    bar->addWidget(zoomBox_);
    bar->addAction(zoomInAction_);
    bar->addSeparator();
    bar->addAction(pageAction_);
    // The expanding spacer pushes the Close action to the right end of the bar.
    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    bar->addAction(closeAction_);

    // Every button says what it does to a screen reader, the symbol-only ones included.
    for (QAction* action : bar->actions())
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
            button->setAccessibleName(action->toolTip().section(QLatin1String(" ("), 0, 0));
    return bar;
}

QWidget* DesignerWindow::createSidePanel(const QString& title, QWidget* content, QLabel* subtitle) {
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* heading = new QLabel(title);
    heading->setStyleSheet(QStringLiteral(
        "font-weight:bold; padding:5px 8px; background:#e4e9ef; border-bottom:1px solid #c8c8c8;"));
    // The buddy ties the heading label to the panel it titles.
    heading->setBuddy(content);
    layout->addWidget(heading);
    // The optional subtitle sits between the heading and the content; the properties panel uses it
    // for the selection label.
    if (subtitle) {
        subtitle->setStyleSheet(QStringLiteral("padding:4px 8px; color:#404040;"));
        layout->addWidget(subtitle);
    }
    layout->addWidget(content, 1);
    return panel;
}

void DesignerWindow::setZoom(double zoom) {
    canvas_->setZoom(zoom);
    // Searches with the zoom the canvas actually keeps; if that is not one of the listed steps,
    // the box keeps its previous entry.
    const int index = zoomBox_->findData(canvas_->zoom());
    if (index >= 0)
        zoomBox_->setCurrentIndex(index);
}

void DesignerWindow::updateHistoryActions() {
    undoAction_->setEnabled(document_->canUndo());
    redoAction_->setEnabled(document_->canRedo());
    const QString file = QDir::toNativeSeparators(templatePath_);
    // The status line shows the template path and, while there are unsaved changes, a note that
    // the design is modified.
    status_->setText(document_->isModified() ? QStringLiteral("%1 — modifié, non enregistré").arg(file)
                                             : file);
}

void DesignerWindow::updateSelectionLabel() {
    selectionLabel_->setText(selectionText(*document_));
    // Delete is disabled when the page is the selection, since there is no object or band to
    // remove.
    deleteAction_->setEnabled(!document_->selection().isPage());
    // Also refreshes the history actions and status, because changed and selectionChanged can
    // follow an edit.
    updateHistoryActions();
}

// ---------------------------------------------------------------- objects and fields

int DesignerWindow::bandForNewObject() const {
    // Order of choice: the selected band, then the first master data band, then the first band,
    // and -1 when the template has no band.
    const DesignerSelection selection = document_->selection();
    if (selection.band >= 0)
        return selection.band;
    const auto& bands = document_->report().bands;
    for (int i = 0; i < int(bands.size()); ++i)
        if (bands[i].type == Band::Type::MasterData)
            return i;
    return bands.empty() ? -1 : 0;
}

void DesignerWindow::addObject(ReportObject::Kind kind) {
    const int band = bandForNewObject();
    // With no band at all, the object has nowhere to go, so the user is told to add a band first.
    if (band < 0) {
        kit::dialogs().message(this, kit::DialogService::Icon::Information, kCaption,
                               QStringLiteral("Ajoutez d'abord une bande, puis placez-y l'objet."));
        return;
    }
    document_->addObject(kind, band);
    canvas_->setFocus();
}

void DesignerWindow::insertField(const QString& dataset, const QString& expression) {
    int band = document_->selection().band;
    const auto& bands = document_->report().bands;
    // Without a selected band, prefers the first master data band bound to the field's dataset,
    // matched without regard to case; the loop stops at the first match.
    if (band < 0)
        for (int i = 0; i < int(bands.size()) && band < 0; ++i)
            if (bands[i].type == Band::Type::MasterData &&
                bands[i].dataset.compare(dataset, Qt::CaseInsensitive) == 0)
                band = i;
    if (band < 0)
        band = bandForNewObject();
    if (band < 0) {
        // No band yet: the field asks for a data band over its dataset.
        band = document_->addBand(Band::Type::MasterData);
        // The band index returned by addBand is captured by reference to bind the new band to the
        // field's dataset.
        document_->change([&](ReportTemplate& report) { report.bands[band].dataset = dataset; });
    }
    // The field expression becomes the text of a new text object in the chosen band.
    document_->addObject(ReportObject::Kind::Text, band, {-1, -1}, expression);
}

// ---------------------------------------------------------------- snapshot mode

QWidget* createDesignerSnapshot(const QString& templatePath) {
    ReportTemplate report;
    // A load failure is ignored here; the window loads the file again itself and reports any error
    // there.
    TemplateXml::load(templatePath, report);
    // Datasets with the fields the template uses, so the field list shows something real.
    QMap<QString, QStringList> fields;
    // Matches references such as [Clients."Nom"], capturing the dataset name (Clients) and the
    // quoted field (Nom).
    static const QRegularExpression fieldPattern(QStringLiteral(R"re(\[(\w+)\."([^"]+)"\])re"));
    for (const auto& band : report.bands) {
        if (!band.dataset.isEmpty())
            fields[band.dataset];
        for (const auto& object : band.objects)
            for (auto it = fieldPattern.globalMatch(object.text); it.hasNext();) {
                const auto match = it.next();
                QStringList& list = fields[match.captured(1)];
                // Each field is listed once per dataset, in order of first appearance; the QMap
                // keeps datasets sorted by name.
                if (!list.contains(match.captured(2)))
                    list << match.captured(2);
            }
    }
    QList<da::Dataset*> datasets;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        datasets << new da::Dataset(it.key(), it.value());
    auto* window = new DesignerWindow(templatePath, datasets);
    // The datasets are created before the window exists and are then parented to it, so they are
    // deleted with the window.
    for (da::Dataset* dataset : datasets)
        dataset->setParent(window);
    // Show a selected object, its handles and its properties.
    const auto& bands = window->document()->report().bands;
    // Selects the first object of the first master data band that has objects, so handles and
    // properties are visible; with none, the page stays selected.
    for (int b = 0; b < int(bands.size()); ++b)
        if (bands[b].type == Band::Type::MasterData && !bands[b].objects.empty()) {
            window->document()->select({b, 0});
            break;
        }
    // The window has no parent; the caller owns it.
    return window;
}

} // namespace report
