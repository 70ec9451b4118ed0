#include "reference/U_entretien_enterne.h"

using namespace reference;

namespace {

ScreenDescription workshops() {
    ScreenDescription d;
    d.className = QStringLiteral("TF_entretien_interne");
    d.table = QStringLiteral("ENTRETIEN_INTERNE");
    d.keyColumn = QStringLiteral("ID_ENTRETIEN_INTERNE");
    d.listSql = QStringLiteral("select * from ENTRETIEN_INTERNE");
    d.windowCaption = QStringLiteral("Fiche d' Entretien interne");
    d.headerCaption = QStringLiteral("Entretien interne");
    d.deleteButtonCaption = QStringLiteral("Supprimer Entretien");
    d.deletionTitle = QStringLiteral("SUPPRIMER UN ENTRETIEN");
    d.deletionQuestion = QStringLiteral("Voulez vous supprimer l'entretien");
    d.size = QSize(780, 540);
    d.panelColumns = 2;
    d.fields = {
        {.column = QStringLiteral("NOM_ENTRETIEN_INTERNE"), .caption = QStringLiteral("Nom")},
        {.column = QStringLiteral("ADRESSE_ENTRETIEN_INTERNE"),
         .caption = QStringLiteral("Adresse"),
         .col = 1},
        {.column = QStringLiteral("TEL_ENTRETIEN_INTERNE"),
         .caption = QStringLiteral("Téléphone"),
         .capitals = true,
         .row = 1},
        {.column = QStringLiteral("GRADE_ENTRETIEN_INTERNE"),
         .caption = QStringLiteral("Grade"),
         .capitals = true,
         .row = 1,
         .col = 1},
    };
    d.importKey = QStringLiteral("NOM_ENTRETIEN_INTERNE");
    d.importAs(QStringLiteral("NOM_ENTRETIEN_INTERNE"), {QStringLiteral("Atelier")}, true);
    d.importAs(QStringLiteral("TEL_ENTRETIEN_INTERNE"), {QStringLiteral("Tél"), QStringLiteral("Tel")});
    d.listColumns = {
        {QStringLiteral("ID_ENTRETIEN_INTERNE"), QStringLiteral("N°"), 60},
        {QStringLiteral("NOM_ENTRETIEN_INTERNE"), QStringLiteral("Nom"), 240},
        {QStringLiteral("ADRESSE_ENTRETIEN_INTERNE"), QStringLiteral("Adresse"), 260},
        {QStringLiteral("TEL_ENTRETIEN_INTERNE"), QStringLiteral("Téléphone"), 140},
    };
    d.newMovesToLastRow = false;
    d.filterRow = false;
    d.rowCount = false;
    d.firstFieldOnNew = d.firstFieldOnModify = QStringLiteral("NOM_ENTRETIEN_INTERNE");
    d.enterOrder = {QStringLiteral("NOM_ENTRETIEN_INTERNE"), QStringLiteral("ADRESSE_ENTRETIEN_INTERNE"),
                    QStringLiteral("TEL_ENTRETIEN_INTERNE"), QStringLiteral("GRADE_ENTRETIEN_INTERNE")};
    return d;
}

} // namespace

TF_entretien_interne::TF_entretien_interne(da::Connection& connection, QWidget* parent)
    : RecordMaintenanceScreen(connection, workshops(), parent) {}
