/*
 * Renders the starting report templates and the statistics windows to PNG files from a working
 * folder's data, and registers the windows the snapshot mode can build. renderReportSnapshots
 * loads each template and passes it to bindSampleReportData, which picks its datasets by the
 * template's base name. It then prepares the template and renders page 0, collecting one text per
 * failure. renderWindowSheets then drives TF_Fiches_Suivi and TF_Fiches_Suivi2 through their own
 * print preparation, so the same sheets are also checked as those windows bind them. The dates
 * fixed in 2025 and 2026 keep the output independent of the current date.
 */
#include "reports/ReportSnapshots.h"

#include "core/Base_agence.h"
#include "core/CompanyIdentity.h"
#include "core/SiteFolder.h"
#include "core/Snapshot.h"
#include "dataaccess/Dataset.h"
#include "kit/DateBox.h"
#include "kit/TextBox.h"
#include "report/PreviewWindow.h"
#include "report/Report.h"
#include "reports/U_Fiches_Suivi.h"
#include "reports/U_Fiches_Suivi2.h"
#include "reports/U_Tableau_Bord.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

// The order set of the order documents: each order with its outside maintainer. The left join
// keeps orders that have no maintainer, with null maintainer columns. The rows come in order-date
// order, and bindSampleReportData moves the cursor onto one order with locate().
const char* kOrderSql =
    "select r.ID_REPARATION, r.NUM_BON_COMMANDE, r.DATE_BON_COMMANDE, r.DATE_ACHEVEMENT, r.TYPE_REPARATION, "
    "r.NOM_ENTRETIEN, r.MONTANT_REPARATION, r.OBSERVATION_REPARATION, r.NUM_REPARATION, r.LEB_SUBDIVISION, "
    "r.IMATRTICULE_VEHICULE, r.NOM_VEHICULE, r.NOM_CHAUFFEUR, r.ID_ENTRETIEN, r.INTERNE, r.EXTERNE, "
    "r.MODE_PAIMENT, r.DATE_PAIMENT, r.NUM_CHEQUE, r.NUM_FACTURE, r.LETTRE_FACTURE, r.DATE_FACTURE, "
    "r.TYPE_VEHICULE, r.INT_EXT, r.NOM_ENTRETIEN_INTERNE, r.MAT_SERIE, e.NOM_ENTRETIEN, e.ADRESSE_ENTRETIEN, "
    "e.TEL_ENTRETIEN, e.FAX_ENTRETIEN, e.ACTIVITE_ENTRETIEN, e.RC_ENTRETIEN, e.NIF_ENTRETIEN, "
    "e.NIS_ENTRETIEN, "
    "e.ART_ENTRETIEN, e.NATURE_ENTRETIEN, e.RIB_ENTRETIEN, e.BANQUE_ENTRETIEN "
    "from REPARATION r left join ENTRETIEN e on e.ID_ENTRETIEN = r.ID_ENTRETIEN order by r.DATE_BON_COMMANDE";

// The part lines of one order. :P is the order id, and %1 receives the rest of the where clause
// and the order by; bindSampleReportData fills it with arg(). For example, "and (TYPE_REP
// ='Externe') order by TYPE_REP, ID_RP" keeps the outside lines only.
const char* kLinesSql =
    "select ID_RP, ID_REPARATION, ID_PIECES, LIB_PIECES, PRIX_U_PIECES, QTE_PIECES, TVA_PIECES, "
    "MONTANT_HT_PIECES, UNITE_PIECES, TYPE_REP, MONTANT_TTC_PIECES, OBSERVATION_PIECES, "
    "(select LIB_PIECES from PIECES where PIECES.ID_PIECES = REPARATION_PIECES.ID_PIECES) as LIB_PIECES "
    "from REPARATION_PIECES where ID_REPARATION = :P %1";

// The same join the statistics window lists (kJoin with kOrder) but with no date range, so every
// part line of all time, oldest completion first.
const char* kStatisticsSql = "select * from REPARATION,reparation_pieces where (reparation.ID_REPARATION = "
                             "reparation_pieces.ID_REPARATION) order by DATE_ACHEVEMENT ASC";

// One row per part id with its summed quantity as tot_qte and its catalogue label, for the
// consumption list template.
const char* kConsumptionSql =
    "select ID_PIECES,sum(QTE_PIECES)as tot_qte,(select LIBELLE_PIECES from BIB_PIECES where "
    "BIB_PIECES.ID_PIECES = REPARATION_PIECES.ID_PIECES ) as LIBELLE_PIECES from REPARATION_PIECES group by "
    "ID_PIECES";

// The parts catalogue with each part's family name; the left join keeps parts that have no family,
// with a null family name.
const char* kPartsSql =
    "select b.ID_PIECES, b.LIBELLE_PIECES, b.OBSERVATION_PIECES, b.REF_PIECES, "
    "b.ID_FAMILLIE_PIECES, b.UNITE_PIECES, f.FAMILLIE_PIECES from BIB_PIECES b "
    "left join FAMILLIES_PIECES f on f.ID_FAMILLIE_PIECES = b.ID_FAMILLIE_PIECES order by b.ID_PIECES";

// Creates a dataset under the name the template refers to and sets every parameter before open(),
// so the query runs with them. The dataset is a child of owner and is deleted with it.
da::Dataset* opened(da::Connection& connection, QObject* owner, const QString& name, const QString& sql,
                    const QVariantHash& params = {}) {
    auto* dataset = new da::Dataset(&connection, name, sql, owner);
    for (auto it = params.begin(); it != params.end(); ++it)
        dataset->setParam(it.key(), it.value());
    dataset->open();
    return dataset;
}

// Keeps a report alive as long as the window showing it.
class ReportHolder : public QObject {
public:
    using QObject::QObject;
    // Lives exactly as long as the holder; the PreviewWindow factory makes the holder a child of
    // the window that shows this report.
    report::Report report;
};

// The statistics window with every line of 2025 and 2026 listed in the given scope.
TF_Fiches_Suivi* statisticsWindow(da::Connection& connection, TF_Fiches_Suivi::Scope scope) {
    // The window is shown before its scope and dates are set, because the first showEvent sets
    // both date boxes to today and opens a listing; dates set before show() would be overwritten.
    auto* window = new TF_Fiches_Suivi(connection);
    window->resize(1280, 640);
    window->show();
    window->setScope(scope);
    window->findChild<kit::DateBox*>(QStringLiteral("cxDateEdit2"))->setDate(QDate(2025, 1, 1));
    window->findChild<kit::DateBox*>(QStringLiteral("cxDateEdit3"))->setDate(QDate(2026, 12, 31));
    // Only the All scope can list all time, since listAllTime returns at once otherwise. The other
    // scopes list 2025-01-01 to 2026-12-31 for the first subdivision or vehicle that
    // chooseFirstWhenEmpty picks.
    if (scope == TF_Fiches_Suivi::Scope::All)
        window->listAllTime();
    else
        window->searchMonth();
    return window;
}

// The first page of every statistics sheet as each print menu titles it, and of the
// consumption list, printed from their windows.
void renderWindowSheets(const QString& dir, da::Connection& connection, QStringList& problems) {
    using Menu = TF_Fiches_Suivi::PrintMenu;
    using Sheet = TF_Fiches_Suivi::Sheet;
    // Owned here so the window is deleted when the sheets are written.
    std::unique_ptr<TF_Fiches_Suivi> window(statisticsWindow(connection, TF_Fiches_Suivi::Scope::All));
    // setCurrentText does not emit activated, so chooseMonth leaves the date boxes alone. The
    // month and the year only reach the sheets through fillPeriodSets, as mois_periode and
    // annee_bon1.
    window->findChild<QComboBox*>(QStringLiteral("cxComboBox1"))->setCurrentText(QStringLiteral("janvier"));
    window->findChild<kit::TextBox*>(QStringLiteral("cxTextEdit1"))->setText(QStringLiteral("2025"));
    const QList<std::pair<Menu, QString>> menus{{Menu::Period, QStringLiteral("periode")},
                                                {Menu::Month, QStringLiteral("mois")},
                                                {Menu::Year, QStringLiteral("annee")}};
    const QList<std::pair<Sheet, QString>> sheets{{Sheet::All, QStringLiteral("tous")},
                                                  {Sheet::BySubdivision, QStringLiteral("subdivision")},
                                                  {Sheet::ByVehicle, QStringLiteral("vehicule")}};
    // Nine images, three menus by three sheets, named for example
    // TF_Fiches_Suivi_mois_vehicule.png.
    for (const auto& [menu, menuName] : menus)
        for (const auto& [sheet, sheetName] : sheets) {
            const QString name = QStringLiteral("TF_Fiches_Suivi_%1_%2").arg(menuName, sheetName);
            // A failed prepare is recorded with the report's errors, and rendering is still
            // attempted; a failed render adds a second entry for the same sheet.
            if (!window->prepareSheet(menu, sheet))
                problems << name + QStringLiteral(" : ") +
                                window->report().errors().join(QStringLiteral(" / "));
            if (!window->report().renderPage(0, QDir(dir).filePath(name + QStringLiteral(".png"))))
                problems << name + QStringLiteral(" : image non écrite");
        }
    // Never shown: filter() fills its rows and prepareList() builds the list from them.
    TF_Fiches_Suivi2 consumption(connection);
    consumption.filter();
    if (!consumption.prepareList())
        problems << QStringLiteral("TF_Fiches_Suivi2 : ") +
                        consumption.report().errors().join(QStringLiteral(" / "));
    if (!consumption.report().renderPage(0, QDir(dir).filePath(QStringLiteral("TF_Fiches_Suivi2_liste.png"))))
        problems << QStringLiteral("TF_Fiches_Suivi2 : image non écrite");
}

// The dashboard over the sample's second year, which it compares with the first.
TF_Tableau_Bord* dashboard(da::Connection& connection, Qt::LayoutDirection direction) {
    // Computed at once with computeNow, so the window holds its figures before it is captured.
    auto* window = new TF_Tableau_Bord(connection);
    window->setLayoutDirection(direction);
    window->resize(1360, 1500);
    window->setRange(QDate(2026, 1, 1), QDate(2026, 12, 31));
    window->computeNow();
    return window;
}

} // namespace

// File names as they are looked up in etatDir; renderReportSnapshots renders them in this order.
QStringList startingTemplateNames() {
    return {QStringLiteral("bon_suivi.fr3"),
            QStringLiteral("bon_suivi_sans_prix.fr3"),
            QStringLiteral("facture.fr3"),
            QStringLiteral("facture_externe.fr3"),
            QStringLiteral("decharge.fr3"),
            QStringLiteral("decharge_suivi.fr3"),
            QStringLiteral("liste_operation.fr3"),
            QStringLiteral("liste_operation_subdivision.fr3"),
            QStringLiteral("liste_operation_vehicule.fr3"),
            QStringLiteral("liste_operation2.fr3"),
            QStringLiteral("Liste_pieces.fr3")};
}

// Dispatches on the lowercased base name, for example "Liste_pieces.fr3" gives "liste_pieces".
// "liste_operation2" is tested before the "liste_operation" prefix below, since it also starts
// with that prefix and would otherwise get the statistics sets.
void bindSampleReportData(report::Report& report, da::Connection& connection, QObject* owner,
                          const QString& templateName, int order) {
    const QString name = QFileInfo(templateName).completeBaseName().toLower();
    if (name == QLatin1String("liste_pieces")) {
        report.bind(opened(connection, owner, QStringLiteral("BIB_PIECES1"), QString::fromLatin1(kPartsSql)));
        return;
    }
    if (name == QLatin1String("liste_operation2")) {
        report.bind(opened(connection, owner, QStringLiteral("Liste_operation"),
                           QString::fromLatin1(kConsumptionSql)));
        return;
    }
    // The company identity is left closed: the report opens it when a template uses it.
    report.bind(companyIdentity(connection, QStringLiteral("entete1"), owner));
    // The three statistics templates get every line plus one-row period sets for January 2025. The
    // sets use the names and fields that TF_Fiches_Suivi binds (data_bon, annee_bon2,
    // periode_bon).
    if (name.startsWith(QLatin1String("liste_operation"))) {
        report.bind(opened(connection, owner, QStringLiteral("Liste_operation"),
                           QString::fromLatin1(kStatisticsSql)));
        auto* period = new da::Dataset(
            QStringLiteral("data_bon"),
            {QStringLiteral("Da1"), QStringLiteral("da2"), QStringLiteral("mois_periode")}, owner);
        period->appendRow();
        period->setValue(0, QStringLiteral("Da1"), QDate(2025, 1, 1));
        period->setValue(0, QStringLiteral("da2"), QDate(2025, 1, 31));
        period->setValue(0, QStringLiteral("mois_periode"), QStringLiteral("janvier"));
        auto* year = new da::Dataset(QStringLiteral("annee_bon2"), {QStringLiteral("annee_bon1")}, owner);
        year->appendRow();
        year->setValue(0, QStringLiteral("annee_bon1"), QStringLiteral("2025"));
        auto* range = new da::Dataset(QStringLiteral("periode_bon"),
                                      {QStringLiteral("Du"), QStringLiteral("Au")}, owner);
        range->appendRow();
        range->setValue(0, QStringLiteral("Du"), QDate(2025, 1, 1));
        range->setValue(0, QStringLiteral("Au"), QDate(2025, 1, 31));
        report.bind(period);
        report.bind(year);
        report.bind(range);
        return;
    }
    // Opened on every order; the cursor is then moved to the requested one, while the two line
    // sets are filtered to it through :P.
    auto* orders = opened(connection, owner, QStringLiteral("BON_SUIVI1"), QString::fromLatin1(kOrderSql));
    orders->locate(QStringLiteral("ID_REPARATION"), order);
    report.bind(orders);
    report.bind(opened(connection, owner, QStringLiteral("piece_temp1"),
                       QString::fromLatin1(kLinesSql).arg(QStringLiteral("order by TYPE_REP desc, ID_RP")),
                       {{"P", order}}));
    report.bind(opened(connection, owner, QStringLiteral("piece_temp_externe1"),
                       QString::fromLatin1(kLinesSql).arg(
                           QStringLiteral("and (TYPE_REP ='Externe') order by TYPE_REP, ID_RP")),
                       {{"P", order}}));
}

QStringList renderReportSnapshots(const QString& dir, da::Connection& connection, const QString& etatDir) {
    QStringList problems;
    QDir().mkpath(dir);
    // The owner and the report are made anew for each template. The report is declared after the
    // owner, so it is destroyed first, and the datasets of one template are gone before the next
    // is loaded.
    for (const QString& file : startingTemplateNames()) {
        QObject owner;
        report::Report report;
        report.load(QDir(etatDir).filePath(file));
        // The invoice of internal work is shown on an internal order, the other order documents
        // on an order of outside work.
        const int order = file == QLatin1String("facture.fr3")
                              ? connection
                                    .scalar(QStringLiteral("select min(ID_REPARATION) from REPARATION where "
                                                           "INT_EXT = 'interne'"))
                                    .toInt()
                              : 2;
        // Every order document uses the same order number for its cursor and its line sets. That
        // number is the first internal order for facture.fr3 and order 2 for the others.
        bindSampleReportData(report, connection, &owner, file, order);
        // liste_operation2 is the consumption list and gets no script; the three statistics sheets
        // get this one.
        if (file.startsWith(QLatin1String("liste_operation")) &&
            file != QLatin1String("liste_operation2.fr3"))
            report.setScript(
                QStringLiteral("Memo400.visible:=false; Memo200.visible:=false;")); // the month sheet
        // As in renderWindowSheets, a failed prepare is recorded and the page is still rendered.
        if (!report.prepare())
            problems << file + QStringLiteral(" : ") + report.errors().join(QStringLiteral(" / "));
        if (!report.renderPage(
                0, QDir(dir).filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".png"))))
            problems << file + QStringLiteral(" : image non écrite");
    }
    // The window sheets go into the same folder, and their problems are appended after those of
    // the templates.
    renderWindowSheets(dir, connection, problems);
    return problems;
}

// Seven named factories; each builds its window on the data module's connection.
void registerReportSnapshots(SnapshotRegistry& registry) {
    registry.add(QStringLiteral("TF_Fiches_Suivi"), [](TDataModule1& data) {
        return statisticsWindow(data.connection(), TF_Fiches_Suivi::Scope::All);
    });
    registry.add(QStringLiteral("TF_Fiches_Suivi_Annexe"), [](TDataModule1& data) {
        return statisticsWindow(data.connection(), TF_Fiches_Suivi::Scope::Subdivision);
    });
    registry.add(QStringLiteral("TF_Fiches_Suivi_Vehicule"), [](TDataModule1& data) {
        return statisticsWindow(data.connection(), TF_Fiches_Suivi::Scope::Vehicle);
    });
    registry.add(QStringLiteral("TF_Fiches_Suivi2"), [](TDataModule1& data) {
        auto* window = new TF_Fiches_Suivi2(data.connection());
        window->resize(1000, 640);
        window->filter();
        return window;
    });
    registry.add(QStringLiteral("TF_Tableau_Bord"),
                 [](TDataModule1& data) { return dashboard(data.connection(), Qt::LeftToRight); });
    // The same dashboard laid out right to left.
    registry.add(QStringLiteral("TF_Tableau_Bord_arabe"),
                 [](TDataModule1& data) { return dashboard(data.connection(), Qt::RightToLeft); });
    registry.add(QStringLiteral("PreviewWindow"), [](TDataModule1& data) {
        // Created without a parent so that the datasets bound below, which are its children, can
        // be owned before the window exists. setParent then hands the report and its datasets to
        // the window.
        auto* holder = new ReportHolder;
        holder->report.load(QDir(SiteFolder().etatDir()).filePath(QStringLiteral("Liste_pieces.fr3")));
        // No order is given, so the default order 2 applies; the parts catalogue template does not
        // use it.
        bindSampleReportData(holder->report, data.connection(), holder, QStringLiteral("Liste_pieces.fr3"));
        holder->report.prepare();
        auto* window = new report::PreviewWindow(&holder->report);
        holder->setParent(window);
        return window;
    });
}
