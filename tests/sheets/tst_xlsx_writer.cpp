// A list written to XLSX reads back with the same headings and typed cells; the sheet is laid
// out for reading (bold frozen heading, column formats, widths); a file that cannot be written
// or work that stops half way leaves an existing file as it was and no partial file behind.
#include "FileHelpers.h"
#include "sheets/SheetReader.h"
#include "sheets/XlsxWriter.h"
#include "sheets/ZipPackage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using sheets::Row;
using sheets::WrittenColumn;
using sheets::XlsxWriter;

namespace {

// What a cell holds, with its type, for comparing read-back values.
QString described(const QVariant& cell) {
    if (!cell.isValid())
        return QStringLiteral("vide");
    if (cell.typeId() == QMetaType::Double)
        return QStringLiteral("nombre %1").arg(cell.toDouble(), 0, 'g', 15);
    if (cell.typeId() == QMetaType::QDateTime)
        return QStringLiteral("date-heure %1").arg(cell.toDateTime().toString(Qt::ISODateWithMs));
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(cell.typeName()), cell.toString());
}

} // namespace

class TestXlsxWriter : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }
    // Files in the folder other than those named.
    QStringList leftovers(const QStringList& expected = {}) const {
        QStringList found = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : expected)
            found.removeAll(name);
        return found;
    }

private slots:
    void init() {
        for (const QString& name : leftovers())
            QFile::remove(path(name));
    }

    void cellsReadBackWithTheirTypes_data() {
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("read");
        const QString longText = QString(40000, QLatin1Char('a'));
        // An emoji astride the limit: cut before it, never through it.
        const QString emojiAtLimit =
            QString(XlsxWriter::kMaxText - 1, QLatin1Char('b')) + QStringLiteral("😀");
        QTest::newRow("accents") << QVariant(QStringLiteral("Véhicule léger, Œillet, à terme"))
                                 << QVariant(QStringLiteral("Véhicule léger, Œillet, à terme"));
        QTest::newRow("arabic and emoji")
            << QVariant(QStringLiteral("ملحقة الجزائر 🚚")) << QVariant(QStringLiteral("ملحقة الجزائر 🚚"));
        QTest::newRow("two lines") << QVariant(QStringLiteral("Ligne 1\nLigne 2"))
                                   << QVariant(QStringLiteral("Ligne 1\nLigne 2"));
        QTest::newRow("spaces kept") << QVariant(QStringLiteral("  A  "))
                                     << QVariant(QStringLiteral("  A  "));
        QTest::newRow("text of digits stays text")
            << QVariant(QStringLiteral("00123")) << QVariant(QStringLiteral("00123"));
        QTest::newRow("control character dropped") << QVariant(QStringLiteral("A\x01"
                                                                              "B"))
                                                   << QVariant(QStringLiteral("AB"));
        QTest::newRow("integer") << QVariant(125000) << QVariant(125000.0);
        QTest::newRow("negative integer") << QVariant(qlonglong(-42)) << QVariant(-42.0);
        QTest::newRow("decimal") << QVariant(1234.56) << QVariant(1234.56);
        QTest::newRow("small decimal") << QVariant(0.005) << QVariant(0.005);
        QTest::newRow("date") << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
        QTest::newRow("first of March 1900") << QVariant(QDate(1900, 3, 1)) << QVariant(QDate(1900, 3, 1));
        QTest::newRow("date before Excel's dates")
            << QVariant(QDate(1850, 7, 14)) << QVariant(QStringLiteral("14/07/1850"));
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)))
                                   << QVariant(QDateTime(QDate(2023, 12, 31), QTime(23, 59, 58)));
        QTest::newRow("date-time with milliseconds")
            << QVariant(QDateTime(QDate(2021, 6, 1), QTime(8, 5, 3, 250)))
            << QVariant(QDateTime(QDate(2021, 6, 1), QTime(8, 5, 3, 250)));
        QTest::newRow("time") << QVariant(QTime(14, 30, 15)) << QVariant(QTime(14, 30, 15));
        QTest::newRow("true") << QVariant(true) << QVariant(true);
        QTest::newRow("false") << QVariant(false) << QVariant(false);
        QTest::newRow("empty text") << QVariant(QString()) << QVariant();
        QTest::newRow("null") << QVariant() << QVariant();
        QTest::newRow("text blob") << QVariant(QStringLiteral("Révision générale").toUtf8())
                                   << QVariant(QStringLiteral("Révision générale"));
        QTest::newRow("long text clipped")
            << QVariant(longText) << QVariant(longText.left(XlsxWriter::kMaxText));
        QTest::newRow("emoji at the limit")
            << QVariant(emojiAtLimit) << QVariant(emojiAtLimit.left(XlsxWriter::kMaxText - 1));
    }
    void cellsReadBackWithTheirTypes() {
        QFETCH(QVariant, written);
        QFETCH(QVariant, read);
        const QString file = path(QStringLiteral("cellules.xlsx"));
        // The cell sits between two others, so an empty one keeps its place.
        QString error;
        QVERIFY2(sheets::writeXlsx(
                     file, QStringLiteral("Liste"),
                     {{QStringLiteral("Avant")}, {QStringLiteral("Valeur")}, {QStringLiteral("Après")}},
                     {{QStringLiteral("x"), written, QStringLiteral("y")}}, &error),
                 qPrintable(error));
        const sheets::ReadResult back = sheets::read(file);
        QVERIFY2(back.ok(), qPrintable(back.error));
        QCOMPARE(back.table.rowCount(), 2);
        QCOMPARE(back.table.cell(0, 1).toString(), QStringLiteral("Valeur"));
        QCOMPARE(back.table.cell(1, 0).toString(), QStringLiteral("x"));
        QCOMPARE(described(back.table.cell(1, 1)), described(read));
        QCOMPARE(back.table.cell(1, 2).toString(), QStringLiteral("y"));
    }

    void wholeTableReadsBack() {
        const QString file = path(QStringLiteral("liste.xlsx"));
        QVector<Row> rows;
        for (int r = 0; r < 500; ++r)
            rows.append(
                {r + 1, QStringLiteral("Pièce n° %1").arg(r), r * 1.25, QDate(2020, 1, 1).addDays(r)});
        QString error;
        QVERIFY2(sheets::writeXlsx(file, QStringLiteral("Pièces"),
                                   {{QStringLiteral("N°"), QStringLiteral("0")},
                                    {QStringLiteral("Désignation")},
                                    {QStringLiteral("Prix"), QStringLiteral("0.00")},
                                    {QStringLiteral("Date")}},
                                   rows, &error),
                 qPrintable(error));
        const sheets::ReadResult back = sheets::read(file);
        QVERIFY2(back.ok(), qPrintable(back.error));
        QCOMPARE(back.table.sheetName, QStringLiteral("Pièces"));
        QCOMPARE(back.table.rows.first(), (Row{QStringLiteral("N°"), QStringLiteral("Désignation"),
                                               QStringLiteral("Prix"), QStringLiteral("Date")}));
        QCOMPARE(back.table.rowCount(), 501);
        for (int r = 0; r < rows.size(); ++r) {
            QCOMPARE(back.table.cell(r + 1, 0).toDouble(), double(r + 1));
            QCOMPARE(back.table.cell(r + 1, 1).toString(), rows[r][1].toString());
            QCOMPARE(back.table.cell(r + 1, 2).toDouble(), r * 1.25);
            QCOMPARE(back.table.cell(r + 1, 3).toDate(), rows[r][3].toDate());
        }
        QVERIFY(leftovers({QStringLiteral("liste.xlsx")}).isEmpty());
    }

    // The heading stays in view and stands out, amounts keep their two decimals, columns are
    // wide enough for their heading, and a filter button sits on each heading.
    void sheetIsLaidOutForReading() {
        const QString file = path(QStringLiteral("mise_en_page.xlsx"));
        QVERIFY(sheets::writeXlsx(file, QStringLiteral("Liste"),
                                  {{QStringLiteral("Désignation de la pièce détachée")},
                                   {QStringLiteral("Montant"), QStringLiteral("#,##0.00")},
                                   {QStringLiteral("Taux"), QStringLiteral("0.0%")}},
                                  {{QStringLiteral("Filtre"), 1234.5, 0.19}}));
        const sheets::ZipPackage zip(file);
        const QByteArray sheet = zip.read(QStringLiteral("xl/worksheets/sheet1.xml"));
        const QByteArray styles = zip.read(QStringLiteral("xl/styles.xml"));
        QVERIFY2(sheet.contains("ySplit=\"1\"") && sheet.contains("state=\"frozen\""), sheet.constData());
        QVERIFY(sheet.contains("<autoFilter ref=\"A1:C2\""));
        QVERIFY(styles.contains("<b/>"));
        QVERIFY(styles.contains("formatCode=\"#,##0.00\""));
        QVERIFY(!styles.contains("0.0%")); // not a list format: the number stays as stored
        const QRegularExpression firstColumn(QStringLiteral("<col min=\"1\" max=\"1\" width=\"([0-9.]+)\""));
        const QRegularExpressionMatch width = firstColumn.match(QString::fromUtf8(sheet));
        QVERIFY2(width.hasMatch(), sheet.constData());
        QVERIFY(width.captured(1).toDouble() >= 32);
    }

    void sheetNamesFollowExcelsRules_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "Statistiques"
                               << "Statistiques";
        QTest::newRow("forbidden characters") << "Liste [2024] : 01/02 *?\\"
                                              << "Liste 2024 01 02";
        QTest::newRow("too long") << "FICHE DE SUIVI DES REPARATIONS PAR VEHICULE"
                                  << "FICHE DE SUIVI DES REPARATIONS";
        QTest::newRow("apostrophes at the ends") << "'Bons'"
                                                 << "Bons";
        QTest::newRow("empty") << ""
                               << "Feuil1";
        QTest::newRow("only forbidden") << "[]"
                                        << "Feuil1";
        QTest::newRow("reserved") << "History"
                                  << "Feuil1";
        QTest::newRow("arabic") << "ملحقة"
                                << "ملحقة";
    }
    void sheetNamesFollowExcelsRules() {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QCOMPARE(XlsxWriter::sheetNameFor(caption), name);
        const QString file = path(QStringLiteral("nom.xlsx"));
        QVERIFY(sheets::writeXlsx(file, caption, {{QStringLiteral("A")}}, {{1}}));
        QCOMPARE(sheets::read(file).table.sheetName, name);
    }

    void unwritableFolderLeavesTheExistingFile_data() {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file") << true;
    }
    void unwritableFolderLeavesTheExistingFile() {
        QFETCH(bool, existing);
        QTemporaryDir closed;
        const QString file = QDir(closed.path()).filePath(QStringLiteral("liste.xlsx"));
        if (existing)
            QVERIFY(writeFile(file, "ancien contenu"));
        ClosedFolder lock(closed.path());
        if (!lock.isClosed())
            QSKIP("this machine lets every folder be written");
        QString error;
        const bool written =
            sheets::writeXlsx(file, QStringLiteral("Liste"), {{QStringLiteral("A")}}, {{1}}, &error);
        const QStringList files = QDir(closed.path()).entryList(QDir::Files | QDir::Hidden);
        lock.open();
        QVERIFY(!written);
        QVERIFY2(error.startsWith(QStringLiteral("Impossible d'écrire le classeur")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("n'accepte pas d'écriture")), qPrintable(error));
        QCOMPARE(files, existing ? QStringList{QStringLiteral("liste.xlsx")} : QStringList());
        if (existing)
            QCOMPARE(fileBytes(file), QByteArray("ancien contenu"));
    }

    void missingFolderIsReported() {
        const QString file = path(QStringLiteral("absent/liste.xlsx"));
        QString error;
        QVERIFY(!sheets::writeXlsx(file, QStringLiteral("Liste"), {{QStringLiteral("A")}}, {{1}}, &error));
        QVERIFY2(error.contains(QStringLiteral("n'existe pas")), qPrintable(error));
        QVERIFY(!QFile::exists(file));
    }

    void targetThatIsAFolderIsReported() {
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("dossier.xlsx")));
        QString error;
        QVERIFY(!sheets::writeXlsx(path(QStringLiteral("dossier.xlsx")), QStringLiteral("Liste"),
                                   {{QStringLiteral("A")}}, {{1}}, &error));
        QVERIFY2(error.contains(QStringLiteral("est un dossier")), qPrintable(error));
        QVERIFY(leftovers().isEmpty());
        QDir(path(QStringLiteral("dossier.xlsx"))).removeRecursively();
    }

    // Work stopped half way (a cancel, an error) never touches the file it would replace.
    void unfinishedWriterLeavesNothing() {
        const QString file = path(QStringLiteral("liste.xlsx"));
        QVERIFY(sheets::writeXlsx(file, QStringLiteral("Ancienne"), {{QStringLiteral("A")}}, {{1}}));
        const QByteArray before = fileBytes(file);
        // The rows' temporary file is unlinked at once: only an open handle shows it still holds its space.
        const auto openFiles = [] {
            return QDir(QStringLiteral("/proc/self/fd"))
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                .size();
        };
        const qsizetype openBefore = openFiles();
        {
            XlsxWriter writer(file, QStringLiteral("Nouvelle"),
                              {{QStringLiteral("A")}, {QStringLiteral("B")}});
            QVERIFY(writer.ok());
            for (int r = 0; r < 1000; ++r)
                QVERIFY(writer.addRow({r, QStringLiteral("ligne")}));
            QCOMPARE(writer.rowsWritten(), 1000);
        }
        QCOMPARE(fileBytes(file), before);
        QVERIFY(leftovers({QStringLiteral("liste.xlsx")}).isEmpty());
        QCOMPARE(openFiles(), openBefore);
    }

    void finishedWriterReplacesTheFileWithReadableRights() {
        const QString file = path(QStringLiteral("liste.xlsx"));
        QVERIFY(sheets::writeXlsx(file, QStringLiteral("Ancienne"), {{QStringLiteral("A")}}, {{1}}));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::WriteGroup | QFile::ReadOther);
        QVERIFY(sheets::writeXlsx(file, QStringLiteral("Nouvelle"), {{QStringLiteral("A")}}, {{2}}));
        QCOMPARE(sheets::read(file).table.sheetName, QStringLiteral("Nouvelle"));
        QVERIFY(QFileInfo(file).permissions().testFlag(QFile::WriteGroup));
        QVERIFY(QFileInfo(file).permissions().testFlag(QFile::ReadOther));
        QVERIFY(leftovers({QStringLiteral("liste.xlsx")}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestXlsxWriter)
#include "tst_xlsx_writer.moc"
