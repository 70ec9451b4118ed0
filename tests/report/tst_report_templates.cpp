// The starting templates against the sample working folder, and the preview window.

#include "ReportTestKit.h"
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "report/TemplateXml.h"
#include "reports/ReportSnapshots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace report;
using namespace kit_test;

namespace {
// Finds the templates folder by locating bon_suivi.fr3 through QFINDTESTDATA and taking its
// absolute directory; every test joins its template name onto this folder, so if that one file
// moves, every lookup fails.
QString etatFolder() {
    return QFileInfo(QFINDTESTDATA("../../etat/bon_suivi.fr3")).absolutePath();
}
} // namespace

// All slots share one sample site, one database connection and one scripted dialog service, set up
// once in initTestCase; init empties the recorded dialog messages before each slot, so each slot's
// message counts start from zero.
class TestReportTemplates : public QObject {
    Q_OBJECT
    TestSite site;
    // Opened in initTestCase after the working folder is added; slots use it both to feed the
    // reports and to query sums directly for comparison.
    std::unique_ptr<da::Connection> db;
    // Null until initTestCase installs the scripted dialogs, so every slot relies on initTestCase
    // having run first.
    ScriptedDialogs* dialogs = nullptr;

private slots:
    void initTestCase() {
        dialogs = ScriptedDialogs::install();
        site.addWorkingFolder("ATELIER.TRV", true);
        db = site.connect();
    }
    // Without this, messages left by one slot would shift the counts that a later slot compares.
    void init() { dialogs->clear(); }

    void everyTemplatePreparesWithTheSampleData_data() {
        QTest::addColumn<QString>("file");
        // One data row per starting template, tagged with its file name, so a failure names the
        // template.
        for (const QString& file : startingTemplateNames())
            QTest::newRow(qPrintable(file)) << file;
    }
    void everyTemplatePreparesWithTheSampleData() {
        QFETCH(QString, file);
        const QString path = QDir(etatFolder()).filePath(file);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // Written by the engine's own writer: loading and saving gives the same bytes.
        QFile source(path);
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        ReportTemplate parsed;
        QString error;
        // The template must parse, and writing it back must give identical bytes, so any change in
        // the writer's layout or ordering fails this check for every template.
        QVERIFY2(TemplateXml::read(bytes, parsed, &error), qPrintable(error));
        QCOMPARE(TemplateXml::write(parsed), bytes);

        QObject owner;
        Report r;
        QVERIFY(r.load(path));
        // owner is declared before r, so it is destroyed after the report when the slot ends.
        bindSampleReportData(r, *db, &owner, file);
        QVERIFY2(r.prepare(), qPrintable(r.errors().join('\n')));
        QVERIFY(r.pageCount() >= 1);
        // A loose check that data really filled the pages: more than 40 characters in all, not
        // just an empty frame.
        QVERIFY(allTexts(r.prepared()).join(' ').size() > 40);
    }

    void orderDocumentShowsTheOrderAndItsTotal() {
        QObject owner;
        Report r;
        r.load(QDir(etatFolder()).filePath("bon_suivi.fr3"));
        // The last argument picks order 2, as the "BON N° : 2" check below shows.
        bindSampleReportData(r, *db, &owner, "bon_suivi.fr3", 2);
        QVERIFY(r.prepare());
        const QStringList texts = allTexts(r.prepared());
        QVERIFY(texts.contains("BON N° : 2"));
        QVERIFY(texts.contains("Camion benne 19 T"));
        QVERIFY(texts.contains("Révision générale (main d'oeuvre)\nContrôle complet"));
        // The first page keeps the template's paper size, 145 by 210.
        QCOMPARE(r.prepared().pages.front().size, QSizeF(145, 210));
        // 6800 + 2 * 9500 + 2 * 1100 + 8000
        QVERIFY(texts.contains(QLocale::system().toString(36000.0, 'f', 2)));
    }

    void invoiceTakesTheDefaultCompanyAndTheProvider() {
        QObject owner;
        Report r;
        r.load(QDir(etatFolder()).filePath("facture_externe.fr3"));
        bindSampleReportData(r, *db, &owner, "facture_externe.fr3", 2);
        QVERIFY2(r.prepare(), qPrintable(r.errors().join('\n')));
        const QString all = allTexts(r.prepared()).join('\n');
        // The default company's French and Arabic names must appear, and the other organisation's
        // name must not.
        QVERIFY(all.contains("ENTREPRISE DES TRAVAUX ROUTIERS DE SÉTIF"));
        QVERIFY(!all.contains("DIRECTION DES TRAVAUX PUBLICS"));
        QVERIFY(all.contains("مؤسسة الأشغال العمومية لولاية سطيف"));
        QVERIFY(all.contains("SARL Garage El Amel"));
        // The amount written out in words comes from the order's total.
        QVERIFY(all.contains("Quarante-deux mille quarante dinars"));
    }

    void statisticsSheetTitlesFollowTheScript() {
        QObject owner;
        Report r;
        r.load(QDir(etatFolder()).filePath("liste_operation.fr3"));
        bindSampleReportData(r, *db, &owner, "liste_operation.fr3");
        // The month menu: monthly title, the month name and the year of the first line.
        r.setScript(
            "Memo400.visible:=false; Memo200.visible:=false; Memo16.visible:=true; Memo100.visible:=true;");
        // The script set above runs during prepare, so the visibility it sets decides which titles
        // reach the pages; the checks pair each text the monthly choice should show with one it
        // should not.
        QVERIFY2(r.prepare(), qPrintable(r.errors().join('\n')));
        const QStringList texts = allTexts(r.prepared());
        QVERIFY(texts.contains("Etat Mensuel D'entretien et de Réparation du Materiel année"));
        QVERIFY(!texts.contains("Etat Annuel D'entretien et de Réparation du Materiel année"));
        QVERIFY(texts.contains("janvier"));
        QVERIFY(texts.contains("2025"));
        QVERIFY(!texts.contains("ANNEE 2025"));
        // A vehicle appears in one group only: rows are grouped whatever their order.
        QCOMPARE(texts.count("Véhicule : Camion benne 19 T"), 1);
    }

    void vehicleSheetSumsEqualTheData() {
        QObject owner;
        Report r;
        r.load(QDir(etatFolder()).filePath("liste_operation_vehicule.fr3"));
        bindSampleReportData(r, *db, &owner, "liste_operation_vehicule.fr3");
        QVERIFY(r.prepare());
        const auto sums =
            db->select("select r.NOM_VEHICULE, sum(p.QTE_PIECES * p.PRIX_U_PIECES) from REPARATION r "
                       "join REPARATION_PIECES p on p.ID_REPARATION = r.ID_REPARATION group by 1 order by 1");
        const QString all = allTexts(r.prepared()).join('\n');
        // Group separators are left out, so 12345.5 prints as "12345.50" with the system decimal
        // point.
        QLocale plain = QLocale::system();
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        // Adding the per-vehicle sums gives the grand total over every part line joined to an
        // order, which must appear once formatted.
        double total = 0;
        for (const auto& row : sums.rows) {
            total += row[1].toDouble();
            QVERIFY2(all.contains(QString("Total %1 :").arg(row[0].toString())),
                     qPrintable(row[0].toString()));
        }
        QVERIFY(all.contains(plain.toString(total, 'f', 2)));
    }

    void previewWindowNavigatesSearchesAndExports() {
        QObject owner;
        Report r;
        r.load(QDir(etatFolder()).filePath("Liste_pieces.fr3"));
        bindSampleReportData(r, *db, &owner, "Liste_pieces.fr3");
        QVERIFY(r.prepare());
        PreviewWindow window(&r);
        window.show();
        QCOMPARE(window.objectName(), QString("PreviewWindow"));
        auto* designButton = window.findChild<QPushButton*>("btnDesign");
        QVERIFY(designButton && !designButton->isEnabled()); // no designer installed: nothing to open

        window.findChild<QComboBox*>("zoomBox")->setCurrentIndex(4);
        // setCurrentIndex alone does not emit activated, which QComboBox sends only on a user
        // choice, so the signal is emitted by hand; index 4 gives zoom 1.5.
        emit window.findChild<QComboBox*>("zoomBox")->activated(4);
        QCOMPARE(window.zoom(), 1.5);

        auto* search = window.findChild<QLineEdit*>("searchEdit");
        search->setText("introuvable-xyz");
        QTest::mouseClick(window.findChild<QPushButton*>("btnSearch"), Qt::LeftButton);
        // A text that is not found gives exactly one message, which quotes the search.
        QCOMPARE(dialogs->messages(), QStringList{"Texte introuvable : « introuvable-xyz »."});
        search->setText("équilibrage");
        QTest::mouseClick(window.findChild<QPushButton*>("btnSearch"), Qt::LeftButton);
        // A text that is found adds no message, so the count stays at 1.
        QCOMPARE(dialogs->messages().size(), 1);

        QTemporaryDir dir;
        dialogs->answerPath(dir.filePath("pieces")); // the suffix is added
        QTest::mouseClick(window.findChild<QPushButton*>("btnPdf"), Qt::LeftButton);
        // Over 1000 bytes shows the export wrote real content, not an empty file.
        QVERIFY(QFileInfo(dir.filePath("pieces.pdf")).size() > 1000);
        dialogs->answerPath(dir.filePath("pieces.xlsx"));
        QTest::mouseClick(window.findChild<QPushButton*>("btnXlsx"), Qt::LeftButton);
        QVERIFY(QFileInfo(dir.filePath("pieces.xlsx")).size() > 1000);
        dialogs->answerPath(dir.filePath("pieces.rpp"));
        QTest::mouseClick(window.findChild<QPushButton*>("btnSave"), Qt::LeftButton);
        dialogs->answerPath(dir.filePath("pieces.rpp"));
        QTest::mouseClick(window.findChild<QPushButton*>("btnOpen"), Qt::LeftButton);
        // Saving and then reopening the same .rpp file must give back as many pages as the
        // prepared report.
        QCOMPARE(window.pageCount(), r.pageCount());
        dialogs->answerPrinter(false); // cancelled: nothing printed
        QTest::mouseClick(window.findChild<QPushButton*>("btnPrint"), Qt::LeftButton);
        // Still one message: cancelling the printer dialog adds none.
        QCOMPARE(dialogs->messages().size(), 1);

        // "Modifier" calls the designer and shows the template as saved there.
        bool called = false;
        // The hook stands in for the designer: it changes Memo1's text and returns true.
        r.setDesignerHook([&](Report& edited, QWidget*) {
            called = true;
            edited.definition().findObject("Memo1")->text = "CATALOGUE";
            return true;
        });
        window.goToPage(0);
        QTest::mouseClick(designButton, Qt::LeftButton);
        QVERIFY(called);
        // The window must show the edited template's output, not the pages it had before the
        // designer ran.
        QVERIFY(pageTexts(window.pages().pages.front()).contains("CATALOGUE"));
    }
};

QTEST_MAIN(TestReportTemplates)
#include "tst_report_templates.moc"
