#pragma once

#include "backups/BackupJournal.h"
#include "backups/BackupSettings.h"

#include <QStringList>

namespace backups {

// Which backups of a folder may go once a newer one has been checked. Kept: the newest
// verified backup whatever the settings; every verified backup of the last 24 hours (the
// schedule's point is to go back a few hours); the newest verified backup of each of the last
// keepDaily days, keepWeekly weeks and keepMonthly months that have one. A backup whose check
// failed or never ran goes only when a verified one is newer. Nothing goes while no backup is
// verified.
class Rotation {
public:
    // File names to delete, oldest first; entries are those of one journal.
    static QStringList expendable(const QList<BackupEntry>& entries, const BackupSettings& settings,
                                  const QDateTime& now);
};

} // namespace backups
