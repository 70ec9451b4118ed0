#pragma once

#include <QString>
#include <QStringList>

class TDataModule1;

namespace backups {

// How the backups of a working folder are made, kept in the folder's global option store
// (OPTION_STOCK), one row per value: every workstation reads the same settings, the server
// workstation that backs up for everyone finds them in the folder it backs up, and they
// travel with the folder when it is copied or restored. Paths are paths of the server
// workstation.
struct BackupSettings {
    int intervalHours = 4;
    QStringList extraPlaces; // folders beside the site's own backup folder (USB disk, share)
    int keepDaily = 7;
    int keepWeekly = 4;
    int keepMonthly = 12;
    QString scratchFolder; // where backups are restored to be checked; empty: the site's data/

    static constexpr int maxIntervalHours = 24 * 7;
    static constexpr int maxKept = 99;
    static constexpr int maxExtraPlaces = 10;
    // PARAM of OPTION_STOCK holds at most this many characters.
    static constexpr int maxPathLength = 100;

    static QString intervalOption() { return QStringLiteral("Sauvegarde : intervalle en heures"); }
    static QString keepDailyOption() { return QStringLiteral("Sauvegarde : jours gardés"); }
    static QString keepWeeklyOption() { return QStringLiteral("Sauvegarde : semaines gardées"); }
    static QString keepMonthlyOption() { return QStringLiteral("Sauvegarde : mois gardés"); }
    static QString scratchOption() { return QStringLiteral("Sauvegarde : dossier de vérification"); }
    // "Sauvegarde : autre place 1", "… 2": rows up to the first empty one.
    static QString extraPlaceOption(int number);

    // Missing or unreadable values take their defaults; numbers are kept within their bounds.
    static BackupSettings load(TDataModule1& data);
    // Writes every value; places removed since are written empty.
    void save(TDataModule1& data) const;

    // The folder where backups are checked: the setting, or the site's data folder.
    QString scratchFolderOr(const QString& siteDataDir) const;
    bool operator==(const BackupSettings&) const = default;
};

} // namespace backups
