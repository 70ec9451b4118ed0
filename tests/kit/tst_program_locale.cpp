// Amounts and quantities read and show the French way whatever the desktop's regional
// settings, unless REPARATION_LOCALE chooses another locale. Each case starts this program
// again under one desktop locale; applied as at start, the program's locale then decides what a
// box, a grid's cell and footer, a printed document and an Excel export show and read.
#include "kit/AmountBox.h"
#include "kit/Grid.h"
#include "kit/GridExport.h"
#include "kit/ProgramLocale.h"
#include "report/Report.h"
#include "report/ReportTestKit.h"
#include "sheets/SheetReader.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// With this argument, main prints what the program shows instead of running the tests; each test
// case starts this same executable with it.
constexpr char kShowNumbers[] = "--show-numbers";

// An invalid or null value prints as "refusé". Any other value prints to fifteen significant
// digits with a point, since QString::number ignores the locale, for example 1234567.89.
QString number(const QVariant& value) {
    return value.isValid() && !value.isNull() ? QString::number(value.toDouble(), 'g', 15)
                                              : QStringLiteral("refusé");
}

// A fresh box for each text keeps one typed value from affecting the next.
QString typedInBox(const QString& text) {
    kit::AmountBox box;
    box.setText(text);
    return number(box.value());
}

// What the program shows and reads, one "what: text" line each, printed by the program started
// again under the desktop locale the case chose.
QStringList shownNumbers() {
    // The locale is applied first, as at start, so every box, grid, document and export below uses
    // the program's locale.
    kit::applyProgramLocale();
    // Each expected list begins with this name, for example "C" for a C.UTF-8 desktop.
    QStringList lines{QStringLiteral("desktop: ") + QLocale::system().name()};

    kit::AmountBox box;
    // 1342860.75 is the sum of the two amounts below, 1339774.35 + 3086.4, so the box and the grid
    // total should show the same digits.
    box.setAmount(1342860.75);
    lines << QStringLiteral("box shows: ") + box.text();
    // The four texts are French grouping with spaces, English grouping with commas, English
    // grouping with decimals, and a bare point.
    for (const QString& typed : {QStringLiteral("1 234 567,89"), QStringLiteral("2,500,000"),
                                 QStringLiteral("1,234,567.89"), QStringLiteral("2.5")})
        lines << QStringLiteral("box reads %1: %2").arg(typed, typedInBox(typed));

    // A register's lines: a quantity as stored, without a format, beside amounts.
    da::Dataset data(QStringLiteral("d"), {QStringLiteral("QTE"), QStringLiteral("MONTANT")});
    data.appendRow({2.5, 1339774.35});
    data.appendRow({1.0, 3086.4});
    kit::Grid grid;
    grid.setDataset(&data);
    // The quantity column has no format, so its cell shows only the locale's decimal separator.
    // The amount column uses "0.00".
    grid.setColumns({{QStringLiteral("QTE"), QStringLiteral("Quantité"), 70},
                     {.field = QStringLiteral("MONTANT"),
                      .caption = QStringLiteral("Montant"),
                      .width = 95,
                      .format = QStringLiteral("0.00")}});
    // The footer sums MONTANT through "0.00", so it shows the same figure the box shows.
    grid.setSummaries({{QStringLiteral("MONTANT"), kit::GridSummary::Sum, QStringLiteral("0.00")}});
    // Cells are read through the grid's model, as a view would read them.
    const QAbstractItemModel* model = grid.model();
    lines << QStringLiteral("grid quantity: ") + model->index(0, 0).data().toString()
          << QStringLiteral("grid amount: ") + model->index(0, 1).data().toString()
          << QStringLiteral("grid total: ") + grid.summaryText(QStringLiteral("MONTANT"));

    report::Report document;
    // A title band holds the amount written through "#,##0.00 DA" and the quantity with no format.
    // The document is the only place where grouping appears in the French results.
    document.definition().bands = {kit_test::band(
        report::Band::Type::ReportTitle, QStringLiteral("Title"), 10,
        {kit_test::textObject(QStringLiteral("Montant"), 0, 0, 180, 8, QStringLiteral("[d.\"MONTANT\"]"),
                              QStringLiteral("#,##0.00 DA")),
         kit_test::textObject(QStringLiteral("Quantite"), 0, 8, 180, 8, QStringLiteral("[d.\"QTE\"]"))})};
    document.bind(&data);
    // When preparing fails, the errors take the place of the texts, so the comparison shows why it
    // failed.
    const bool prepared = document.prepare();
    lines << QStringLiteral("document: ") +
                 (prepared ? kit_test::allTexts(document.prepared()).join(QLatin1String(" | "))
                           : document.errors().join(QLatin1String(" | ")));

    // The temporary folder and the workbook inside it are removed when the function returns.
    QTemporaryDir folder;
    const QString workbook = folder.filePath(QStringLiteral("lignes.xlsx"));
    const kit::GridExportResult exported = kit::exportGrid(grid, workbook, QStringLiteral("Lignes"));
    // Row 1 of the sheet read back holds the first dataset line. Its expected 2.5 and 1339774.35
    // are the same under every locale, so the export stores numbers rather than locale text.
    const sheets::ReadResult back = sheets::read(workbook);
    lines << QStringLiteral("workbook: ") +
                 (exported.status == kit::GridExportResult::Status::Written && back.ok()
                      ? QStringLiteral("%1 %2").arg(number(back.table.cell(1, 0)),
                                                    number(back.table.cell(1, 1)))
                      : exported.error + back.error);
    return lines;
}

// The stream writes UTF-8 so that "refusé" and the narrow no-break space reach the parent process
// unchanged.
int printShownNumbers() {
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    out << shownNumbers().join(QLatin1Char('\n')) << Qt::endl;
    return 0;
}

// What a French office reads everywhere: a comma before the decimals, no thousands separator
// but in documents, where it is the narrow no-break space.
QStringList french(const QString& desktop) {
    // Under French, a text with spaces reads as a number and English commas are refused, but a
    // bare point such as "2.5" is still read.
    return {QStringLiteral("desktop: ") + desktop,
            QStringLiteral("box shows: 1342860,75"),
            QStringLiteral("box reads 1 234 567,89: 1234567.89"),
            QStringLiteral("box reads 2,500,000: refusé"),
            QStringLiteral("box reads 1,234,567.89: refusé"),
            QStringLiteral("box reads 2.5: 2.5"),
            QStringLiteral("grid quantity: 2,5"),
            QStringLiteral("grid amount: 1339774,35"),
            QStringLiteral("grid total: 1342860,75"),
            QStringLiteral("document: 1\u202F339\u202F774,35 DA | 2,5"),
            QStringLiteral("workbook: 2.5 1339774.35")};
}

} // namespace

class TestProgramLocale : public QObject {
    Q_OBJECT

private slots:
    // desktop fills every locale variable of the child process, and setting fills the program's
    // own locale variable. An empty setting and the unknown "xx_YY" both give the French results.
    void sameNumbersOnEveryDesktop_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("C") << "C.UTF-8"
                           << "" << french("C");
        QTest::newRow("fr_FR") << "fr_FR.UTF-8"
                               << "" << french("fr_FR");
        QTest::newRow("ar_DZ") << "ar_DZ.UTF-8"
                               << "" << french("ar_DZ");
        QTest::newRow("en_US") << "en_US.UTF-8"
                               << "" << french("en_US");
        QTest::newRow("unknown setting") << "en_US.UTF-8"
                                         << "xx_YY" << french("en_US");
        // Choosing en_US reverses which texts the box reads: commas group the thousands and a
        // space-grouped comma text is refused.
        QTest::newRow("en_US chosen") << "C.UTF-8"
                                      << "en_US"
                                      << QStringList{"desktop: C",
                                                     "box shows: 1342860.75",
                                                     "box reads 1 234 567,89: refusé",
                                                     "box reads 2,500,000: 2500000",
                                                     "box reads 1,234,567.89: 1234567.89",
                                                     "box reads 2.5: 2.5",
                                                     "grid quantity: 2.5",
                                                     "grid amount: 1339774.35",
                                                     "grid total: 1342860.75",
                                                     "document: 1,339,774.35 DA | 2.5",
                                                     "workbook: 2.5 1339774.35"};
        // "system" follows the desktop locale, here ar_DZ. Under it even "2.5" is refused, and the
        // document groups with points.
        QTest::newRow("desktop's own chosen") << "ar_DZ.UTF-8"
                                              << "system"
                                              << QStringList{"desktop: ar_DZ",
                                                             "box shows: 1342860,75",
                                                             "box reads 1 234 567,89: refusé",
                                                             "box reads 2,500,000: refusé",
                                                             "box reads 1,234,567.89: refusé",
                                                             "box reads 2.5: refusé",
                                                             "grid quantity: 2,5",
                                                             "grid amount: 1339774,35",
                                                             "grid total: 1342860,75",
                                                             "document: 1.339.774,35 DA | 2,5",
                                                             "workbook: 2.5 1339774.35"};
    }

    void sameNumbersOnEveryDesktop() {
        QFETCH(QString, desktop);
        QFETCH(QString, setting);
        QFETCH(QStringList, expected);
        // The child starts from the real environment so it can still run, and then the locale
        // variables are overridden.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES", "LANG"})
            environment.insert(QString::fromLatin1(variable), desktop);
        // LANGUAGE is removed so that only the variables set here shape the child's locale.
        environment.remove(QStringLiteral("LANGUAGE"));
        environment.insert(QString::fromLatin1(kit::kLocaleVariable), setting);
        // The offscreen platform lets the child create widgets without a display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kShowNumbers)});
        // The child is given up to two minutes to finish before the case fails.
        QVERIFY(program.waitForFinished(120000));
        QCOMPARE(program.exitCode(), 0);
        // Skipping empty parts drops the empty piece left by the final newline.
        const QStringList shown =
            QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(shown, expected);
    }
};

// The application is built before either path because both create widgets.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The child path returns here, before any test object is made.
    if (argc > 1 && qstrcmp(argv[1], kShowNumbers) == 0)
        return printShownNumbers();
    // Each row of sameNumbersOnEveryDesktop starts one child process and compares its printed
    // lines.
    TestProgramLocale test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_program_locale.moc"
