#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

namespace backups {

// What the check of one backup found: the engine restored it, its validation found no error,
// every table was read through (with the rows counted), and, when nothing else wrote meanwhile,
// the counts equal the working folder's.
struct Verification {
    enum class Result { None, Passed, Failed };
    Result result = Result::None;
    QDateTime at;
    qint64 durationMs = 0;
    QString reason; // why it failed, in the user's words
    QMap<QString, qint64> rowCounts;
    bool countsCompared = false;
};

// One backup file of a backup folder, as its journal describes it.
struct BackupEntry {
    QString file; // name within the folder
    QDateTime taken;
    QString occasion; // "programmée", "à la sortie", "manuelle", "avant restauration"
    qint64 size = 0;
    QString checksum; // BLAKE2b-256 of the file as it was checked (b2sum -l 256)
    Verification verification;

    bool isVerified() const { return verification.result == Verification::Result::Passed; }
};

// The backups of one working folder in one place: <place>/SAUVEGARDES/<label>/, holding the
// backup files and journal.json, which says for each file when it was taken and what its
// check found. The journal is plain indented JSON, for people as much as for the program; it
// is replaced whole on each save, never left half written.
class BackupJournal {
public:
    static QString subfolder() { return QStringLiteral("SAUVEGARDES"); }
    static QString fileName() { return QStringLiteral("journal.json"); }
    static QString suffix() { return QStringLiteral(".fbk"); }
    // <place>/SAUVEGARDES/<label>
    static QString folderFor(const QString& place, const QString& label);
    // ATELIER.TRV_2024-05-07_10-00-00.fbk: sorted by name, sorted by time.
    static QString backupName(const QString& label, const QDateTime& taken);

    explicit BackupJournal(const QString& folder);

    QString folder() const { return folder_; }
    QString path() const;
    QString filePath(const QString& file) const;

    // A missing journal reads as empty; false (and the reason) when it cannot be read.
    bool load(QString* problem = nullptr);
    bool save(QString* problem = nullptr) const;

    // Oldest first.
    const QList<BackupEntry>& entries() const { return entries_; }
    const BackupEntry* find(const QString& file) const;
    // Replaces the entry of the same file, or adds it in time order.
    void put(const BackupEntry& entry);
    void remove(const QString& file);
    // The newest entry whose check passed and whose file is still there, at its size.
    const BackupEntry* newestVerified() const;

private:
    QString folder_;
    QList<BackupEntry> entries_;
};

} // namespace backups
