#pragma once

#include "backups/BackupJournal.h"
#include "backups/BackupSettings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace backups {

// What is asked of a backup run.
struct BackupRequest {
    enum class Kind {
        Backup,  // a new backup, checked, then written into every place
        Verify,  // an existing backup file checked again
        Restore, // an existing backup file restored as a new working folder
    };
    Kind kind = Kind::Backup;
    QString databaseName; // the working folder: a path, or host:path through a server
    QString password;
    QString label;    // working-folder label (ATELIER.TRV)
    QString siteRoot; // holds data/ and the site's own SAUVEGARDES/
    BackupSettings settings;
    QString occasion;           // Backup: "programmée", "à la sortie", "manuelle", "avant restauration"
    bool compareCounts = false; // Backup: row counts compared when nothing else is attached
    QDateTime taken;            // Backup: the time that names the file; invalid: now
    QString backupFile;         // Verify, Restore: full path of the backup
    QString newLabel;           // Restore: name of the new working folder in data/

    static QString scheduledOccasion() { return QStringLiteral("programmée"); }
    static QString quitOccasion() { return QStringLiteral("à la sortie"); }
    static QString manualOccasion() { return QStringLiteral("manuelle"); }
    static QString beforeRestoreOccasion() { return QStringLiteral("avant restauration"); }
};

// Where a run is; Percent is of the whole run.
struct BackupProgress {
    enum class Phase { Preparing, Backup, Hash, Restore, Validation, ReadThrough, Places, Finished };
    Phase phase = Phase::Preparing;
    int percent = 0;
    QString text; // what is being done, for a status bar
};

// What a place made of a new backup.
struct PlaceResult {
    QString place;  // as configured (the site for the first one)
    QString folder; // <place>/SAUVEGARDES/<label>
    bool written = false;
    QString reason;      // why not, in the user's words
    QStringList removed; // older backups deleted there by the rotation
};

struct BackupResult {
    enum class Outcome { Verified, Failed, Stopped };
    BackupRequest::Kind kind = BackupRequest::Kind::Backup;
    Outcome outcome = Outcome::Failed;
    // One message for the user: what failed, or which place could not be written. Empty when
    // everything went as asked.
    QString message;
    // The same in a few words, for the status bar of every workstation.
    QString summary;
    QString label;
    QString file; // the backup's file name
    QDateTime taken;
    qint64 size = 0;
    QString checksum;
    Verification verification;
    QList<PlaceResult> places;
    QString restoredLabel; // Restore: the working folder created in data/
    // After the run: the newest backup of the folder whose check passed, in any place.
    QDateTime newestVerified;
    qint64 elapsedMs = 0;

    bool isVerified() const { return outcome == Outcome::Verified; }
    QStringList unwrittenPlaces() const;
};

// One backup run, from start to end on the calling thread (a worker thread: nothing here may
// run on the window's). It opens connections of its own, to the working folder and to the
// restored copy; the engine writes the backup and the restored copy in a scratch folder
// (data/ by default, which a Firebird server of this computer can write too), and only a
// backup that passed every check is copied into the places. Nothing that was there before is
// ever deleted except by the rotation, which runs in a place only after the new verified
// backup has been written there.
class BackupWork {
public:
    using Report = std::function<void(const BackupProgress&)>;

    // stop: set from any thread; the run ends as soon as the engine lets it.
    static BackupResult run(const BackupRequest& request, const Report& report, const std::atomic_bool& stop);

    // The places of a request: the site first, then the extra places.
    static QStringList places(const BackupRequest& request);
};

} // namespace backups
