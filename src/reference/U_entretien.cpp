#include "reference/U_entretien.h"

using namespace reference;

namespace {

// A box of the providers' two columns; only name, address, telephone and fax are emptied
// for a new record or on "Annuler".
EntryField providerField(const char* column, const char* caption, int row, int col, bool capitals,
                         bool cleared) {
    return {.column = QString::fromLatin1(column),
            .caption = QString::fromUtf8(caption),
            .capitals = capitals,
            .kept = !cleared,
            .row = row,
            .col = col};
}

ScreenDescription providers() {
    ScreenDescription d;
    d.className = QStringLiteral("TF_entretien");
    d.table = QStringLiteral("ENTRETIEN");
    d.keyColumn = QStringLiteral("ID_ENTRETIEN");
    d.listSql = QStringLiteral("select * from ENTRETIEN");
    d.windowCaption = QStringLiteral("Fiche d' Entretien");
    d.headerCaption = QStringLiteral("Entretien Externe");
    d.deleteButtonCaption = QStringLiteral("Supprimer Entretien");
    d.deletionTitle = QStringLiteral("SUPPRIMER UN ENTRETIEN");
    d.deletionQuestion = QStringLiteral("Voulez vous supprimer l'entretien");
    d.size = QSize(900, 600);
    d.captions = CaptionPlacement::Left;
    d.panelColumns = 2;
    d.fields = {
        providerField("NOM_ENTRETIEN", "Nom", 0, 0, false, true),
        providerField("ADRESSE_ENTRETIEN", "Adresse", 1, 0, false, true),
        providerField("ACTIVITE_ENTRETIEN", "Activité", 2, 0, false, false),
        providerField("NIF_ENTRETIEN", "NIF", 3, 0, true, false),
        providerField("ART_ENTRETIEN", "ART n°", 4, 0, true, false),
        providerField("RIB_ENTRETIEN", "RIB", 5, 0, true, false),
        providerField("TEL_ENTRETIEN", "Téléphone", 0, 1, true, true),
        providerField("FAX_ENTRETIEN", "Fax", 1, 1, true, true),
        providerField("RC_ENTRETIEN", "RC n°", 2, 1, true, false),
        providerField("NIS_ENTRETIEN", "NIS", 3, 1, true, false),
        providerField("NATURE_ENTRETIEN", "Nature juridique", 4, 1, false, false),
        providerField("BANQUE_ENTRETIEN", "Banque", 5, 1, false, false),
    };
    d.importKey = QStringLiteral("NOM_ENTRETIEN");
    d.importAs(
        QStringLiteral("NOM_ENTRETIEN"),
        {QStringLiteral("Fournisseur"), QStringLiteral("Prestataire"), QStringLiteral("Raison sociale")},
        true);
    d.importAs(QStringLiteral("TEL_ENTRETIEN"), {QStringLiteral("Tél"), QStringLiteral("Tel")});
    d.importAs(QStringLiteral("ART_ENTRETIEN"), {QStringLiteral("ART"), QStringLiteral("Article")});
    d.importAs(QStringLiteral("RC_ENTRETIEN"),
               {QStringLiteral("RC"), QStringLiteral("Registre de commerce")});
    d.listColumns = {
        {QStringLiteral("ID_ENTRETIEN"), QStringLiteral("N°"), 60},
        {QStringLiteral("NOM_ENTRETIEN"), QStringLiteral("Nom"), 260},
        {QStringLiteral("ADRESSE_ENTRETIEN"), QStringLiteral("Adresse"), 300},
        {QStringLiteral("TEL_ENTRETIEN"), QStringLiteral("Téléphone"), 140},
    };
    d.newMovesToLastRow = false;
    d.filterRow = false;
    d.rowCount = false;
    d.firstFieldOnNew = d.firstFieldOnModify = QStringLiteral("NOM_ENTRETIEN");
    // The order of the procedure's parameters, zig-zagging between the two columns.
    d.enterOrder = {QStringLiteral("NOM_ENTRETIEN"),      QStringLiteral("ADRESSE_ENTRETIEN"),
                    QStringLiteral("TEL_ENTRETIEN"),      QStringLiteral("FAX_ENTRETIEN"),
                    QStringLiteral("ACTIVITE_ENTRETIEN"), QStringLiteral("RC_ENTRETIEN"),
                    QStringLiteral("NIF_ENTRETIEN"),      QStringLiteral("NIS_ENTRETIEN"),
                    QStringLiteral("ART_ENTRETIEN"),      QStringLiteral("NATURE_ENTRETIEN"),
                    QStringLiteral("RIB_ENTRETIEN"),      QStringLiteral("BANQUE_ENTRETIEN")};
    return d;
}

} // namespace

TF_entretien::TF_entretien(da::Connection& connection, QWidget* parent)
    : RecordMaintenanceScreen(connection, providers(), parent) {}
