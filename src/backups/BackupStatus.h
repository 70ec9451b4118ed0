#pragma once

#include <QDateTime>
#include <QString>

namespace backups {

// What the status bar says of a working folder's backups, from two rows of the folder's option
// store that the backing-up workstation writes after each run, so that every workstation, a
// client too, shows the same. Each row starts with the working-folder label: a folder copied or
// restored under another name does not boast of its original's backups.
struct BackupStatus {
    enum class Level {
        Good,   // verified within the last 24 hours
        Late,   // older than 24 hours, or the last backup could not reach every place: amber
        Failed, // older than 7 days, none at all, or the last check failed: red
    };
    Level level = Level::Failed;
    QString text;    // "Dernière sauvegarde vérifiée : 07/05/2024 10:00 — en retard"
    QString details; // the reasons, shown on a click

    static QString lastVerifiedOption() { return QStringLiteral("Sauvegarde : dernière vérifiée"); }
    static QString lastResultOption() { return QStringLiteral("Sauvegarde : dernier résultat"); }
    static QString claimOption() { return QStringLiteral("Sauvegarde : dernière prise"); }

    // The rows' values: "LABEL|2024-05-07T10:00:00" and "LABEL|2024-05-07T14:00:00|échec|raison".
    static QString lastVerifiedValue(const QString& label, const QDateTime& taken);
    static QString lastResultValue(const QString& label, const QDateTime& at, const QString& state,
                                   const QString& reason);
    static QString passedState() { return QStringLiteral("réussie"); }
    static QString incompleteState() { return QStringLiteral("incomplète"); }
    static QString failedState() { return QStringLiteral("échec"); }

    // What the rows say for that folder at that time.
    static BackupStatus evaluate(const QString& label, const QString& lastVerifiedRow,
                                 const QString& lastResultRow, const QDateTime& now);
};

} // namespace backups
