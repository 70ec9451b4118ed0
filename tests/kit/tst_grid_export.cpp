// Every grid exports what it shows to Excel from its context menu or Ctrl+Shift+E: the rows
// its filters leave, the shown columns in the order the user sees them, typed values read back
// as they were; a file that cannot be written, a cancel or a list that changes meanwhile leave
// no file and an existing one as it was.
#include "FileHelpers.h"
#include "ScriptedDialogs.h"
#include "kit/Grid.h"
#include "kit/GridExport.h"
#include "sheets/SheetReader.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QHeaderView>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using kit::Grid;
using sheets::Row;

using Setup = std::function<void(Grid&)>;
Q_DECLARE_METATYPE(Setup)

namespace {

const QString kArabic = QStringLiteral("ملحقة الجزائر 🚚");

// A cell as text with its type, so that a failure shows which cell differs and how.
QStringList described(const QVector<Row>& rows) {
    QStringList lines;
    for (const Row& row : rows) {
        QStringList cells;
        for (const QVariant& cell : row)
            cells << (cell.isValid()
                          ? QStringLiteral("%1:%2").arg(QString::fromLatin1(cell.typeName()),
                                                        cell.typeId() == QMetaType::QDateTime
                                                            ? cell.toDateTime().toString(Qt::ISODate)
                                                            : cell.toString())
                          : QStringLiteral("vide"));
        lines << cells.join(QLatin1String(" | "));
    }
    return lines;
}

} // namespace

class TestGridExport : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<da::Dataset> data;
    std::unique_ptr<QWidget> window;
    Grid* grid = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;

    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // The list as a user would have it, right-clicked on its first row (or where rows would
    // be), "Exporter vers Excel…" chosen.
    void exportFromMenu() {
        const QPoint at = grid->visibleRowCount() > 0 ? grid->rowRect(grid->model()->sourceRow(0)).center()
                                                      : QPoint(20, 10);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->view()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->view()->viewport(), &click);
        auto* menu = grid->findChild<QMenu*>("gridMenu");
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        auto* entry = grid->findChild<QAction*>("exportExcel");
        QVERIFY(menu->actions().contains(entry));
        QCOMPARE(entry->text(), QString("Exporter vers Excel…"));
        menu->hide();
        entry->trigger();
    }

    sheets::Table readBack(const QString& file) {
        const sheets::ReadResult back = sheets::read(file);
        if (!back.ok())
            qWarning() << back.error;
        return back.table;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }

    void init() {
        dialogs = ScriptedDialogs::install();
        data = std::make_unique<da::Dataset>(
            "LISTE", QStringList{"ID", "NAME", "PRICE", "DAY", "STAMP", "NOTE", "QTY"});
        data->appendRow({1, "Véhicule léger", 1234.5, QDate(2024, 2, 29),
                         QDateTime(QDate(2024, 3, 1), QTime(8, 30)), "caché", 3});
        data->appendRow({2, kArabic, 10.25, QDate(1999, 12, 31), QVariant(), "", 0});
        data->appendRow({3, "Pelle hydraulique", QVariant(), QVariant(),
                         QDateTime(QDate(2020, 1, 1), QTime(0, 0, 1)), "x", -2});
        data->appendRow({4, "Groupe électrogène", 0.5, QDate(2000, 1, 1), QVariant(), "", 7});
        window = std::make_unique<QWidget>();
        window->setWindowTitle("LISTE DES ETATS");
        grid = new Grid(window.get());
        grid->setObjectName("cxGrid1");
        grid->setDataset(data.get());
        grid->setColumns({{"ID", "N°", 40},
                          {"NAME", "Désignation", 200},
                          {.field = "PRICE", .caption = "Prix", .width = 90, .format = "0.00"},
                          {"DAY", "Date", 90},
                          {"STAMP", "Saisi le", 120},
                          {.field = "NOTE", .caption = "Note", .width = 90, .visible = false},
                          {.field = "QTY", .caption = "Qté", .width = 50, .format = "0"}});
        grid->setFilterRowVisible(true);
        grid->resize(800, 300);
        window->resize(800, 300);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        tester = std::make_unique<QAbstractItemModelTester>(
            grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const QString& name : files())
            QFile::remove(path(name));
    }
    void cleanup() {
        tester.reset();
        window.reset();
        data.reset();
        kit::DialogService::install(std::make_unique<kit::WidgetDialogService>());
    }

    void exportsWhatTheGridShows_data() {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QVector<Row>>("expected");
        const Row heading{"N°", "Désignation", "Prix", "Date", "Saisi le", "Qté"};
        const Row one{
            1.0, "Véhicule léger", 1234.5, QDate(2024, 2, 29), QDateTime(QDate(2024, 3, 1), QTime(8, 30)),
            3.0};
        const Row two{2.0, kArabic, 10.25, QDate(1999, 12, 31), QVariant(), 0.0};
        const Row three{
            3.0, "Pelle hydraulique", QVariant(), QVariant(), QDateTime(QDate(2020, 1, 1), QTime(0, 0, 1)),
            -2.0};
        const Row four{4.0, "Groupe électrogène", 0.5, QDate(2000, 1, 1), QVariant(), 7.0};
        QTest::newRow("every row, hidden column out")
            << Setup([](Grid&) {}) << QVector<Row>{heading, one, two, three, four};
        QTest::newRow("filter over all columns")
            << Setup([](Grid& g) { g.setFilterText("electro"); }) << QVector<Row>{heading, four};
        QTest::newRow("filter on the shown amount")
            << Setup([](Grid& g) { g.setFilterText("10,25"); }) << QVector<Row>{heading, two};
        QTest::newRow("column filters") << Setup([](Grid& g) {
            g.setFilterMode(Grid::FilterMode::PerColumn);
            g.setColumnFilterText("NAME", "e");
            g.setColumnFilterText("DAY", "2000");
        }) << QVector<Row>{heading, four};
        QTest::newRow("filter leaving nothing")
            << Setup([](Grid& g) { g.setFilterText("zzz"); }) << QVector<Row>{heading};
        QTest::newRow("column hidden by the user")
            << Setup([](Grid& g) { g.setColumnVisible("PRICE", false); })
            << QVector<Row>{
                   {"N°", "Désignation", "Date", "Saisi le", "Qté"},
                   {1.0, "Véhicule léger", QDate(2024, 2, 29), QDateTime(QDate(2024, 3, 1), QTime(8, 30)),
                    3.0},
                   {2.0, kArabic, QDate(1999, 12, 31), QVariant(), 0.0},
                   {3.0, "Pelle hydraulique", QVariant(), QDateTime(QDate(2020, 1, 1), QTime(0, 0, 1)), -2.0},
                   {4.0, "Groupe électrogène", QDate(2000, 1, 1), QVariant(), 7.0}};
        QTest::newRow("hidden column shown, columns moved")
            << Setup([](Grid& g) {
                   g.setColumnVisible("NOTE", true);
                   g.setFilterText("pelle");
                   QHeaderView* header = g.view()->horizontalHeader();
                   header->moveSection(header->visualIndex(6), 0); // Qté first
                   header->moveSection(header->visualIndex(1), 6); // Désignation last
               })
            << QVector<Row>{{"Qté", "N°", "Prix", "Date", "Saisi le", "Note", "Désignation"},
                            {-2.0, 3.0, QVariant(), QVariant(), QDateTime(QDate(2020, 1, 1), QTime(0, 0, 1)),
                             "x", "Pelle hydraulique"}};
    }
    void exportsWhatTheGridShows() {
        QFETCH(Setup, setup);
        QFETCH(QVector<Row>, expected);
        setup(*grid);
        const QString file = path("liste.xlsx");
        dialogs->answerPath(file);
        exportFromMenu();
        const int rows = int(expected.size()) - 1;
        QCOMPARE(dialogs->lastMessage(), rows > 1
                                             ? QString("%1 lignes exportées vers « %2 ».").arg(rows).arg(file)
                                             : QString("%1 ligne exportée vers « %2 ».").arg(rows).arg(file));
        const sheets::Table back = readBack(file);
        QCOMPARE(back.sheetName, QString("LISTE DES ETATS"));
        QCOMPARE(described(back.rows), described(expected));
        QCOMPARE(files(), QStringList{"liste.xlsx"});
    }

    // The row under the mouse becomes current, as in the screens' own menus.
    void rightClickMakesTheRowCurrent() {
        data->setCurrentRow(0);
        const QPoint at = grid->rowRect(2).center();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, grid->view()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid->view()->viewport(), &click);
        QCOMPARE(data->currentRow(), 2);
        QTRY_VERIFY(grid->contextMenu()->isVisible());
        grid->contextMenu()->hide();
    }

    // A screen's own menu keeps its entries and gets the export after them.
    void screenMenuGetsTheExport() {
        auto* menu = new QMenu(grid);
        menu->setObjectName("PopupMenu1");
        menu->addAction("Modifier");
        grid->setContextMenu(menu);
        QCOMPARE(grid->contextMenu(), menu);
        QCOMPARE(menu->actions().first()->text(), QString("Modifier"));
        QCOMPARE(menu->actions().last(), grid->exportAction());
        QTRY_VERIFY(!grid->findChild<QMenu*>("gridMenu"));
    }

    void offeredNameFollowsTheCaptionAndTheDate() {
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        grid->view()->setFocus();
        dialogs->answerPath(path("sans extension"));
        QTest::keyClick(grid->view(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(dialogs->shown().size(), 2);
        const ScriptedDialogs::Shown offered = dialogs->shown().first();
        QCOMPARE(offered.kind, QString("save"));
        QCOMPARE(offered.title, QString("Exporter vers Excel"));
        QCOMPARE(QFileInfo(offered.text).fileName(),
                 QString("LISTE DES ETATS %1.xlsx").arg(QDate::currentDate().toString("yyyy-MM-dd")));
        QCOMPARE(files(), QStringList{"sans extension.xlsx"});
        QCOMPARE(readBack(path("sans extension.xlsx")).rowCount(), 5);

        // The next export starts in the folder of the last one, under a caption of its own.
        grid->setExportCaption("Bons : 2024/2025");
        dialogs->clear();
        grid->exportToExcel(); // no answer: the chooser was cancelled
        QCOMPARE(dialogs->shown().size(), 1);
        QCOMPARE(dialogs->shown().first().text,
                 QDir(dir.path())
                     .filePath(
                         QString("Bons 2024 2025 %1.xlsx").arg(QDate::currentDate().toString("yyyy-MM-dd"))));
        QCOMPARE(files(), QStringList{"sans extension.xlsx"});
    }

    void suffixAddedOverAnExistingFileAsksFirst_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("kept") << QMessageBox::No;
        QTest::newRow("replaced") << QMessageBox::Yes;
    }
    void suffixAddedOverAnExistingFileAsksFirst() {
        QFETCH(QMessageBox::StandardButton, answer);
        QVERIFY(writeFile(path("liste.xlsx"), "ancien"));
        dialogs->answerPath(path("liste"));
        dialogs->answer(answer);
        grid->exportToExcel();
        QVERIFY(dialogs->messages().first().startsWith("Le fichier"));
        QCOMPARE(fileBytes(path("liste.xlsx")) == "ancien", answer == QMessageBox::No);
        QCOMPARE(files(), QStringList{"liste.xlsx"});
    }

    void failedWriteKeepsTheFileAndSaysWhy() {
        const QString file = path("absent/liste.xlsx");
        dialogs->answerPath(file);
        grid->exportToExcel();
        QCOMPARE(dialogs->shown().last().icon, kit::DialogService::Icon::Warning);
        QVERIFY2(dialogs->lastMessage().startsWith("Impossible d'écrire le classeur"),
                 qPrintable(dialogs->lastMessage()));
        QVERIFY(dialogs->lastMessage().contains("n'existe pas"));

        // A folder closed to writing: the file there stays as it was.
        QTemporaryDir closed;
        const QString kept = QDir(closed.path()).filePath("liste.xlsx");
        QVERIFY(writeFile(kept, "ancien"));
        ClosedFolder lock(closed.path());
        if (!lock.isClosed())
            QSKIP("this machine lets every folder be written");
        dialogs->clear();
        dialogs->answerPath(kept);
        grid->exportToExcel();
        const QStringList left = QDir(closed.path()).entryList(QDir::Files | QDir::Hidden);
        lock.open();
        QCOMPARE(dialogs->shown().last().icon, kit::DialogService::Icon::Warning);
        QVERIFY2(dialogs->lastMessage().contains("n'accepte pas d'écriture"),
                 qPrintable(dialogs->lastMessage()));
        QCOMPARE(fileBytes(kept), QByteArray("ancien"));
        QCOMPARE(left, QStringList{"liste.xlsx"});
    }

    void lockedGridDoesNotExport() {
        grid->setLocked(true);
        dialogs->answerPath(path("liste.xlsx"));
        grid->exportAction()->trigger();
        QVERIFY(dialogs->shown().isEmpty());
        QVERIFY(files().isEmpty());
    }

    // Long work: the progress dialog lets the user stop, while the rows are written or while
    // the workbook is compressed after them, and a list reloaded meanwhile stops it too; none
    // leaves a file or touches the one it would have replaced.
    void stoppedExportLeavesTheOldFile_data() {
        QTest::addColumn<QString>("stop");
        QTest::newRow("cancelled while writing rows") << "rows";
        QTest::newRow("cancelled while compressing") << "compression";
        QTest::newRow("list changed") << "change";
    }
    void stoppedExportLeavesTheOldFile() {
        QFETCH(QString, stop);
        auto big = std::make_unique<da::Dataset>(
            "LISTE", QStringList{"ID", "NAME", "PRICE", "DAY", "STAMP", "NOTE", "QTY"});
        const int count = 300000;
        for (int r = 0; r < count; ++r)
            big->appendRow({r + 10, QString("Ligne %1").arg(r), r * 0.5, QDate(2020, 1, 1).addDays(r % 3000),
                            QVariant(), "", r});
        grid->setDataset(big.get());
        data.swap(big);
        QVERIFY(writeFile(path("liste.xlsx"), "ancien"));
        int cancelledAt = -1; // where the bar stood when "Annuler" was clicked
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (stop == "change") {
                watch.stop();
                data->appendRow({999999, "ajoutée"});
                return;
            }
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!progress || (stop == "compression" && progress->value() <= count))
                return;
            watch.stop();
            cancelledAt = progress->value();
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        });
        watch.start(stop == "change" ? 100 : 5);
        dialogs->answerPath(path("liste.xlsx"));
        grid->exportToExcel();
        if (stop == "change") {
            QCOMPARE(dialogs->lastMessage(),
                     QString("La liste a changé pendant l'exportation : rien n'a été écrit."));
        } else {
            QVERIFY(cancelledAt >= 0);
            QCOMPARE(cancelledAt > count, stop == "compression");
            QCOMPARE(dialogs->messages(), QStringList());
        }
        QCOMPARE(fileBytes(path("liste.xlsx")), QByteArray("ancien"));
        QCOMPARE(files(), QStringList{"liste.xlsx"});
    }
};

QTEST_MAIN(TestGridExport)
#include "tst_grid_export.moc"
