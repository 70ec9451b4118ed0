/*
 * Works out which backup files of one journal may be deleted. It walks the verified entries newest
 * first and collects the files to keep, using one rule for recent backups and one per period
 * length. It then goes through the journal in its own order and keeps anything not picked. The
 * kept set is keyed by file name, so two entries that share a file are kept or dropped together.
 */
#include "backups/Rotation.h"

#include <QSet>
#include <functional>

namespace backups {

QStringList Rotation::expendable(const QList<BackupEntry>& entries, const BackupSettings& settings,
                                 const QDateTime& now) {
    // Reading the entries back to front gives newest first only if the journal lists them oldest
    // first; keepNewestOf relies on this, since the first entry it meets for a period is taken as
    // that period's newest.
    QList<const BackupEntry*> verified; // newest first
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        if (it->isVerified())
            verified << &*it;
    if (verified.isEmpty())
        return {};

    QSet<QString> kept{verified.first()->file};
    for (const BackupEntry* entry : verified)
        if (entry->taken.secsTo(now) < 24 * 3600)
            kept.insert(entry->file);
    // The newest backup of each of the `count` most recent periods that have one.
    const auto keepNewestOf = [&](int count, const std::function<qint64(const QDate&)>& period) {
        QSet<qint64> periods;
        for (const BackupEntry* entry : verified) {
            const qint64 key = period(entry->taken.date());
            if (periods.contains(key))
                continue;
            // This runs after the contains check, so later entries of a period already counted are
            // skipped, and the loop stops only at a new period. With count 2 and verified days D3,
            // D3, D2, D1, it keeps the first D3 and D2 and stops at D1. With count 0 it keeps
            // nothing.
            if (periods.size() >= count)
                break;
            periods.insert(key);
            kept.insert(entry->file);
        }
    };
    keepNewestOf(settings.keepDaily, [](const QDate& day) { return day.toJulianDay(); });
    keepNewestOf(settings.keepWeekly, [](const QDate& day) {
        int year = 0;
        // The year is the ISO week's own year, so days around New Year that belong to the next
        // year's week 1 share one key. Since a week number is at most 53, year*100+week never
        // collides.
        const int week = day.weekNumber(&year);
        return qint64(year) * 100 + week;
    });
    keepNewestOf(settings.keepMonthly,
                 [](const QDate& day) { return qint64(day.year()) * 100 + day.month(); });

    const QDateTime newestVerified = verified.first()->taken;
    QStringList files;
    for (const BackupEntry& entry : entries) {
        // An unverified entry is judged only by its time against the newest verified one, so a
        // failed check newer than every verified backup stays.
        const bool goes = entry.isVerified() ? !kept.contains(entry.file) : entry.taken < newestVerified;
        if (goes)
            files << entry.file;
    }
    return files;
}

} // namespace backups
