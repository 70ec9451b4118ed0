#pragma once

#include "core/SiteFolder.h"

#include <QDate>
#include <QStringList>

// The archive of a working folder: a copy of its file named after the working-folder label
// and the day, written into ARCHIVE_SERVICE folders.
class ArchiveCopy {
public:
    static QString folderName() { return SiteFolder::archiveFolderName(); }

    // year.month.day without leading zeros: 2024.5.7
    static QString dateText(const QDate& date);
    // The label followed at once by the date text: ATELIER.TRV2024.5.7
    static QString archiveName(const QString& label, const QDate& date);

    // The ARCHIVE_SERVICE folders in the order they are written: local (in the current
    // directory), flash disk, hard disk. An empty destination setting gives no folder: it
    // would otherwise name the root of the file system.
    static QStringList places(const QString& currentDir, const QString& flashPath,
                              const QString& hardDiskPath);

    // Creates the folder when missing (its last level only) and copies the source into it
    // under the given name, never over an existing file. False when nothing was written; the
    // reason, in words for the user, goes to *reason.
    static bool copyInto(const QString& source, const QString& folder, const QString& name,
                         QString* reason = nullptr);
};
