/*
 * Lists the backups of one working folder across several places. scan loads each place's journal,
 * lists the files in that place's backup folder whose names start with the label, and pairs each
 * file with its journal entry. A file without an entry borrows its name, modification time and
 * size from the disk. The list is then stable-sorted newest first. verificationText and sizeText
 * turn one item into the words and size the window shows.
 */
#include "backups/BackupCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

namespace backups {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("BackupCatalog", text);
}

} // namespace

QList<BackupCatalog::Item> BackupCatalog::scan(const QStringList& places, const QString& label) {
    QList<Item> items;
    for (const QString& place : places) {
        BackupJournal journal(BackupJournal::folderFor(place, label));
        // The boolean from load is ignored, so a journal that can't be read leaves no entries, and
        // its files show as never checked.
        journal.load();
        const QFileInfoList files =
            QDir(journal.folder())
                .entryInfoList({label + QStringLiteral("_*") + BackupJournal::suffix()}, QDir::Files);
        for (const QFileInfo& file : files) {
            Item item;
            item.place = place;
            item.path = file.absoluteFilePath();
            if (const BackupEntry* entry = journal.find(file.fileName())) {
                item.entry = *entry;
                item.inJournal = true;
            } else {
                item.entry.file = file.fileName();
                item.entry.taken = file.lastModified();
                item.entry.size = file.size();
            }
            items << item;
        }
    }
    // The key is the journal's time or, for a file without an entry, its modification time; the
    // sort is stable, so equal times keep place order.
    std::stable_sort(items.begin(), items.end(),
                     [](const Item& a, const Item& b) { return a.entry.taken > b.entry.taken; });
    return items;
}

QString BackupCatalog::verificationText(const Item& item) {
    const Verification& verification = item.entry.verification;
    const QString at = QLocale().toString(verification.at, QLocale::ShortFormat);
    const QFileInfo file(item.path);
    // Only journalled files are checked against their recorded size, since an unjournalled item's
    // size was read from the file itself. A size mismatch overrides even a passed verification.
    if (item.inJournal && file.size() != item.entry.size)
        return tr("Échec : le fichier a changé de taille depuis sa vérification");
    switch (verification.result) {
    case Verification::Result::Passed:
        return tr("Oui, le %1").arg(at);
    case Verification::Result::Failed:
        return tr("Échec le %1 : %2").arg(at, verification.reason);
    case Verification::Result::None:
        break;
    }
    return tr("Non vérifiée");
}

QString BackupCatalog::sizeText(qint64 bytes) {
    // One decimal, in 1024-based units with the current locale's separators.
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace backups
