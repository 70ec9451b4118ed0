#pragma once

#include "reference/ScreenDescription.h"

namespace reference {

// The subdivision box of the vehicles and drivers screens: it keeps what it shows through
// "Nouveau" and "Annuler", and a record is never saved without a subdivision.
inline EntryField subdivisionLookup(const QString& caption) {
    return EntryField{.column = QStringLiteral("ID_SUBDIVISION"),
                      .caption = caption,
                      .kind = FieldKind::Lookup,
                      .lookup = {.sql = QStringLiteral("select * from SUBDIVISION"),
                                 .displayField = QStringLiteral("LEB_SUBDIVISION"),
                                 .keyField = QStringLiteral("ID_SUBDIVISION"),
                                 .requiredMessage = QStringLiteral("Sélectionnez l'Annexe"),
                                 .table = QStringLiteral("SUBDIVISION"),
                                 .createMissingCaption = QStringLiteral("Créer les annexes manquantes")}};
}

} // namespace reference
