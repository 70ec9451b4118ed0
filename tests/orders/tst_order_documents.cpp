// The documents of a repair order: which template prints, what the templates are handed, and
// how they hold up on real orders (many lines, long names, grown texts).
#include "../report/ReportTestKit.h"
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "dataaccess/Connection.h"
#include "dataaccess/Dataset.h"
#include "orders/OrderDocuments.h"
#include "report/DesignerHook.h"
#include "report/DesignerWindow.h"
#include "report/PreviewWindow.h"
#include "report/TemplateXml.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <numeric>

using Document = orders::OrderDocuments::Document;
using Template = orders::OrderDocuments::Template;

Q_DECLARE_METATYPE(Document)

namespace {

// The fields the order register hands its documents.
const QStringList kOrderFields{"ID_REPARATION",
                               "NUM_BON_COMMANDE",
                               "DATE_BON_COMMANDE",
                               "DATE_ACHEVEMENT",
                               "TYPE_REPARATION",
                               "NOM_ENTRETIEN",
                               "MONTANT_REPARATION",
                               "OBSERVATION_REPARATION",
                               "NUM_REPARATION",
                               "LEB_SUBDIVISION",
                               "IMATRTICULE_VEHICULE",
                               "NOM_VEHICULE",
                               "NOM_CHAUFFEUR",
                               "ID_ENTRETIEN",
                               "INTERNE",
                               "EXTERNE",
                               "MODE_PAIMENT",
                               "DATE_PAIMENT",
                               "NUM_CHEQUE",
                               "NUM_FACTURE",
                               "LETTRE_FACTURE",
                               "DATE_FACTURE",
                               "TYPE_VEHICULE",
                               "INT_EXT",
                               "NOM_ENTRETIEN_INTERNE",
                               "MAT_SERIE",
                               "NOM_ENTRETIEN_1",
                               "ADRESSE_ENTRETIEN",
                               "TEL_ENTRETIEN",
                               "FAX_ENTRETIEN",
                               "ACTIVITE_ENTRETIEN",
                               "RC_ENTRETIEN",
                               "NIF_ENTRETIEN",
                               "NIS_ENTRETIEN",
                               "ART_ENTRETIEN",
                               "NATURE_ENTRETIEN",
                               "RIB_ENTRETIEN",
                               "BANQUE_ENTRETIEN"};
const QStringList kLineFields{
    "ID_RP",        "ID_REPARATION", "ID_PIECES",         "LIB_PIECES",         "PRIX_U_PIECES",
    "QTE_PIECES",   "TVA_PIECES",    "MONTANT_HT_PIECES", "MONTANT_TTC_PIECES", "OBSERVATION_PIECES",
    "LIB_PIECES_1", "UNITE_PIECES",  "TYPE_REP"};

// One order with its lines, as the register holds it.
struct Order {
    da::Dataset orders{QStringLiteral("BON_SUIVI"), kOrderFields};
    da::Dataset lines{QStringLiteral("Liste_operation"), kLineFields};
    da::Dataset externalLines{QStringLiteral("Liste_operation_externe"), kLineFields};

    explicit Order(const QString& maintenanceType, int id = 41) {
        orders.appendRow();
        const QVariantHash values{{"ID_REPARATION", id},
                                  {"NUM_REPARATION", "M-2026-041"},
                                  {"NUM_BON_COMMANDE", "BC-118"},
                                  {"DATE_BON_COMMANDE", QDate(2026, 3, 2)},
                                  {"DATE_ACHEVEMENT", QDate(2026, 3, 9)},
                                  {"NOM_VEHICULE", "CAMION BENNE SONACOME"},
                                  {"IMATRTICULE_VEHICULE", "01234-112-19"},
                                  {"LEB_SUBDIVISION", "SUBDIVISION DE SÉTIF"},
                                  {"NOM_CHAUFFEUR", "BENALI AHMED"},
                                  {"INT_EXT", maintenanceType},
                                  {"NUM_FACTURE", "F-77"},
                                  {"DATE_FACTURE", QDate(2026, 3, 12)},
                                  {"MODE_PAIMENT", "Cheque"},
                                  {"LETTRE_FACTURE", "Mille dinars"}};
        for (auto it = values.begin(); it != values.end(); ++it)
            orders.setValue(0, it.key(), it.value());
        if (maintenanceType != QLatin1String("interne")) {
            set("ID_ENTRETIEN", 3);
            set("NOM_ENTRETIEN", "GARAGE EL AMEL");
            set("NOM_ENTRETIEN_1", "GARAGE EL AMEL");
        }
        if (maintenanceType.startsWith(QLatin1String("interne")))
            set("NOM_ENTRETIEN_INTERNE", "ATELIER CENTRAL");
        orders.first();
    }
    void set(const QString& field, const QVariant& value) { orders.setValue(0, field, value); }

    void addLine(const QString& label, double quantity, double price, const QString& type = "Interne",
                 const QString& observation = {}) {
        const int id = lines.count() + 1;
        for (da::Dataset* set : {&lines, &externalLines}) {
            if (set == &externalLines && type != QLatin1String("Externe"))
                continue;
            const int row = set->appendRow();
            set->setValue(row, "ID_RP", id);
            set->setValue(row, "ID_REPARATION", orders.field("ID_REPARATION"));
            set->setValue(row, "ID_PIECES", id);
            set->setValue(row, "LIB_PIECES", label);
            set->setValue(row, "LIB_PIECES_1", label);
            set->setValue(row, "QTE_PIECES", quantity);
            set->setValue(row, "PRIX_U_PIECES", price);
            set->setValue(row, "TVA_PIECES", 19);
            set->setValue(row, "MONTANT_HT_PIECES", quantity * price);
            set->setValue(row, "MONTANT_TTC_PIECES", quantity * price * 1.19);
            set->setValue(row, "UNITE_PIECES", "U");
            set->setValue(row, "TYPE_REP", type);
            set->setValue(row, "OBSERVATION_PIECES", observation);
        }
        lines.first();
        externalLines.first();
    }
};

// An order as long as real ones get: 36 lines with designations of 80 characters and more, some
// in Arabic, a vehicle and a subdivision whose names fill their columns. Every third line is
// outside work when the order has both sides.
void fillLongOrder(Order& order) {
    order.set("NOM_VEHICULE", QStringLiteral("CAMION BENNE SONACOME K120 — تجهيز الأشغال الطرقية"));
    order.set("LEB_SUBDIVISION", QStringLiteral("SUBDIVISION DES TRAVAUX PUBLICS DE AIN OULMENE ET DES "
                                                "COMMUNES RATTACHEES (مقاطعة عين ولمان)"));
    order.set("NOM_CHAUFFEUR", QStringLiteral("BENALI AHMED MOHAMED EL AMINE"));
    const QString type = order.orders.text("INT_EXT");
    for (int i = 1; i <= 36; ++i) {
        const QString label =
            i % 5 == 0 ? QStringLiteral("تغيير زيت المحرك و المرشحات — vidange complète du moteur et "
                                        "remplacement des filtres %1")
                             .arg(i)
                       : QStringLiteral("Remplacement du kit d'embrayage complet (disque, mécanisme et butée "
                                        "hydraulique) ligne %1")
                             .arg(i);
        const QString side =
            type == QLatin1String("externe") || (type == QLatin1String("interne et externe") && i % 3 == 0)
                ? QStringLiteral("Externe")
                : QStringLiteral("Interne");
        order.addLine(label, i % 4 + 1, 12500.5 * i, side,
                      i % 7 == 0 ? QStringLiteral("Pièce d'origine") : QString());
    }
}

std::vector<report::TextItem> textItems(const report::Page& page) {
    std::vector<report::TextItem> texts;
    page.forEachItem([&](const report::Item& item) {
        if (const auto* text = std::get_if<report::TextItem>(&item); text && !text->lines.isEmpty())
            texts.push_back(*text);
    });
    return texts;
}

QString joined(const report::TextItem& text) {
    QStringList lines;
    for (const auto& line : text.lines)
        lines << line.text;
    return lines.join(QLatin1Char(' '));
}

const report::TextItem* findText(const std::vector<report::TextItem>& texts, const QString& start) {
    for (const auto& text : texts)
        if (joined(text).startsWith(start))
            return &text;
    return nullptr;
}

// The line numbers printed under the "N°" head of each page, in order; fails the test when a
// number comes above the heads of its page.
QList<int> lineNumbers(const report::PreparedReport& prepared) {
    QList<int> numbers;
    for (const auto& page : prepared.pages) {
        const auto texts = textItems(page);
        const auto head = std::find_if(texts.begin(), texts.end(),
                                       [](const report::TextItem& text) { return joined(text) == "N°"; });
        if (head == texts.end())
            continue;
        for (const auto& text : texts) {
            bool isNumber = false;
            const int number = joined(text).toInt(&isNumber);
            if (isNumber && qAbs(text.rect.left() - head->rect.left()) < 0.5 &&
                text.rect.top() > head->rect.top()) {
                if (text.rect.top() < head->rect.bottom() - 0.001)
                    return {};
                numbers << number;
            }
        }
    }
    return numbers;
}

QString withoutSpaces(QString text) {
    return text.remove(QRegularExpression("\\s"));
}

// Reads a spreadsheet export: its texts, and each number with the characters it is shown with
// and the width of its column (JSON on standard output).
const char* const kSheetReader =
    "import json, re, sys, zipfile\n"
    "z = zipfile.ZipFile(sys.argv[1])\n"
    "shared = [re.sub(r'<[^>]+>', '', s) for s in re.findall(r'<si>(.*?)</si>', "
    "z.read('xl/sharedStrings.xml').decode('utf-8'), re.S)]\n"
    "sheet = z.read('xl/worksheets/sheet1.xml').decode('utf-8')\n"
    "widths = {}\n"
    "for first, last, width in re.findall(r'<col min=\"(\\d+)\" max=\"(\\d+)\" width=\"([0-9.]+)\"', "
    "sheet):\n"
    "    for c in range(int(first), int(last) + 1):\n"
    "        widths[c] = float(width)\n"
    "def column(ref):\n"
    "    n = 0\n"
    "    for ch in re.match(r'[A-Z]+', ref).group(0):\n"
    "        n = n * 26 + ord(ch) - 64\n"
    "    return n\n"
    "styles = z.read('xl/styles.xml').decode('utf-8')\n"
    "codes = dict(re.findall(r'<numFmt numFmtId=\"(\\d+)\" formatCode=\"([^\"]*)\"', styles))\n"
    "xfs = re.findall(r'<xf [^>]*?numFmtId=\"(\\d+)\"', re.search(r'<cellXfs[^>]*>(.*?)</cellXfs>', styles, "
    "re.S).group(1))\n"
    "texts, numbers = [], []\n"
    "for ref, attrs, value in re.findall(r'<c r=\"([A-Z]+[0-9]+)\"([^>]*)><v>([^<]*)</v></c>', sheet):\n"
    "    if 't=\"s\"' in attrs:\n"
    "        texts.append(shared[int(value)])\n"
    "        continue\n"
    "    style = re.search(r's=\"(\\d+)\"', attrs)\n"
    "    code = codes.get(xfs[int(style.group(1))], '') if style else ''\n"
    "    digits = len(str(int(abs(float(value)))))\n"
    "    shown = digits + ((digits - 1) // 3 if '#,##' in code else 0) + (3 if '.00' in code else 0)\n"
    "    numbers.append([value, shown, widths.get(column(ref), 8.43)])\n"
    "print(json.dumps({'texts': texts, 'numbers': numbers}))\n";

} // namespace

class TestOrderDocuments : public QObject {
    Q_OBJECT
    TestSite site_;
    std::unique_ptr<da::Connection> connection_;
    ScriptedDialogs* dialogs_ = nullptr;
    QString previousDir_;

    QString etat(const QString& file) const { return QDir(site_.site().etatDir()).filePath(file); }

private slots:
    void initTestCase() {
        site_.addWorkingFolder(QStringLiteral("ATELIER.TRV"), true);
        site_.addTemplateDatabase(); // with the starting templates in etat/
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(site_.path());
        connection_ = site_.connect();
        dialogs_ = ScriptedDialogs::install();
    }
    void cleanupTestCase() {
        connection_.reset();
        QDir::setCurrent(previousDir_);
    }

    // The invoice follows the maintenance type of the order under the cursor.
    void invoiceChoice_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("file");
        QTest::newRow("interne") << "interne"
                                 << "facture.fr3";
        QTest::newRow("externe") << "externe"
                                 << "facture_externe.fr3";
        QTest::newRow("both") << "interne et externe"
                              << "facture_externe.fr3";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("other") << "Interne"
                               << "";
    }
    void invoiceChoice() {
        QFETCH(QString, type);
        QFETCH(QString, file);
        Order order(type);
        order.addLine("Vidange moteur", 1, 1000);
        orders::OrderDocuments documents(*connection_, nullptr);
        documents.bind(&order.orders, &order.lines, &order.externalLines);
        QCOMPARE(documents.templateFileFor(Document::Invoice), file);
        QCOMPARE(documents.prepare(Document::Invoice), !file.isEmpty());
        if (file.isEmpty()) {
            QCOMPARE(documents.report().pageCount(), 0);
            // The preview of nothing opens no window and says nothing.
            dialogs_->clear();
            documents.preview(Document::Invoice);
            QVERIFY(dialogs_->shown().isEmpty());
        } else {
            QCOMPARE(QFileInfo(documents.report().fileName()).fileName(), file);
        }
    }

    // Each document runs on exactly the four datasets the register hands, with their fields:
    // an unknown dataset or field would be reported by the report.
    void bindings_data() {
        QTest::addColumn<Document>("document");
        QTest::addColumn<QString>("type");
        QTest::newRow("with prices") << Document::RepairWithPrices << "externe";
        QTest::newRow("without prices") << Document::RepairWithoutPrices << "externe";
        QTest::newRow("invoice") << Document::Invoice << "interne";
        QTest::newRow("outside-work invoice") << Document::Invoice << "interne et externe";
        QTest::newRow("voucher") << Document::Voucher << "externe";
    }
    void bindings() {
        QFETCH(Document, document);
        QFETCH(QString, type);
        Order order(type);
        order.addLine("Plaquettes de frein", 2, 3500, "Externe");
        orders::OrderDocuments documents(*connection_, nullptr);
        documents.bind(&order.orders, &order.lines, &order.externalLines);
        QVERIFY2(documents.prepare(document), qPrintable(documents.report().errors().join('\n')));
        QVERIFY(documents.report().pageCount() >= 1);
        QCOMPARE(documents.report().bindings().names().size(), 4);
        for (const char* name : {"BON_SUIVI1", "piece_temp1", "piece_temp_externe1", "entete1"})
            QVERIFY2(documents.report().bindings().find(name), name);
    }

    // Every [dataset."FIELD"] of the order templates names one of the four datasets and one of
    // its fields, the designer's template included (it is not printed, so the report would not
    // tell).
    void templateFields_data() {
        QTest::addColumn<QString>("file");
        for (const char* file : {"bon_suivi.fr3", "bon_suivi_sans_prix.fr3", "facture.fr3",
                                 "facture_externe.fr3", "decharge.fr3", "decharge_suivi.fr3"})
            QTest::newRow(file) << QString::fromLatin1(file);
    }
    void templateFields() {
        QFETCH(QString, file);
        QFile source(etat(file));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(source.readAll()).replace("&quot;", "\"");
        da::Dataset company(connection_.get(), "entete1", "select * from ENTREPRISE");
        company.open();
        const QHash<QString, QStringList> fields{{"BON_SUIVI1", kOrderFields},
                                                 {"PIECE_TEMP1", kLineFields},
                                                 {"PIECE_TEMP_EXTERNE1", kLineFields},
                                                 {"ENTETE1", company.fieldNames()}};
        static const QRegularExpression reference(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)\\.\"([^\"]+)\""));
        int found = 0;
        for (auto match = reference.globalMatch(text); match.hasNext();) {
            const auto m = match.next();
            const QString dataset = m.captured(1).toUpper();
            QVERIFY2(fields.contains(dataset), qPrintable(file + ": " + m.captured(0)));
            QVERIFY2(fields.value(dataset).contains(m.captured(2), Qt::CaseInsensitive),
                     qPrintable(file + ": " + m.captured(0)));
            ++found;
        }
        QVERIFY(found > 0);
    }

    // The documents head with the company used by default, else with the first one.
    void companyRow_data() {
        QTest::addColumn<QString>("flagged"); // key of the row flagged 'True', empty for none
        QTest::addColumn<QString>("expected");
        QTest::newRow("second flagged") << "2"
                                        << "ENTREPRISE DES TRAVAUX ROUTIERS DE SÉTIF";
        QTest::newRow("first flagged") << "1"
                                       << "DIRECTION DES TRAVAUX PUBLICS DE LA WILAYA DE SÉTIF";
        QTest::newRow("none flagged") << ""
                                      << "DIRECTION DES TRAVAUX PUBLICS DE LA WILAYA DE SÉTIF";
    }
    void companyRow() {
        QFETCH(QString, flagged);
        QFETCH(QString, expected);
        connection_->execute("update ENTREPRISE set UTILISE_PAR_DEFOUT = iif(cast(CLE_ENTREPRISE as "
                             "varchar(10)) = :k, 'True', 'False')",
                             {{"k", flagged}});
        Order order("externe");
        order.addLine("Vidange moteur", 1, 1000, "Externe");
        orders::OrderDocuments documents(*connection_, nullptr);
        documents.bind(&order.orders, &order.lines, &order.externalLines);
        for (Document document : {Document::RepairWithPrices, Document::RepairWithoutPrices,
                                  Document::Invoice, Document::Voucher}) {
            QVERIFY2(documents.prepare(document), qPrintable(documents.report().errors().join('\n')));
            QCOMPARE(documents.company()->text("RAISON_SOCIALE"), expected);
            const QStringList page = kit_test::pageTexts(documents.report().prepared().pages.front());
            QVERIFY2(page.contains(expected), qPrintable(documents.report().fileName()));
            const QString other = expected.startsWith("DIRECTION")
                                      ? "ENTREPRISE DES TRAVAUX ROUTIERS DE SÉTIF"
                                      : "DIRECTION DES TRAVAUX PUBLICS DE LA WILAYA DE SÉTIF";
            QVERIFY(!page.contains(other));
        }
        connection_->execute("update ENTREPRISE set UTILISE_PAR_DEFOUT = iif(CLE_ENTREPRISE = 2, 'True', "
                             "'False')");
    }

    // A missing template prints an empty report and says nothing; an unreadable one says so,
    // even once the report is prepared.
    void templateProblems() {
        Order order("interne");
        order.addLine("Vidange moteur", 1, 1000);
        orders::OrderDocuments documents(*connection_, nullptr);
        documents.bind(&order.orders, &order.lines, &order.externalLines);
        const QString path = etat("decharge.fr3");
        QFile::rename(path, path + ".bak");
        QVERIFY(documents.prepare(Document::Voucher));
        QCOMPARE(documents.report().pageCount(), 0);
        QVERIFY(documents.report().errors().isEmpty());
        {
            QFile broken(path);
            QVERIFY(broken.open(QIODevice::WriteOnly));
            broken.write("<report version=\"1\"><band");
        }
        QVERIFY(!documents.prepare(Document::Voucher));
        QVERIFY(!documents.report().errors().isEmpty());
        // The preview says so before it opens, empty.
        dialogs_->clear();
        int shownPages = -1;
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [&shownPages, timer] {
            auto* preview = qobject_cast<report::PreviewWindow*>(QApplication::activeModalWidget());
            if (!preview || !preview->isVisible())
                return;
            timer->stop();
            shownPages = preview->pageCount();
            preview->accept();
        });
        timer->start();
        documents.preview(Document::Voucher);
        delete timer;
        QCOMPARE(shownPages, 0);
        QCOMPARE(dialogs_->messages().size(), 1);
        QVERIFY2(dialogs_->lastMessage().contains("decharge.fr3"), qPrintable(dialogs_->lastMessage()));
        QFile::remove(path);
        QFile::rename(path + ".bak", path);
    }

    // A long order: every page carries the order's identity and the column heads above its
    // lines, every line is printed once, and no text is cut anywhere.
    void longOrder_data() {
        QTest::addColumn<Document>("document");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("identity");
        QTest::addColumn<QString>("head");
        QTest::addColumn<int>("lines");
        QTest::newRow("with prices") << Document::RepairWithPrices << "interne et externe"
                                     << "BON N° : 41"
                                     << "Opération" << 36;
        QTest::newRow("without prices") << Document::RepairWithoutPrices << "interne et externe"
                                        << "BON N° : 41"
                                        << "Opération" << 36;
        QTest::newRow("invoice") << Document::Invoice << "interne"
                                 << "Bon de réparation N° 41"
                                 << "Désignation" << 36;
        QTest::newRow("outside-work invoice") << Document::Invoice << "externe"
                                              << "Bon de réparation N° 41"
                                              << "Désignation" << 36;
        QTest::newRow("voucher") << Document::Voucher << "interne et externe"
                                 << "Bon N° 41"
                                 << "Opération" << 36;
    }
    void longOrder() {
        QFETCH(Document, document);
        QFETCH(QString, type);
        QFETCH(QString, identity);
        QFETCH(QString, head);
        QFETCH(int, lines);
        Order order(type);
        fillLongOrder(order);
        orders::OrderDocuments documents(*connection_, nullptr);
        documents.bind(&order.orders, &order.lines, &order.externalLines);
        QVERIFY2(documents.prepare(document), qPrintable(documents.report().errors().join('\n')));
        const auto& pages = documents.report().prepared().pages;
        QVERIFY(pages.size() >= 2);
        for (size_t p = 0; p < pages.size(); ++p) {
            const QString where = QStringLiteral("%1, page %2").arg(QTest::currentDataTag()).arg(p + 1);
            const auto texts = textItems(pages[p]);
            const report::TextItem* vehicle = findText(texts, "CAMION BENNE SONACOME K120");
            QVERIFY2(findText(texts, identity) && vehicle && findText(texts, "01234-112-19") &&
                         findText(texts, head),
                     qPrintable(where));
            QVERIFY2(joined(*vehicle).contains("تجهيز الأشغال الطرقية"), qPrintable(where));
            for (const auto& text : texts)
                QVERIFY2(!text.clip, qPrintable(where + ": " + joined(text)));
        }
        QList<int> expected(lines);
        std::iota(expected.begin(), expected.end(), 1);
        QCOMPARE(lineNumbers(documents.report().prepared()), expected);
        // The long subdivision is printed whole.
        QVERIFY(withoutSpaces(kit_test::pageTexts(pages.front()).join(' '))
                    .contains(withoutSpaces(order.orders.text("LEB_SUBDIVISION"))));
    }

    // The amount in words growing to several lines takes what is below it down with it.
    void grownWordsPushPaymentDown_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("words");
        const QString longWords = QStringLiteral(
            "Un million deux cent trente-quatre mille cinq cent soixante-sept dinars et quatre-vingt-neuf "
            "centimes, toutes taxes comprises, payable au compte de l'entreprise");
        QTest::newRow("invoice, one line") << "interne"
                                           << "Mille dinars";
        QTest::newRow("invoice, two lines") << "interne" << longWords;
        QTest::newRow("outside-work invoice, two lines") << "externe" << longWords;
    }
    void grownWordsPushPaymentDown() {
        QFETCH(QString, type);
        QFETCH(QString, words);
        Order order(type);
        order.set("LETTRE_FACTURE", words);
        order.addLine("Vidange moteur", 1, 1000, type == "externe" ? "Externe" : "Interne");
        orders::OrderDocuments documents(*connection_, nullptr);
        documents.bind(&order.orders, &order.lines, &order.externalLines);
        QVERIFY2(documents.prepare(Document::Invoice), qPrintable(documents.report().errors().join('\n')));
        const auto texts = textItems(documents.report().prepared().pages.back());
        const report::TextItem* amount = findText(texts, words.left(20));
        const report::TextItem* payment = findText(texts, "Mode de paiement : Cheque");
        QVERIFY(amount && payment);
        QCOMPARE(amount->lines.size() > 1, words.size() > 100);
        QVERIFY(!amount->clip);
        const double lastBaseline = amount->lines.last().baseline.y();
        QVERIFY2(payment->lines.first().baseline.y() - lastBaseline > 3,
                 qPrintable(QString("%1 / %2").arg(payment->lines.first().baseline.y()).arg(lastBaseline)));
    }

    // The internal invoice names the workshop, and has no provider box nor an invoice number
    // caption with nothing after it.
    void internalInvoiceNamesTheWorkshop() {
        Order order("interne");
        order.set("NUM_FACTURE", QVariant());
        order.set("DATE_FACTURE", QVariant());
        order.set("NOM_ENTRETIEN_INTERNE", "ATELIER CENTRAL — SECTION MÉCANIQUE ET FREINAGE");
        order.addLine("Vidange moteur", 1, 1000);
        orders::OrderDocuments documents(*connection_, nullptr);
        documents.bind(&order.orders, &order.lines, &order.externalLines);
        QVERIFY2(documents.prepare(Document::Invoice), qPrintable(documents.report().errors().join('\n')));
        const QStringList texts = kit_test::allTexts(documents.report().prepared());
        QVERIFY(texts.contains("ATELIER CENTRAL — SECTION MÉCANIQUE ET FREINAGE"));
        for (const QString& text : texts) {
            QVERIFY2(!text.contains("Prestataire"), qPrintable(text));
            QVERIFY2(!text.trimmed().startsWith("du"), qPrintable(text));
        }
        QCOMPARE(texts.count("N°"), 1); // the column head, and no invoice number caption
        // With its number and date, the invoice says both.
        order.set("NUM_FACTURE", "F-77");
        order.set("DATE_FACTURE", QDate(2026, 3, 12));
        QVERIFY(documents.prepare(Document::Invoice));
        QVERIFY(kit_test::allTexts(documents.report().prepared()).contains("N° F-77   du   12/03/2026"));
    }

    // The words are typed for the whole order: beside the outside work of an order that has both
    // sides they are given with the order's amount they state, never as the invoice's sum.
    void amountInWordsOfAnOrderWithBothSides_data() {
        QTest::addColumn<QString>("type");
        QTest::newRow("externe") << "externe";
        QTest::newRow("both") << "interne et externe";
    }
    void amountInWordsOfAnOrderWithBothSides() {
        QFETCH(QString, type);
        Order order(type);
        order.set("MONTANT_REPARATION", 47825.0);
        order.set("LETTRE_FACTURE", "Quarante-sept mille huit cent vingt-cinq dinars");
        order.addLine("Vidange moteur", 1, 22825);
        order.addLine("Plaquettes de frein", 1, 25000, "Externe");
        orders::OrderDocuments documents(*connection_, nullptr);
        documents.bind(&order.orders, &order.lines, &order.externalLines);
        QVERIFY2(documents.prepare(Document::Invoice), qPrintable(documents.report().errors().join('\n')));
        const QStringList texts = kit_test::allTexts(documents.report().prepared());
        QVERIFY(texts.contains("Quarante-sept mille huit cent vingt-cinq dinars"));
        const QString prefix = "Montant total du bon de réparation, travaux internes compris : ";
        const QStringList stated = texts.filter(prefix);
        if (type == "externe") {
            // All of the order is outside work: the words state the invoice's sum.
            QVERIFY(texts.contains("Arrêtée la présente facture à la somme de :"));
            QVERIFY(stated.isEmpty());
            return;
        }
        QVERIFY(!texts.contains("Arrêtée la présente facture à la somme de :"));
        QCOMPARE(stated.size(), 1);
        QVERIFY(stated.first().startsWith(prefix) && stated.first().endsWith(", soit :"));
        QCOMPARE(kit_test::parseAmount(stated.first().mid(prefix.size()).chopped(8)), 47825.0);
    }

    // An order with only internal lines: the outside-work lines are empty, and the outside-work
    // invoice prints its heads and nothing under them.
    void orderWithOnlyInternalLines() {
        QStringList columns = kOrderFields.mid(0, kOrderFields.indexOf("NOM_ENTRETIEN_1"));
        for (const QString& provider : kOrderFields.mid(columns.size()))
            columns << QStringLiteral("(select %1 from ENTRETIEN where REPARATION.ID_ENTRETIEN = "
                                      "ENTRETIEN.ID_ENTRETIEN)")
                           .arg(provider == "NOM_ENTRETIEN_1" ? "NOM_ENTRETIEN" : provider);
        da::Dataset orders(connection_.get(), "BON_SUIVI",
                           "select " + columns.join(", ") + " from REPARATION where ID_REPARATION = :P");
        const QString lineSql =
            "select ID_RP, ID_REPARATION, ID_PIECES, LIB_PIECES, PRIX_U_PIECES, QTE_PIECES, TVA_PIECES, "
            "MONTANT_HT_PIECES,UNITE_PIECES,TYPE_REP, MONTANT_TTC_PIECES, OBSERVATION_PIECES, (select "
            "LIB_PIECES from PIECES where PIECES.ID_PIECES = REPARATION_PIECES.ID_PIECES) as LIB_PIECES_1 "
            "from REPARATION_PIECES where ID_REPARATION = :P ";
        da::Dataset lines(connection_.get(), "Liste_operation", lineSql + "order by TYPE_REP desc");
        da::Dataset external(connection_.get(), "Liste_operation_externe",
                             lineSql + "and (TYPE_REP ='Externe') order by TYPE_REP");
        const int id =
            connection_
                ->scalar(
                    "select min(ID_REPARATION) from REPARATION r where not exists (select 1 from "
                    "REPARATION_PIECES p where p.ID_REPARATION = r.ID_REPARATION and p.TYPE_REP <> "
                    "'Interne') "
                    "and exists (select 1 from REPARATION_PIECES p where p.ID_REPARATION = r.ID_REPARATION)")
                .toInt();
        QVERIFY(id > 0);
        for (da::Dataset* set : {&orders, &lines, &external}) {
            set->setParam("P", id);
            set->open();
        }
        QVERIFY(lines.count() > 0);
        QVERIFY(external.isEmpty());
        orders::OrderDocuments documents(*connection_, nullptr);
        documents.bind(&orders, &lines, &external);
        QVERIFY(documents.prepare(Document::RepairWithPrices));
        QCOMPARE(lineNumbers(documents.report().prepared()).size(), lines.count());
        orders.setValue(0, "INT_EXT", "externe");
        QVERIFY2(documents.prepare(Document::Invoice), qPrintable(documents.report().errors().join('\n')));
        const QStringList texts = kit_test::allTexts(documents.report().prepared());
        QVERIFY(texts.contains("Désignation"));
        QVERIFY(lineNumbers(documents.report().prepared()).isEmpty());
    }

    // The spreadsheet of a long order: the page furniture stays out, and every amount's column
    // is wide enough to show it.
    void spreadsheet_data() {
        QTest::addColumn<Document>("document");
        QTest::addColumn<QString>("type");
        QTest::newRow("with prices") << Document::RepairWithPrices << "interne et externe";
        QTest::newRow("invoice") << Document::Invoice << "interne";
    }
    void spreadsheet() {
        QFETCH(Document, document);
        QFETCH(QString, type);
        const QString python = QStandardPaths::findExecutable("python3");
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        Order order(type);
        fillLongOrder(order);
        orders::OrderDocuments documents(*connection_, nullptr);
        documents.bind(&order.orders, &order.lines, &order.externalLines);
        QVERIFY(documents.prepare(document));
        QTemporaryDir dir;
        const QString path = dir.filePath("bon.xlsx");
        QVERIFY2(documents.report().exportXlsx(path), qPrintable(documents.report().errors().join('\n')));
        const char* script = kSheetReader;
        QProcess reader;
        reader.start(python, {"-c", script, path});
        QVERIFY(reader.waitForFinished(30000));
        const QJsonObject sheet = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        QVERIFY2(!sheet.isEmpty(), reader.readAllStandardError().constData());
        int heads = 0;
        for (const auto& text : sheet.value("texts").toArray()) {
            QVERIFY2(!text.toString().startsWith("Imprimé le"), qPrintable(text.toString()));
            QVERIFY2(!text.toString().contains("Page "), qPrintable(text.toString()));
            heads += text.toString() == "N°";
        }
        QCOMPARE(heads, 1); // the heads once, not once per page
        const QJsonArray numbers = sheet.value("numbers").toArray();
        QVERIFY(numbers.size() > 36);
        for (const auto& cell : numbers) {
            // Wider than the characters the value is shown with, or Excel shows "###".
            const QJsonArray c = cell.toArray();
            QVERIFY2(c.at(2).toDouble() > c.at(1).toInt(),
                     qPrintable(QString("%1 in %2").arg(c.at(0).toString()).arg(c.at(2).toDouble())));
        }
    }

    // The program's designer lists the datasets under the names the templates use, the company
    // identity with its fields although no print has read it yet.
    void designerListsTheTemplatesNames() {
        Order order("externe");
        orders::OrderDocuments documents(*connection_, nullptr);
        documents.bind(&order.orders, &order.lines, &order.externalLines);
        report::installDesignerAsDefault();
        QHash<QString, int> listed;
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [&listed, timer] {
            auto* window = qobject_cast<report::DesignerWindow*>(QApplication::activeModalWidget());
            if (!window || !window->isVisible())
                return;
            timer->stop();
            if (auto* fields = window->findChild<QTreeWidget*>())
                for (int i = 0; i < fields->topLevelItemCount(); ++i)
                    listed.insert(fields->topLevelItem(i)->text(0), fields->topLevelItem(i)->childCount());
            window->reject();
        });
        timer->start();
        documents.design(Template::Invoice);
        delete timer;
        report::Report::setDefaultDesigner({});
        QCOMPARE(listed.size(), 4);
        QCOMPARE(listed.value("BON_SUIVI1"), kOrderFields.size());
        QCOMPARE(listed.value("piece_temp1"), kLineFields.size());
        QCOMPARE(listed.value("piece_temp_externe1"), kLineFields.size());
        QVERIFY(listed.value("entete1") > 20);
    }

    // The designer opens on the template of the command, with the four datasets.
    void design_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("file");
        QTest::newRow("with prices") << int(Template::RepairWithPrices) << "bon_suivi.fr3";
        QTest::newRow("without prices") << int(Template::RepairWithoutPrices) << "bon_suivi_sans_prix.fr3";
        QTest::newRow("invoice") << int(Template::Invoice) << "facture.fr3";
        QTest::newRow("voucher") << int(Template::Voucher) << "decharge.fr3";
        QTest::newRow("follow-up discharge") << int(Template::FollowUpDischarge) << "decharge_suivi.fr3";
    }
    void design() {
        QFETCH(int, which);
        QFETCH(QString, file);
        Order order("externe");
        orders::OrderDocuments documents(*connection_, nullptr);
        documents.bind(&order.orders, &order.lines, &order.externalLines);
        QString opened;
        QStringList datasets;
        report::Report::setDefaultDesigner([&](report::Report& report, QWidget*) {
            opened = QFileInfo(report.fileName()).fileName();
            datasets = report.bindings().names();
            return false;
        });
        documents.design(Template(which));
        report::Report::setDefaultDesigner({});
        QCOMPARE(opened, file);
        QCOMPARE(datasets.size(), 4);
        QVERIFY(!documents.report().definition().isEmpty());
    }
};

QTEST_MAIN(TestOrderDocuments)
#include "tst_order_documents.moc"
