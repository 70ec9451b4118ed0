#include "reference/U_subdivision.h"

#include "dataaccess/Connection.h"

using namespace reference;

namespace {

ScreenDescription subdivisions() {
    ScreenDescription d;
    d.className = QStringLiteral("TF_subdivision");
    d.table = QStringLiteral("SUBDIVISION");
    d.keyColumn = QStringLiteral("ID_SUBDIVISION");
    d.listSql = QStringLiteral("select * from SUBDIVISION");
    d.windowCaption = QStringLiteral("Fiche des Annexes");
    d.headerCaption = QStringLiteral("Annexes");
    d.deleteButtonCaption = QStringLiteral("Supprimer Annexe");
    d.deletionTitle = QStringLiteral("SUPPRIMER UNE ANNEXE");
    d.deletionQuestion = QStringLiteral("Voulez vous supprimer l'Annexe");
    d.usedBy = QStringLiteral("Cette annexe est utilisée par %1.");
    d.size = QSize(880, 582);
    d.fields = {
        {.column = QStringLiteral("LEB_SUBDIVISION"), .caption = QStringLiteral("Annexe")},
        {.column = QStringLiteral("ADRESSE_SUBDIVISION"),
         .caption = QStringLiteral("Adresse"),
         .capitals = true,
         .col = 1,
         .span = 2},
        {.column = QStringLiteral("TEL_SUBDIVISION"),
         .caption = QStringLiteral("Téléphone"),
         .capitals = true,
         .row = 1},
        {.column = QStringLiteral("FAX_SUBDIVISION"),
         .caption = QStringLiteral("Fax"),
         .capitals = true,
         .row = 1,
         .col = 1},
        {.column = QStringLiteral("MOB_SUBDIVISION"),
         .caption = QStringLiteral("Mobile"),
         .capitals = true,
         .row = 1,
         .col = 2},
        {.column = QStringLiteral("CONTACT_SUBDIVISION"),
         .caption = QStringLiteral("Contact"),
         .capitals = true,
         .row = 2},
        {.column = QStringLiteral("EMAIL_SUBDIVISION"),
         .caption = QStringLiteral("Email"),
         .capitals = true,
         .row = 2,
         .col = 1},
    };
    d.importKey = QStringLiteral("LEB_SUBDIVISION");
    d.importAs(QStringLiteral("LEB_SUBDIVISION"),
               {QStringLiteral("Annexes"), QStringLiteral("Annexe(s)"), QStringLiteral("Subdivision"),
                QStringLiteral("Libellé")},
               true);
    d.importAs(QStringLiteral("TEL_SUBDIVISION"), {QStringLiteral("Tél"), QStringLiteral("Tel")});
    d.importAs(QStringLiteral("MOB_SUBDIVISION"), {QStringLiteral("Portable")});
    d.importAs(QStringLiteral("EMAIL_SUBDIVISION"), {QStringLiteral("E-mail"), QStringLiteral("Courriel")});
    d.listColumns = {
        {QStringLiteral("ID_SUBDIVISION"), QStringLiteral("N°"), 60},
        {QStringLiteral("LEB_SUBDIVISION"), QStringLiteral("Annexes"), 260},
        {QStringLiteral("TEL_SUBDIVISION"), QStringLiteral("Téléphone"), 130},
        {QStringLiteral("MOB_SUBDIVISION"), QStringLiteral("Mobile"), 130},
        {QStringLiteral("CONTACT_SUBDIVISION"), QStringLiteral("Contact"), 180},
    };
    d.firstFieldOnNew = d.firstFieldOnModify = QStringLiteral("LEB_SUBDIVISION");
    d.enterOrder = {QStringLiteral("LEB_SUBDIVISION"),  QStringLiteral("ADRESSE_SUBDIVISION"),
                    QStringLiteral("TEL_SUBDIVISION"),  QStringLiteral("FAX_SUBDIVISION"),
                    QStringLiteral("MOB_SUBDIVISION"),  QStringLiteral("CONTACT_SUBDIVISION"),
                    QStringLiteral("EMAIL_SUBDIVISION")};
    return d;
}

} // namespace

TF_subdivision::TF_subdivision(da::Connection& connection, QWidget* parent)
    : RecordMaintenanceScreen(connection, subdivisions(), parent) {}

QList<RecordMaintenanceScreen::Use> TF_subdivision::usesOf(const QVariant& key) const {
    const QVariantHash id{{QStringLiteral("ID"), key}};
    const auto count = [&](const QString& sql) { return connection().scalar(sql, id).toInt(); };
    return {
        {count(QStringLiteral("select count(*) from VEHICULE where ID_SUBDIVISION = :ID")), tr("1 véhicule"),
         tr("%1 véhicules")},
        {count(QStringLiteral("select count(*) from CHAUFFEUR where ID_SUBDIVISION = :ID")),
         tr("1 chauffeur"), tr("%1 chauffeurs")},
        {count(QStringLiteral("select count(*) from REPARATION where ID_SUBDIVISION = :ID")),
         tr("1 bon de réparation"), tr("%1 bons de réparation")},
    };
}
