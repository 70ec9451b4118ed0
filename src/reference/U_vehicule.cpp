#include "reference/U_vehicule.h"

#include "dataaccess/Dataset.h"
#include "kit/Grid.h"
#include "planning/Completions.h"
#include "planning/Plans.h"
#include "planning/Readings.h"
#include "planning/U_Releves_Compteur.h"
#include "reference/SubdivisionLookup.h"

#include <QPushButton>

using namespace reference;

namespace {

ScreenDescription vehicles() {
    ScreenDescription d;
    d.className = QStringLiteral("TF_vehicule");
    d.table = QStringLiteral("VEHICULE");
    d.keyColumn = QStringLiteral("ID_VEHICULE");
    d.listSql = QStringLiteral(
        "select ID_VEHICULE, IMATRTICULE_VEHICULE, NOM_VEHICULE, MARQUE_VEHICULE, OBSERVATION_VEHICULE, "
        "BLOQUE_VEHICULE, ID_CHAUFFEUR, ID_SUBDIVISION, TYPE_VEHICULE, MAT_SERIE, "
        "(select LEB_SUBDIVISION from SUBDIVISION where SUBDIVISION.ID_SUBDIVISION = VEHICULE.ID_SUBDIVISION "
        ") "
        "from VEHICULE");
    d.windowCaption = QStringLiteral("Fiche de Véhicule");
    d.headerCaption = QStringLiteral("Fiche de Véhicule");
    d.deleteButtonCaption = QStringLiteral("Supprimer Véhicule");
    d.deletionTitle = QStringLiteral("SUPPRIMER UNE VEHICULE");
    d.deletionQuestion = QStringLiteral("Voulez vous supprimer la véhicule");
    d.usedBy = QStringLiteral("Ce véhicule a %1, qui seront supprimés avec lui.");
    d.size = QSize(900, 582);

    EntryField name{.column = QStringLiteral("NOM_VEHICULE"),
                    .caption = QStringLiteral("Véhicule / Machine")};
    EntryField subdivision = subdivisionLookup(QStringLiteral("Annexes"));
    subdivision.col = 1;
    EntryField type{.column = QStringLiteral("TYPE_VEHICULE"),
                    .caption = QStringLiteral("Type"),
                    .kind = FieldKind::Choice,
                    .choices = {QStringLiteral("Le Vehicule"), QStringLiteral("Le Camion"),
                                QStringLiteral("L'Engin"), QStringLiteral("Machine")},
                    .initialText = QStringLiteral("Le Vehicule"),
                    .kept = true,
                    .col = 2};
    EntryField kind{.column = QStringLiteral("MAT_SERIE"),
                    .kind = FieldKind::Choice,
                    .choices = {QStringLiteral("Immatricule"), QStringLiteral("Numéro de serie")},
                    .initialText = QStringLiteral("Immatricule"),
                    .kept = true,
                    .accessibleName = QStringLiteral("Immatricule ou numéro de série"),
                    .inCaptionOf = QStringLiteral("IMATRTICULE_VEHICULE")};
    EntryField number{.column = QStringLiteral("IMATRTICULE_VEHICULE"),
                      .capitals = true,
                      .row = 1,
                      .accessibleName = QStringLiteral("Immatricule / N° Serie")};
    EntryField make{
        .column = QStringLiteral("MARQUE_VEHICULE"), .caption = QStringLiteral("Marque"), .row = 1, .col = 1};
    EntryField state{.column = QStringLiteral("BLOQUE_VEHICULE"),
                     .caption = QStringLiteral("Etat"),
                     .kind = FieldKind::Choice,
                     .choices = {QStringLiteral("Active"), QStringLiteral("Bloque")},
                     .initialText = QStringLiteral("Active"),
                     .textOnNew = QStringLiteral("Active"),
                     .kept = true,
                     .row = 1,
                     .col = 2};
    EntryField remark{.column = QStringLiteral("OBSERVATION_VEHICULE"),
                      .caption = QStringLiteral("Remarque"),
                      .row = 2,
                      .span = 3};
    d.fields = {name, subdivision, type, kind, number, make, state, remark};

    d.importKey = QStringLiteral("IMATRTICULE_VEHICULE");
    d.importAs(QStringLiteral("IMATRTICULE_VEHICULE"),
               {QStringLiteral("Immatricule"), QStringLiteral("Immatriculation"), QStringLiteral("Matricule"),
                QStringLiteral("N° Serie"), QStringLiteral("Numéro de série")},
               true);
    d.importAs(QStringLiteral("NOM_VEHICULE"), {QStringLiteral("Véhicule"), QStringLiteral("Machine"),
                                                QStringLiteral("Désignation"), QStringLiteral("Nom")});
    d.importAs(QStringLiteral("ID_SUBDIVISION"),
               {QStringLiteral("Annexe"), QStringLiteral("Annexe(s)"), QStringLiteral("Subdivision")});
    d.importAs(QStringLiteral("TYPE_VEHICULE"), {QStringLiteral("Genre"), QStringLiteral("Catégorie")});
    d.importAs(QStringLiteral("MAT_SERIE"), {QStringLiteral("Immatricule ou N° Serie")});
    d.importAs(QStringLiteral("BLOQUE_VEHICULE"), {QStringLiteral("Statut"), QStringLiteral("Bloqué")});
    d.importAs(QStringLiteral("OBSERVATION_VEHICULE"),
               {QStringLiteral("Observation"), QStringLiteral("Observations"), QStringLiteral("Remarques")});
    d.field(QStringLiteral("MAT_SERIE"))->coded = true;
    d.field(QStringLiteral("BLOQUE_VEHICULE"))->coded = true;
    d.listColumns = {
        {QStringLiteral("ID_VEHICULE"), QStringLiteral("N°"), 60},
        {QStringLiteral("IMATRTICULE_VEHICULE"), QStringLiteral("Immatricule / N° Serie"), 170},
        {QStringLiteral("NOM_VEHICULE"), QStringLiteral("Véhicule"), 260},
        {QStringLiteral("LEB_SUBDIVISION"), QStringLiteral("Annexes"), 220},
        {.field = QStringLiteral("BLOQUE_VEHICULE"),
         .caption = QStringLiteral("Etat"),
         .width = 70,
         .fixedWidth = true},
    };
    d.firstFieldOnNew = d.firstFieldOnModify = QStringLiteral("NOM_VEHICULE");
    d.enterOrder = {QStringLiteral("NOM_VEHICULE"),         QStringLiteral("ID_SUBDIVISION"),
                    QStringLiteral("IMATRTICULE_VEHICULE"), QStringLiteral("MARQUE_VEHICULE"),
                    QStringLiteral("OBSERVATION_VEHICULE"), QStringLiteral("ID_SUBDIVISION")};
    return d;
}

} // namespace

TF_vehicule::TF_vehicule(da::Connection& connection, QWidget* parent)
    : RecordMaintenanceScreen(connection, vehicles(), parent) {
    QPushButton* readings =
        addBottomButton(QStringLiteral("Relevés du compteur"), QStringLiteral("cxButtonReleves"));
    readings->setToolTip(QStringLiteral("Les relevés du compteur du véhicule choisi, et leur courbe"));
    connect(readings, &QPushButton::clicked, this, &TF_vehicule::openReadings);
}

void TF_vehicule::openReadings() {
    const int row = grid()->selectedSourceRow();
    if (mode() != Mode::Browsing || row < 0)
        return;
    TF_Releves_Compteur window(connection(), list()->value(row, QStringLiteral("ID_VEHICULE")), this);
    window.exec();
}

QList<TF_vehicule::Use> TF_vehicule::usesOf(const QVariant& key) const {
    return {{planning::Readings(connection()).countForVehicle(key), QStringLiteral("1 relevé de compteur"),
             QStringLiteral("%1 relevés de compteur")},
            {planning::Plans(connection()).countForVehicle(key), QStringLiteral("1 plan d'entretien à lui"),
             QStringLiteral("%1 plans d'entretien à lui")},
            {planning::Completions(connection()).handCompletionsOfVehicle(key),
             QStringLiteral("1 entretien marqué fait à la main"),
             QStringLiteral("%1 entretiens marqués faits à la main")}};
}

void TF_vehicule::removeDependents(const QVariant& key) const {
    planning::Plans(connection()).forgetVehicle(key);
    planning::Completions(connection()).forgetVehicle(key);
    planning::Readings(connection()).forgetVehicle(key);
}
