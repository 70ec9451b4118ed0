// The documents of a repair order: which template prints, what the templates are handed, and
// how they hold up on real orders (many lines, long names, grown texts).
#include "../report/ReportTestKit.h"
#include "ScriptedDialogs.h"
#include "TestSite.h"
#include "dataaccess/Connection.h"
#include "dataaccess/Dataset.h"
#include "orders/OrderDocuments.h"
#include "report/TemplateXml.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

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
        QVERIFY2(documents.prepare(Document::Invoice), qPrintable(documents.report().errors().join('\n')));
        QCOMPARE(documents.company()->text("RAISON_SOCIALE"), expected);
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
        QFile::remove(path);
        QFile::rename(path + ".bak", path);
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
