#pragma once

#include "backups/BackupJournal.h"

#include <QList>
#include <QStringList>

namespace backups {

// The backups of a working folder in its places, as the "Sauvegardes" window lists them: every
// backup file of the folder's backup folders, with what its journal says of it (a file without
// an entry was never checked by this program).
class BackupCatalog {
public:
    struct Item {
        QString place;
        QString path; // the backup file
        BackupEntry entry;
        bool inJournal = false;
    };

    // Newest first. Reads files: a place on a slow share makes it slow, so not on the window's thread.
    static QList<Item> scan(const QStringList& places, const QString& label);
    // "Oui, le 07/05/2024 10:00", "Échec le … : raison", "Non vérifiée".
    static QString verificationText(const Item& item);
    static QString sizeText(qint64 bytes);
};

} // namespace backups
