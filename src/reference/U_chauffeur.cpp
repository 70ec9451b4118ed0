#include "reference/U_chauffeur.h"

#include "reference/SubdivisionLookup.h"

using namespace reference;

namespace {

ScreenDescription drivers() {
    ScreenDescription d;
    d.className = QStringLiteral("TF_chauffeur");
    d.table = QStringLiteral("CHAUFFEUR");
    d.keyColumn = QStringLiteral("ID_CHAUFFEUR");
    d.listSql = QStringLiteral(
        "select ID_CHAUFFEUR, ID_SUBDIVISION, NOM_CHAUFFEUR, TEL_CHAUFFEUR, LEB_SUBDIVISION_CHAUFFEUR, "
        "(select LEB_SUBDIVISION from SUBDIVISION where SUBDIVISION.ID_SUBDIVISION = "
        "CHAUFFEUR.ID_SUBDIVISION ) "
        "from CHAUFFEUR");
    d.windowCaption = QStringLiteral("Fiche de Chauffeur");
    d.headerCaption = QStringLiteral("Chauffeurs");
    d.deleteButtonCaption = QStringLiteral("Supprimer Chauffeur");
    d.deletionTitle = QStringLiteral("SUPPRIMER UN CHAUFFEUR");
    d.deletionQuestion = QStringLiteral("Voulez vous supprimer le Chauffeur");
    d.size = QSize(780, 540);

    // Several drivers of one subdivision are entered without choosing it again.
    EntryField subdivision = subdivisionLookup(QStringLiteral("Annexe"));
    subdivision.kept = true;
    subdivision.col = 2;
    d.fields = {
        {.column = QStringLiteral("NOM_CHAUFFEUR"), .caption = QStringLiteral("Chauffeur")},
        {.column = QStringLiteral("TEL_CHAUFFEUR"),
         .caption = QStringLiteral("Téléphone"),
         .capitals = true,
         .col = 1},
        subdivision,
    };
    // Two drivers are told apart by their name.
    d.importKey = QStringLiteral("NOM_CHAUFFEUR");
    d.importAs(QStringLiteral("NOM_CHAUFFEUR"),
               {QStringLiteral("Nom"), QStringLiteral("Nom et prénom"), QStringLiteral("Conducteur")}, true);
    d.importAs(QStringLiteral("TEL_CHAUFFEUR"), {QStringLiteral("Tél"), QStringLiteral("Tel"),
                                                 QStringLiteral("Mobile"), QStringLiteral("Portable")});
    d.importAs(QStringLiteral("ID_SUBDIVISION"),
               {QStringLiteral("Annexes"), QStringLiteral("Annexe(s)"), QStringLiteral("Subdivision")});
    d.listColumns = {
        {QStringLiteral("ID_CHAUFFEUR"), QStringLiteral("N°"), 60},
        {QStringLiteral("NOM_CHAUFFEUR"), QStringLiteral("Chauffeur"), 250},
        {QStringLiteral("LEB_SUBDIVISION"), QStringLiteral("Annexes"), 220},
        {QStringLiteral("TEL_CHAUFFEUR"), QStringLiteral("Téléphone"), 140},
    };
    d.firstFieldOnNew = d.firstFieldOnModify = QStringLiteral("NOM_CHAUFFEUR");
    d.enterOrder = {QStringLiteral("NOM_CHAUFFEUR"), QStringLiteral("TEL_CHAUFFEUR"),
                    QStringLiteral("ID_SUBDIVISION")};
    return d;
}

} // namespace

TF_chauffeur::TF_chauffeur(da::Connection& connection, QWidget* parent)
    : RecordMaintenanceScreen(connection, drivers(), parent) {}
