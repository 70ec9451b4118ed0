/*
 * Lays out and fills the site folder. Every path for data/, etat/, the template database and the
 * working folders comes from the absolute root fixed at construction. prepare() creates the
 * folders, clears stale partial builds, and then either builds the template database from the
 * bundled schema or upgrades the one already there. It then copies any report templates that etat/
 * lacks. Database files are made through NewFolderFile::build, which is given a callback that runs
 * the creator's scripts on the path it is handed.
 */
#include "core/SiteFolder.h"

#include "core/FolderUpgrade.h"
#include "core/NewFolderFile.h"
#include "core/SchemaVersion.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseCreator.h"
#include "dataaccess/DbError.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {
// Reads a Qt resource as UTF-8; a resource that cannot be opened gives empty text, which is passed
// on as the script.
QString resourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
} // namespace

// The root is made absolute once, so a later change of the current directory does not move the
// derived paths.
SiteFolder::SiteFolder(const QString& root) : root_(QDir(root).absolutePath()) {}

QString SiteFolder::dataDir() const {
    return QDir(root_).filePath(QStringLiteral("data"));
}

QString SiteFolder::etatDir() const {
    return QDir(root_).filePath(QStringLiteral("etat"));
}

QString SiteFolder::templateDatabase() const {
    return QDir(dataDir()).filePath(QStringLiteral("REPARATION.FDB"));
}

QString SiteFolder::workingFolderPath(const QString& label) const {
    return QDir(dataDir()).filePath(label);
}

QString SiteFolder::schemaScript() {
    return resourceText(QStringLiteral(":/db/schema.sql"));
}

QString SiteFolder::sampleScript() {
    return resourceText(QStringLiteral(":/db/sample.sql"));
}

void SiteFolder::prepare() const {
    QDir().mkpath(dataDir());
    QDir().mkpath(etatDir());
    NewFolderFile::removeLeftovers(dataDir(), std::chrono::hours(1));
    // An existing template is only upgraded, never rebuilt. A missing one is built from the schema
    // script alone, without sample rows.
    if (!QFileInfo::exists(templateDatabase()))
        NewFolderFile::build(templateDatabase(), [](const QString& path) {
            da::DatabaseCreator::create(path, {schemaScript()});
        });
    else
        upgradeTemplate();
    copyMissingTemplates();
}

void SiteFolder::upgradeTemplate() const {
    // New folders are copies of the template: brought to the program's version here, they open
    // without an upgrade. Whatever stops it (the file held elsewhere, a failed upgrade) leaves
    // the template as it was, and each folder made from it is upgraded when it is first opened.
    try {
        int version = 0;
        {
            // The connection lives only in this block, so it is destroyed before the upgrade opens
            // the same file.
            da::Connection connection;
            connection.open(templateDatabase());
            version = SchemaVersion::read(connection);
        }
        // Only an older template is upgraded; one at or past the bundled latest step is left as it
        // is.
        if (version < SchemaSteps::bundled().latest()) {
            SchemaUpgrade upgrade(templateDatabase(), QStringLiteral("masterkey"));
            FolderUpgrade::run(upgrade, QFileInfo(templateDatabase()).fileName(), nullptr);
        }
    } catch (const da::DbError&) {
    }
}

void SiteFolder::createSampleFolder(const QString& label) const {
    QDir().mkpath(dataDir());
    // Unlike the template, a sample folder gets both scripts, schema first and then the sample
    // rows.
    NewFolderFile::build(workingFolderPath(label), [](const QString& path) {
        da::DatabaseCreator::create(path, {schemaScript(), sampleScript()});
    });
}

void SiteFolder::copyMissingTemplates() const {
    QDirIterator it(QStringLiteral(":/etat"));
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = QDir(etatDir()).filePath(it.fileName());
        // A template is copied only when etat/ holds no file of that name in any case, so an
        // edited copy is kept. The new copy is read-write for its owner and read-only for others.
        if (findCaseInsensitive(etatDir(), it.fileName()).isEmpty() && QFile::copy(source, target))
            QFile::setPermissions(target,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

// Tries the exact name first, then scans the folder's files comparing names without case. The
// first match in the listing wins, and empty text means none matched.
QString SiteFolder::findCaseInsensitive(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    if (dir.exists(fileName))
        return dir.filePath(fileName);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& entry : entries)
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}
