#include "reference/U_famille.h"

#include "dataaccess/Connection.h"

using namespace reference;

namespace {

ScreenDescription families() {
    ScreenDescription d;
    d.className = QStringLiteral("TF_famille");
    d.table = QStringLiteral("FAMILLIES_PIECES");
    d.keyColumn = QStringLiteral("ID_FAMILLIE_PIECES");
    d.listSql = QStringLiteral("select * from FAMILLIES_PIECES");
    d.windowCaption = QStringLiteral("Famille de pieces");
    d.headerCaption = QStringLiteral("Famille de pieces");
    d.deleteButtonCaption = QStringLiteral("Supprimer Famille");
    d.deletionTitle = QStringLiteral("SUPPRIMER UNE FAMILLE");
    d.deletionQuestion = QStringLiteral("Voulez vous supprimer la Famille");
    d.usedBy = QStringLiteral("Cette famille est utilisée par %1.");
    d.size = QSize(600, 500);
    d.panelColumns = 1;
    d.fields = {{.column = QStringLiteral("FAMILLIE_PIECES"), .caption = QStringLiteral("Famille piece")}};
    d.importKey = QStringLiteral("FAMILLIE_PIECES");
    d.importAs(QStringLiteral("FAMILLIE_PIECES"),
               {QStringLiteral("Famille"), QStringLiteral("Familles"), QStringLiteral("Famille de pièces")},
               true);
    d.listColumns = {
        {QStringLiteral("ID_FAMILLIE_PIECES"), QStringLiteral("N°"), 60},
        {QStringLiteral("FAMILLIE_PIECES"), QStringLiteral("Famille"), 400},
    };
    d.rowCount = false;
    d.firstFieldOnNew = d.firstFieldOnModify = QStringLiteral("FAMILLIE_PIECES");
    // Enter has no effect in the one box.
    return d;
}

} // namespace

TF_famille::TF_famille(da::Connection& connection, QWidget* parent)
    : RecordMaintenanceScreen(connection, families(), parent) {}

QList<RecordMaintenanceScreen::Use> TF_famille::usesOf(const QVariant& key) const {
    const int parts =
        connection()
            .scalar(QStringLiteral("select count(*) from BIB_PIECES where ID_FAMILLIE_PIECES = :ID"),
                    {{QStringLiteral("ID"), key}})
            .toInt();
    return {{parts, tr("1 pièce de la bibliothèque"), tr("%1 pièces de la bibliothèque")}};
}
