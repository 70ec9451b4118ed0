// The report designer driven like a user: actions, property editors, mouse and keyboard on the
// page, the field list, undo and redo, saving and closing.
#include "ScriptedDialogs.h"
#include "dataaccess/Dataset.h"
#include "report/DesignerCanvas.h"
#include "report/DesignerWindow.h"
#include "report/TemplateXml.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace report;

namespace {

ReportObject text(const QString& name, double left, double top, double width, double height,
                  const QString& value) {
    ReportObject object;
    object.name = name;
    object.left = left;
    object.top = top;
    object.width = width;
    object.height = height;
    object.text = value;
    return object;
}

Band band(Band::Type type, const QString& name, double height, std::vector<ReportObject> objects = {}) {
    Band b;
    b.type = type;
    b.name = name;
    b.height = height;
    b.objects = std::move(objects);
    return b;
}

// A small order document: title, a data band over the lines, a total.
ReportTemplate orderTemplate() {
    ReportTemplate report;
    report.name = QStringLiteral("Bon");
    report.page.paper = QStringLiteral("Custom");
    report.page.paperWidth = 145;
    report.page.paperHeight = 210;
    report.page.leftMargin = report.page.rightMargin = report.page.topMargin = report.page.bottomMargin = 5;

    ReportObject title = text("Memo1", 0, 2, 135, 8, QStringLiteral("BON DE MAINTENANCE"));
    title.font.size = 14;
    title.font.bold = true;
    title.hAlign = ReportObject::HAlign::Center;
    ReportObject vehicle =
        text("Memo2", 0, 12, 135, 5, QStringLiteral("Véhicule / Machine : [BON_SUIVI1.\"NOM_VEHICULE\"]"));
    ReportObject heads = text("Memo3", 0, 19, 135, 6, QStringLiteral("N°   Opération"));
    heads.fill = QColor(0xd9, 0xd9, 0xd9);
    heads.frame.setAll(true);
    report.bands.push_back(band(Band::Type::ReportTitle, "ReportTitle1", 26, {title, vehicle, heads}));

    Band data = band(Band::Type::MasterData, "MasterData1", 6,
                     {text("Memo4", 0, 0, 90, 6, QStringLiteral("[piece_temp1.\"LIB_PIECES\"]")),
                      text("Memo5", 90, 0, 45, 6, QStringLiteral("[piece_temp1.\"QTE_PIECES\"]"))});
    data.dataset = QStringLiteral("piece_temp1");
    data.objects[1].displayFormat = QStringLiteral("#,##0.00");
    data.objects[1].hAlign = ReportObject::HAlign::Right;
    report.bands.push_back(data);
    report.bands.push_back(band(Band::Type::ReportSummary, "ReportSummary1", 8,
                                {text("Memo6", 0, 1, 40, 5, QStringLiteral("Total Bon :"))}));
    return report;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDesigner : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<da::Dataset> lines;
    std::unique_ptr<da::Dataset> orders;

    QString path(const QString& name) const { return dir->filePath(name); }
    QString writeOrderTemplate() const {
        const QString file = path("bon_suivi.fr3");
        if (!TemplateXml::save(file, orderTemplate()))
            qFatal("cannot write the fixture template");
        return file;
    }
    std::unique_ptr<DesignerWindow> open(const QString& file) {
        auto window = std::make_unique<DesignerWindow>(file, QList<da::Dataset*>{orders.get(), lines.get()});
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qFatal("designer not shown");
        return window;
    }
    template <typename T> static T* child(QWidget* window, const QString& name) {
        QCoreApplication::processEvents(); // lets a panel that was just rebuilt lay itself out
        auto* widget = window->findChild<T*>(name);
        if (!widget)
            qFatal("no child %s", qPrintable(name));
        return widget;
    }
    static void trigger(QWidget* window, const QString& action) { child<QAction>(window, action)->trigger(); }
    static void type(QWidget* editor, const QString& text) {
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text) // accented letters have no key of their own
            if (c.unicode() < 128)
                QTest::keyClick(editor, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    static QByteArray xmlOf(const DesignerWindow& window) {
        return TemplateXml::write(window.document()->report());
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        dialogs = ScriptedDialogs::install();
        lines =
            std::make_unique<da::Dataset>("piece_temp1", QStringList{"LIB_PIECES", "QTE_PIECES", "TYPE_REP"});
        orders = std::make_unique<da::Dataset>("BON_SUIVI1", QStringList{"ID_REPARATION", "NOM_VEHICULE"});
    }
    void cleanup() {
        lines.reset();
        orders.reset();
        dir.reset();
    }

    // A template that does not exist yet: an empty A4 portrait design with 10 mm margins,
    // which saving creates (folder included).
    void missingTemplateStartsEmptyAndSavingCreatesIt() {
        const QString file = path("etat/nouveau.fr3");
        auto window = open(file);
        QCOMPARE(window->objectName(), QString("DesignerWindow"));
        QCOMPARE(window->windowTitle(), QString("Concepteur d'états — nouveau.fr3"));
        const ReportTemplate& report = window->document()->report();
        QVERIFY(report.isEmpty());
        QCOMPARE(report.page.paper, QString("A4"));
        QCOMPARE(report.page.orientation, PageSetup::Orientation::Portrait);
        QCOMPARE(report.page.pageSize(), QSizeF(210, 297));
        for (double margin : {report.page.leftMargin, report.page.topMargin, report.page.rightMargin,
                              report.page.bottomMargin})
            QCOMPARE(margin, 10.0);
        QVERIFY(dialogs->shown().isEmpty());

        trigger(window.get(), "actBand_PageFooter");
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFile::exists(file));
        ReportTemplate reloaded;
        QVERIFY(TemplateXml::load(file, reloaded));
        QCOMPARE(TemplateXml::write(reloaded), xmlOf(*window));
        QVERIFY(!window->document()->isModified());
        window->reject(); // nothing left to save: closes without a question
        QVERIFY(!window->isVisible());
        QVERIFY(dialogs->shown().isEmpty());
    }

    // A session of edits through the toolbar actions, the property panel and the keyboard;
    // every step undoes to exactly the XML before it and redoes to exactly the XML after it;
    // the saved file reloads as edited.
    void editsUndoRedoAndSave() {
        const QString file = path("liste.fr3");
        auto window = open(file);
        QWidget* w = window.get();
        QList<QByteArray> states{xmlOf(*window)};

        trigger(w, "actBand_MasterData");
        states << xmlOf(*window);
        auto* dataset = child<QComboBox>(w, "prop_dataset");
        QVERIFY(dataset->findText("piece_temp1") >= 0); // offered from the datasets handed in
        type(dataset->lineEdit(), "piece_temp1");
        states << xmlOf(*window);

        trigger(w, "actBand_GroupHeader");
        states << xmlOf(*window);
        type(child<QLineEdit>(w, "prop_condition"), "[piece_temp1.\"TYPE_REP\"]");
        states << xmlOf(*window);

        window->document()->select({1, -1}); // the data band, below its new group header
        trigger(w, "actObject_text");
        states << xmlOf(*window);
        type(child<QPlainTextEdit>(w, "prop_text"), "Pièce : [piece_temp1.\"LIB_PIECES\"]");
        states << xmlOf(*window);
        child<QDoubleSpinBox>(w, "prop_left")->setValue(12.5);
        states << xmlOf(*window);
        auto* bold = child<QCheckBox>(w, "prop_bold");
        QTest::mouseClick(bold, Qt::LeftButton, {}, QPoint(6, bold->height() / 2));
        states << xmlOf(*window);
        type(child<QLineEdit>(w, "prop_fill"), "#d9d9d9");
        states << xmlOf(*window);
        QWidget* canvas = window->canvas();
        QTest::keyClick(canvas, Qt::Key_Right);
        QTest::keyClick(canvas, Qt::Key_Right);
        QTest::keyClick(canvas, Qt::Key_Down);
        states << xmlOf(*window);

        const ReportTemplate& edited = window->document()->report();
        QCOMPARE(int(edited.bands.size()), 2);
        QCOMPARE(edited.bands[0].type, Band::Type::GroupHeader);
        QCOMPARE(edited.bands[0].condition, QString("[piece_temp1.\"TYPE_REP\"]"));
        QCOMPARE(edited.bands[1].type, Band::Type::MasterData);
        QCOMPARE(edited.bands[1].dataset, QString("piece_temp1"));
        const ReportObject& object = edited.bands[1].objects.at(0);
        QCOMPARE(object.text, QString("Pièce : [piece_temp1.\"LIB_PIECES\"]"));
        QCOMPARE(object.left, 13.5);
        QCOMPARE(object.top, 0.5);
        QVERIFY(object.font.bold);
        QCOMPARE(object.fill, QColor(0xd9, 0xd9, 0xd9));
        // The panel follows edits made elsewhere.
        QCOMPARE(child<QDoubleSpinBox>(w, "prop_left")->value(), 13.5);

        for (int i = int(states.size()) - 1; i > 0; --i) {
            QVERIFY(window->document()->canUndo());
            trigger(w, "actUndo");
            QCOMPARE(xmlOf(*window), states[i - 1]);
        }
        QVERIFY(!window->document()->canUndo());
        QVERIFY(!window->document()->isModified());
        for (int i = 1; i < states.size(); ++i) {
            trigger(w, "actRedo");
            QCOMPARE(xmlOf(*window), states[i]);
        }
        QVERIFY(!window->document()->canRedo());

        trigger(w, "actSave");
        ReportTemplate reloaded;
        QVERIFY(TemplateXml::load(file, reloaded));
        QCOMPARE(TemplateXml::write(reloaded), states.last());
        QCOMPARE(reloaded.bands[1].dataset, QString("piece_temp1"));
        QCOMPARE(reloaded.bands[0].condition, QString("[piece_temp1.\"TYPE_REP\"]"));

        // An edit after an undo drops the steps that were undone.
        trigger(w, "actUndo");
        trigger(w, "actBand_PageFooter");
        QVERIFY(!window->document()->canRedo());
    }

    // On the page: a click selects, a drag moves on the 0.5 mm grid, a band's bottom edge
    // sets its height, Delete removes objects and bands; fields come from the field list.
    void mouseKeyboardAndFieldList() {
        auto window = open(writeOrderTemplate());
        DesignerCanvas* canvas = window->canvas();
        DesignerDocument* document = window->document();
        const double k = canvas->objectRect(1, 0).width() / 90; // pixels per mm

        const QPoint quantity = canvas->objectRect(1, 1).center().toPoint();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, quantity);
        QCOMPARE(document->selection(), (DesignerSelection{1, 1}));
        QCOMPARE(child<QLineEdit>(window.get(), "prop_name")->text(), QString("Memo5"));

        QTest::mousePress(canvas, Qt::LeftButton, {}, quantity);
        QTest::mouseMove(canvas, quantity + QPoint(qRound(-4.3 * k), qRound(1.2 * k)));
        QTest::mouseMove(canvas, quantity + QPoint(qRound(-10 * k), qRound(2.1 * k)));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, quantity + QPoint(qRound(-10 * k), qRound(2.1 * k)));
        const ReportObject& moved = document->report().bands[1].objects[1];
        QCOMPARE(moved.left, 80.0);
        QCOMPARE(moved.top, 2.0);
        QCOMPARE(moved.width, 45.0);
        trigger(window.get(), "actUndo"); // the whole drag is one step
        QCOMPARE(document->report().bands[1].objects[1].left, 90.0);

        const QRectF summary = canvas->bandBodyRect(2);
        const QPoint edge(int(summary.right() - 5), qRound(summary.bottom()));
        QTest::mousePress(canvas, Qt::LeftButton, {}, edge);
        QTest::mouseMove(canvas, edge + QPoint(0, qRound(5 * k)));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, edge + QPoint(0, qRound(5 * k)));
        QCOMPARE(document->report().bands[2].height, 13.0);
        QCOMPARE(document->selection(), (DesignerSelection{2, -1}));

        // A field double-clicked goes to the selected band as [DATASET."FIELD"].
        auto* fields = child<QTreeWidget>(window.get(), "DesignerFieldList");
        const auto found = fields->findItems("NOM_VEHICULE", Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        const QPoint field = fields->visualItemRect(found.first()).center();
        QTest::mouseClick(fields->viewport(), Qt::LeftButton, {}, field);
        QTest::mouseDClick(fields->viewport(), Qt::LeftButton, {}, field);
        QCOMPARE(int(document->report().bands[2].objects.size()), 2);
        QCOMPARE(document->report().bands[2].objects[1].text, QString("[BON_SUIVI1.\"NOM_VEHICULE\"]"));
        QCOMPARE(document->selection(), (DesignerSelection{2, 1}));

        QTest::keyClick(canvas, Qt::Key_Delete);
        QCOMPARE(int(document->report().bands[2].objects.size()), 1);
        QCOMPARE(document->selection(), (DesignerSelection{2, -1}));
        QTest::keyClick(canvas, Qt::Key_Delete);
        QCOMPARE(int(document->report().bands.size()), 2);
        QVERIFY(document->selection().isPage());
        QVERIFY(window->findChild<QComboBox*>("prop_paper")); // the page setup shows
    }

    // Page setup in the panel when nothing is selected: a named paper sets its size, a typed
    // size makes it custom.
    void pageSetup() {
        auto window = open(path("page.fr3"));
        QWidget* w = window.get();
        auto* paper = child<QComboBox>(w, "prop_paper");
        paper->setCurrentIndex(paper->findText("A5"));
        emit paper->activated(paper->currentIndex());
        QCOMPARE(window->document()->report().page.pageSize(), QSizeF(148, 210));
        auto* orientation = child<QComboBox>(w, "prop_orientation");
        orientation->setCurrentIndex(orientation->findText("Paysage"));
        emit orientation->activated(orientation->currentIndex());
        child<QDoubleSpinBox>(w, "prop_paperWidth")->setValue(145);
        child<QDoubleSpinBox>(w, "prop_topMargin")->setValue(5);
        const PageSetup& page = window->document()->report().page;
        QCOMPARE(page.paper, QString("Custom"));
        QCOMPARE(page.pageSize(), QSizeF(210, 145));
        QCOMPARE(page.topMargin, 5.0);
        QCOMPARE(paper->currentText(), QString("Personnalisé"));
    }

    void closeWithUnsavedChanges_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<bool>("fileChanged");
        QTest::newRow("Oui enregistre") << int(QMessageBox::Yes) << false << true;
        QTest::newRow("Non abandonne") << int(QMessageBox::No) << false << false;
        QTest::newRow("Annuler reste") << int(QMessageBox::Cancel) << true << false;
    }
    void closeWithUnsavedChanges() {
        QFETCH(int, answer);
        QFETCH(bool, stillOpen);
        QFETCH(bool, fileChanged);
        const QString file = writeOrderTemplate();
        const QByteArray before = fileBytes(file);
        auto window = open(file);
        window->document()->select({1, 0});
        trigger(window.get(), "actDelete");
        dialogs->answer(QMessageBox::StandardButton(answer));
        window->close();
        QCOMPARE(dialogs->lastMessage(), QString("Enregistrer les modifications du modèle ?"));
        QCOMPARE(dialogs->shown().last().buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(window->isVisible(), stillOpen);
        QCOMPARE(fileBytes(file) != before, fileChanged);
        if (fileChanged) {
            ReportTemplate reloaded;
            QVERIFY(TemplateXml::load(file, reloaded));
            QCOMPARE(int(reloaded.bands[1].objects.size()), 1);
            QCOMPARE(window->result(), int(QDialog::Accepted));
        }
    }

    // An unreadable template is reported in French and left alone unless the user saves.
    void unreadableTemplate() {
        const QString file = path("abime.fr3");
        QFile broken(file);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("<report version=\"1\"><band");
        broken.close();
        auto window = open(file);
        QCOMPARE(dialogs->shown().size(), 1);
        QVERIFY(dialogs->lastMessage().contains("ne peut pas être lu"));
        QVERIFY(window->document()->report().isEmpty());
        window->close();
        QVERIFY(!window->isVisible());
        QCOMPARE(fileBytes(file), QByteArray("<report version=\"1\"><band"));
    }
};

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
