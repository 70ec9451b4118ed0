#include "TestSite.h"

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

void TestSite::addTemplateDatabase() const {
    copyWritable(cachedDatabase(false), site().templateDatabase());
    site().prepare();
}

std::unique_ptr<da::Connection> TestSite::connect(const QString& label) const {
    auto connection = std::make_unique<da::Connection>();
    connection->open(site().workingFolderPath(label));
    return connection;
}
