#include "TestSite.h"

#include "core/SchemaUpgrade.h"
#include "dataaccess/DatabaseCreator.h"

#include <QDir>
#include <QFile>

namespace {

QString resourceText(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

// One database of each kind per test program, copied for each test: empty or with the sample
// rows, of the program's version or of version 0.
QString cachedDatabase(bool sample, bool version0 = false) {
    static QTemporaryDir cache;
    const QString path = QDir(cache.path())
                             .filePath(QStringLiteral("%1%2.fdb")
                                           .arg(sample ? QStringLiteral("sample") : QStringLiteral("empty"),
                                                version0 ? QStringLiteral("-v0") : QString()));
    if (!QFile::exists(path)) {
        QStringList scripts{version0 ? resourceText(QStringLiteral(":/version0/schema.sql"))
                                     : SiteFolder::schemaScript()};
        if (sample)
            scripts << (version0 ? resourceText(QStringLiteral(":/version0/sample.sql"))
                                 : SiteFolder::sampleScript());
        da::DatabaseCreator::create(path, scripts);
    }
    return path;
}

void copyWritable(const QString& from, const QString& to) {
    QFile::remove(to);
    QFile::copy(from, to);
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

TestSite::TestSite() {
    QDir(path()).mkpath(QStringLiteral("data"));
}

QString TestSite::addWorkingFolder(const QString& label, bool sample) const {
    const QString target = site().workingFolderPath(label);
    copyWritable(cachedDatabase(sample), target);
    return target;
}

QString TestSite::addVersion0Folder(const QString& label, bool sample) const {
    const QString target = site().workingFolderPath(label);
    copyWritable(cachedDatabase(sample, true), target);
    return target;
}

QString TestSite::addFolderOfVersion(int version, const QString& label, bool sample) const {
    const QString target = addVersion0Folder(label, sample);
    const SchemaUpgrade::Outcome outcome =
        SchemaUpgrade(target, QStringLiteral("masterkey"), firstSteps(version)).run();
    if (outcome.result != SchemaUpgrade::Result::Upgraded)
        qFatal("cannot bring %s to version %d: %s", qPrintable(label), version, qPrintable(outcome.detail));
    return target;
}

SchemaSteps TestSite::firstSteps(int count) {
    QStringList kept;
    for (const QString& line : SchemaSteps::bundledList().split('\n')) {
        const QString name = line.trimmed();
        if (!name.isEmpty() && !name.startsWith('#') && kept.size() < count)
            kept << name;
    }
    return SchemaSteps::parse(kept.join('\n'), &SchemaSteps::bundledScript);
}

void TestSite::addTemplateDatabase() const {
    copyWritable(cachedDatabase(false), site().templateDatabase());
    site().prepare();
}

std::unique_ptr<da::Connection> TestSite::connect(const QString& label) const {
    auto connection = std::make_unique<da::Connection>();
    connection->open(site().workingFolderPath(label));
    return connection;
}
