#include "shell/AccessRights.h"

#include "shell/Administrator.h"

const QList<AccessRights::ModuleEntry>& AccessRights::moduleEntries() {
    static const QList<ModuleEntry> entries{
        {QStringLiteral("ETAT_REPARATION"), QStringLiteral("dxTileControl2Item4")},
        {QStringLiteral("FICHE_SUIVI"), QStringLiteral("dxTileControl2Item12")},
        {QStringLiteral("LISTE_ETAT"), QStringLiteral("dxTileControl2Item1")},
        {QStringLiteral("SUBDIVISION"), QStringLiteral("cxButton3")},
        {QStringLiteral("CHAUFFEUR"), QStringLiteral("cxButton1")},
        {QStringLiteral("ENTRETIEN"), QStringLiteral("cxButton4")},
        {QStringLiteral("VIHICULE"), QStringLiteral("cxButton2")},
        {QStringLiteral("FAMILLE_PIECES"), QStringLiteral("cxButton6")},
        {QStringLiteral("PIECE"), QStringLiteral("cxButton5")},
        {QStringLiteral("ENTREPRISES"), QStringLiteral("cxButton14")},
        {QStringLiteral("STATISTIQUES"), QStringLiteral("dxTileControl2Item6")},
        // The cost dashboard shows what the statistics sheets add up.
        {QStringLiteral("LISTE_ETAT"), QStringLiteral("TableauDeBord")},
        // What is due leads to orders: the right of the order entry opens it.
        {QStringLiteral("ETAT_REPARATION"), QStringLiteral("dxTileControl2Item14")},
        // The checks look over the orders: the right of the order list opens them.
        {QStringLiteral("FICHE_SUIVI"), QStringLiteral("Controles")},
    };
    return entries;
}

QStringList AccessRights::entriesFor(const QString& userName,
                                     const std::function<QString(const QString&)>& column) {
    const bool administrator = isAdministrator(userName);
    QStringList entries;
    for (const ModuleEntry& right : moduleEntries())
        if (administrator || column(right.column) == QLatin1String("True"))
            entries << right.entry;
    if (administrator)
        entries << administrationEntry() << backupsEntry() << journalEntry();
    return entries;
}
