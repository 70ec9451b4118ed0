#include "shell/ArchiveCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("ArchiveCopy", text);
}

bool fail(QString* reason, const QString& text) {
    if (reason)
        *reason = text;
    return false;
}
} // namespace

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

bool ArchiveCopy::copyInto(const QString& source, const QString& folder, const QString& name,
                           QString* reason) {
    const QFileInfo place(folder);
    if (!place.isDir()) {
        const QString parent = place.absolutePath();
        if (!QFileInfo(parent).isDir())
            return fail(reason, tr("le dossier %1 n'existe pas (disque absent ou débranché ?)").arg(parent));
        if (!QDir().mkdir(folder))
            return fail(reason,
                        tr("impossible de créer le dossier %1 (disque protégé ou plein ?)").arg(folder));
    }
    if (!QFileInfo(source).isFile())
        return fail(reason, tr("le fichier du dossier de travail est introuvable"));
    const QString target = QDir(folder).filePath(name);
    if (QFileInfo::exists(target))
        return fail(reason, tr("une archive de ce jour s'y trouve déjà ; elle est gardée telle quelle"));
    QFile file(source);
    // QFile::copy refuses an existing target and removes what it wrote when it fails.
    if (file.copy(target))
        return true;
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.bytesAvailable() < QFileInfo(source).size())
        return fail(reason, tr("disque plein"));
    if (disk.isValid() && disk.isReadOnly())
        return fail(reason, tr("disque protégé en écriture"));
    return fail(reason, tr("écriture impossible : %1").arg(file.errorString()));
}
