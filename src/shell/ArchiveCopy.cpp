#include "shell/ArchiveCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString ArchiveCopy::dateText(const QDate& date) {
    return QStringLiteral("%1.%2.%3").arg(date.year()).arg(date.month()).arg(date.day());
}

QString ArchiveCopy::archiveName(const QString& label, const QDate& date) {
    return label + dateText(date);
}

QStringList ArchiveCopy::places(const QString& currentDir, const QString& flashPath,
                                const QString& hardDiskPath) {
    QStringList folders{QDir(currentDir).filePath(folderName())};
    for (const QString& destination : {flashPath, hardDiskPath})
        if (!destination.trimmed().isEmpty())
            folders << QDir(destination).filePath(folderName());
    return folders;
}

bool ArchiveCopy::copyInto(const QString& source, const QString& folder, const QString& name) {
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return false;
    if (!QFileInfo(source).isFile())
        return false;
    // QFile::copy refuses an existing target.
    return QFile::copy(source, QDir(folder).filePath(name));
}
