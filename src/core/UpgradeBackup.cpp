#include "core/UpgradeBackup.h"

#include "core/SiteFolder.h"
#include "dataaccess/DatabaseService.h"
#include "dataaccess/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("UpgradeBackup", text);
}

struct Location {
    QString host; // empty for the embedded engine
    QString path;
    bool local() const {
        return host.isEmpty() || host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1");
    }
};

// "host:/path" names a server; a plain path (or a one-letter drive) the embedded engine.
Location locate(const QString& databaseName) {
    const qsizetype colon = databaseName.indexOf(':');
    const qsizetype slash = databaseName.indexOf('/');
    if (colon > 1 && (slash < 0 || colon < slash))
        return {databaseName.left(colon), databaseName.mid(colon + 1)};
    return {QString(), databaseName};
}

QString directoryOf(const QString& filePath) {
    return QFileInfo(filePath).path();
}

// A name not taken yet in the folder: two upgrades within one second keep both backups.
QString freeTarget(const QString& folder, const QString& name) {
    QString target = QDir(folder).filePath(name);
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(folder).filePath(name.chopped(4) + QStringLiteral("-%1.fbk").arg(n));
    return target;
}

da::DbError failed(const QString& folder, const QString& engineMessage) {
    return da::DbError::explained(
        tr("La sauvegarde du dossier n'a pas pu être écrite dans %1.\nVérifiez la place libre sur le disque "
           "et le droit d'écriture sur ce dossier.\n\nDétail : %2")
            .arg(QDir::toNativeSeparators(folder), engineMessage));
}

// The folder is on this machine: the engine (a server runs under its own user) writes the
// backup in a scratch folder it may write to, beside the folder's file, and the program moves
// it into the site's ARCHIVE_SERVICE.
QString makeHere(const QString& databaseName, const QString& password, const QString& file,
                 const QString& name) {
    const QString archive = UpgradeBackup::folderFor(file);
    if (!QDir().mkpath(archive) || !QFileInfo(archive).isDir())
        throw failed(archive, tr("le dossier ne peut pas être créé."));
    QTemporaryDir scratch(QDir(directoryOf(file)).filePath(QStringLiteral(".mise-a-jour-XXXXXX")));
    if (!scratch.isValid())
        throw failed(directoryOf(file), scratch.errorString());
    QFile::setPermissions(scratch.path(), QFileDevice::Permissions(0x7777));
    const QString written = QDir(scratch.path()).filePath(name);
    try {
        da::DatabaseService::backup(databaseName, written, password);
    } catch (const da::DbError& error) {
        throw failed(archive, error.message());
    }
    const QString target = freeTarget(archive, name);
    if (!QFile::rename(written, target) && !QFile::copy(written, target)) {
        QFile::remove(target);
        throw failed(archive, tr("la sauvegarde faite n'a pas pu y être placée."));
    }
    return target;
}

// The folder is on another machine: its server writes the backup there itself.
QString makeOnServer(const Location& location, const QString& password, const QString& name) {
    const QStringList folders{UpgradeBackup::folderFor(location.path), directoryOf(location.path)};
    QString lastError;
    for (const QString& folder : folders) {
        const QString target = QDir(folder).filePath(name);
        try {
            da::DatabaseService::backup(location.host + ':' + location.path, target, password);
            return target;
        } catch (const da::DbError& error) {
            lastError = error.message();
        }
    }
    throw failed(folders.constFirst(), lastError);
}

} // namespace

QString UpgradeBackup::make(const QString& databaseName, const QString& password, int version) {
    const Location location = locate(databaseName);
    const QString name = fileName(QFileInfo(location.path).fileName(), version, QDateTime::currentDateTime());
    return location.local() ? makeHere(databaseName, password, location.path, name)
                            : makeOnServer(location, password, name);
}

QString UpgradeBackup::folderFor(const QString& filePath) {
    const QString directory = directoryOf(filePath);
    const bool inData =
        QFileInfo(directory).fileName().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0;
    const QString site = inData ? QDir::cleanPath(directory + QStringLiteral("/..")) : directory;
    return QDir(site).filePath(SiteFolder::archiveFolderName());
}

QString UpgradeBackup::fileName(const QString& label, int version, const QDateTime& when) {
    return QStringLiteral("%1.avant-mise-a-jour-v%2.%3.fbk")
        .arg(label)
        .arg(version)
        .arg(when.toString(QStringLiteral("yyyy-MM-dd_HHmmss")));
}
