/*
 * Reads and writes BackupSettings as rows of the folder's option store through TDataModule1's
 * readOption and writeOption, one row per value, with numbered rows for the extra places. load
 * refreshes the store first, parses each number within its bounds and collects places up to the
 * first empty row; save writes every value and clears only place rows that held something.
 */
#include "backups/BackupSettings.h"

#include "core/Base_agence.h"

namespace backups {

namespace {

// Parses a row as an integer: empty or unreadable text gives the fallback, a parsed value is
// clamped, so an interval of 500 reads as 168 and 0 reads as 1.
int number(TDataModule1& data, const QString& option, int fallback, int lowest, int highest) {
    bool ok = false;
    const int value = data.readOption(option).trimmed().toInt(&ok);
    return ok ? qBound(lowest, value, highest) : fallback;
}

} // namespace

QString BackupSettings::extraPlaceOption(int number) {
    return QStringLiteral("Sauvegarde : autre place %1").arg(number);
}

BackupSettings BackupSettings::load(TDataModule1& data) {
    // What the folder holds now: another workstation may have changed the settings.
    if (data.OPTION_TOURISM->isOpen())
        data.OPTION_TOURISM->refresh();
    BackupSettings settings;
    settings.intervalHours = number(data, intervalOption(), settings.intervalHours, 1, maxIntervalHours);
    settings.keepDaily = number(data, keepDailyOption(), settings.keepDaily, 0, maxKept);
    settings.keepWeekly = number(data, keepWeeklyOption(), settings.keepWeekly, 0, maxKept);
    settings.keepMonthly = number(data, keepMonthlyOption(), settings.keepMonthly, 0, maxKept);
    settings.scratchFolder = data.readOption(scratchOption()).trimmed();
    // Reading stops at the first empty row, so a gap hides every later place: with rows 1 and 3
    // filled, only row 1 is loaded.
    for (int place = 1; place <= maxExtraPlaces; ++place) {
        const QString path = data.readOption(extraPlaceOption(place)).trimmed();
        if (path.isEmpty())
            break;
        settings.extraPlaces << path;
    }
    return settings;
}

void BackupSettings::save(TDataModule1& data) const {
    data.writeOption(intervalOption(), QString::number(intervalHours));
    data.writeOption(keepDailyOption(), QString::number(keepDaily));
    data.writeOption(keepWeeklyOption(), QString::number(keepWeekly));
    data.writeOption(keepMonthlyOption(), QString::number(keepMonthly));
    data.writeOption(scratchOption(), scratchFolder);
    // All ten rows are visited; a row that has a place is overwritten with it, whatever it held.
    for (int place = 1; place <= maxExtraPlaces; ++place) {
        const QString path = place <= extraPlaces.size() ? extraPlaces.at(place - 1) : QString();
        // Rows past the last place are cleared only where one was written before.
        if (!path.isEmpty() || !data.readOption(extraPlaceOption(place)).isEmpty())
            data.writeOption(extraPlaceOption(place), path);
    }
}

// An empty setting means the site's data folder, as given by the caller.
QString BackupSettings::scratchFolderOr(const QString& siteDataDir) const {
    return scratchFolder.isEmpty() ? siteDataDir : scratchFolder;
}

} // namespace backups
