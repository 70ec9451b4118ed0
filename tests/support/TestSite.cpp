#include "TestSite.h"

#include "dataaccess/DatabaseCreator.h"

#include <QDir>
#include <QFile>

namespace {

// One empty and one sample database per test program, copied for each test.
QString cachedDatabase(bool sample) {
    static QTemporaryDir cache;
    const QString path =
        QDir(cache.path()).filePath(sample ? QStringLiteral("sample.fdb") : QStringLiteral("empty.fdb"));
    if (!QFile::exists(path)) {
        QStringList scripts{SiteFolder::schemaScript()};
        if (sample)
            scripts << SiteFolder::sampleScript();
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

void TestSite::addTemplateDatabase() const {
    copyWritable(cachedDatabase(false), site().templateDatabase());
    site().prepare();
}

std::unique_ptr<da::Connection> TestSite::connect(const QString& label) const {
    auto connection = std::make_unique<da::Connection>();
    connection->open(site().workingFolderPath(label));
    return connection;
}
