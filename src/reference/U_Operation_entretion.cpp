#include "reference/U_Operation_entretion.h"

#include "core/SiteFolder.h"
#include "dataaccess/Dataset.h"
#include "kit/ErrorDisplay.h"
#include "reference/U_famille.h"
#include "report/Report.h"

#include <QDir>
#include <QPushButton>
#include <QToolButton>

using namespace reference;

namespace {

ScreenDescription parts() {
    ScreenDescription d;
    d.className = QStringLiteral("TF_Operation_entretion");
    d.table = QStringLiteral("BIB_PIECES");
    d.keyColumn = QStringLiteral("ID_PIECES");
    d.listSql = QStringLiteral(
        "select ID_PIECES, LIBELLE_PIECES, OBSERVATION_PIECES, REF_PIECES, ID_FAMILLIE_PIECES,UNITE_PIECES, "
        "(select FAMILLIE_PIECES from FAMILLIES_PIECES where FAMILLIES_PIECES.ID_FAMILLIE_PIECES = "
        "BIB_PIECES.ID_FAMILLIE_PIECES ) from BIB_PIECES");
    d.windowCaption = QStringLiteral("Liste des Pieces");
    d.headerCaption = QStringLiteral("Liste des Pieces");
    d.deleteButtonCaption = QStringLiteral("Supprimer un pieces");
    d.deletionTitle = QStringLiteral("SUPPRIMER UNE PIECES");
    d.deletionQuestion = QStringLiteral("Voulez vous supprimer la pieces");
    d.size = QSize(900, 582);
    // Several parts of one family and unit are entered typing only reference, designation and remark.
    d.fields = {
        {.column = QStringLiteral("REF_PIECES"), .caption = QStringLiteral("Référence")},
        {.column = QStringLiteral("UNITE_PIECES"),
         .caption = QStringLiteral("Unité"),
         .kind = FieldKind::Choice,
         .choices = {QStringLiteral("P"), QStringLiteral("U"), QStringLiteral("L"), QStringLiteral("KG"),
                     QStringLiteral("M"), QStringLiteral("M2"), QStringLiteral("M3")},
         .initialText = QStringLiteral("P"),
         .kept = true,
         .col = 1},
        // No family chosen is saved as no family.
        {.column = QStringLiteral("ID_FAMILLIE_PIECES"),
         .caption = QStringLiteral("Famillie"),
         .kind = FieldKind::Lookup,
         .kept = true,
         .lookup = {.sql = QStringLiteral("select * from FAMILLIES_PIECES"),
                    .displayField = QStringLiteral("FAMILLIE_PIECES"),
                    .keyField = QStringLiteral("ID_FAMILLIE_PIECES")},
         .col = 2},
        {.column = QStringLiteral("LIBELLE_PIECES"),
         .caption = QStringLiteral("Pieces"),
         .row = 1,
         .span = 3},
        {.column = QStringLiteral("OBSERVATION_PIECES"),
         .caption = QStringLiteral("Observation"),
         .row = 2,
         .span = 3},
    };
    d.importKey = QStringLiteral("REF_PIECES");
    d.importAs(QStringLiteral("REF_PIECES"), {QStringLiteral("Réf"), QStringLiteral("Ref"),
                                              QStringLiteral("Code"), QStringLiteral("Ref pièce")});
    d.importAs(QStringLiteral("UNITE_PIECES"), {QStringLiteral("Unite"), QStringLiteral("U")});
    d.importAs(
        QStringLiteral("ID_FAMILLIE_PIECES"),
        {QStringLiteral("Famille"), QStringLiteral("Famille pièce"), QStringLiteral("Famille de pièces")});
    d.importAs(QStringLiteral("LIBELLE_PIECES"),
               {QStringLiteral("Pièce"), QStringLiteral("Désignation"), QStringLiteral("Libellé")}, true);
    d.importAs(QStringLiteral("OBSERVATION_PIECES"),
               {QStringLiteral("Observations"), QStringLiteral("Remarque")});
    d.field(QStringLiteral("UNITE_PIECES"))->coded = true;
    EntryField* family = d.field(QStringLiteral("ID_FAMILLIE_PIECES"));
    family->lookup.table = QStringLiteral("FAMILLIES_PIECES");
    family->lookup.createMissingCaption = QStringLiteral("Créer les familles manquantes");
    d.listColumns = {
        {QStringLiteral("ID_PIECES"), QStringLiteral("N°"), 60},
        {QStringLiteral("REF_PIECES"), QStringLiteral("Référence"), 140},
        {QStringLiteral("LIBELLE_PIECES"), QStringLiteral("Pieces"), 320},
        {QStringLiteral("FAMILLIE_PIECES"), QStringLiteral("Famille"), 200},
        {QStringLiteral("UNITE_PIECES"), QStringLiteral("Unité"), 70},
    };
    d.newMovesToLastRow = false;
    d.rowCount = false;
    d.firstFieldOnNew = QStringLiteral("REF_PIECES");
    d.firstFieldOnModify = QStringLiteral("LIBELLE_PIECES");
    d.enterOrder = {QStringLiteral("REF_PIECES"), QStringLiteral("UNITE_PIECES"),
                    QStringLiteral("LIBELLE_PIECES"), QStringLiteral("OBSERVATION_PIECES")};
    return d;
}

} // namespace

TF_Operation_entretion::TF_Operation_entretion(da::Connection& connection, QWidget* parent)
    : RecordMaintenanceScreen(connection, parts(), parent) {
    auto* families = new QToolButton(this);
    families->setObjectName(QStringLiteral("cxButtonFamille"));
    families->setText(QStringLiteral("..."));
    families->setToolTip(QStringLiteral("Famille de pieces"));
    families->setAccessibleName(QStringLiteral("Famille de pieces"));
    connect(families, &QToolButton::clicked, this, &TF_Operation_entretion::editFamilies);
    placeBeside(QStringLiteral("ID_FAMILLIE_PIECES"), families);

    QPushButton* print =
        addBottomButton(QStringLiteral("Liste des Pieces"), QStringLiteral("cxButtonImprimer"));
    connect(print, &QPushButton::clicked, this, &TF_Operation_entretion::printList);
}

void TF_Operation_entretion::printList() {
    kit::ErrorDisplay::run(
        [this] {
            const SiteFolder site;
            QString path =
                SiteFolder::findCaseInsensitive(site.etatDir(), QStringLiteral("Liste_pieces.fr3"));
            if (path.isEmpty())
                path = QDir(site.etatDir()).filePath(QStringLiteral("Liste_pieces.fr3"));
            report::Report report;
            report.load(path);
            report.bind(list(), QStringLiteral("BIB_PIECES1"));
            report.showPreview(this);
        },
        this);
}

void TF_Operation_entretion::editFamilies() {
    {
        TF_famille families(connection(), this);
        families.exec();
    }
    kit::ErrorDisplay::run([this] { lookupList(QStringLiteral("ID_FAMILLIE_PIECES"))->refresh(); }, this);
}
