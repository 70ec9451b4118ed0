#pragma once

// Shared pieces of the backup tests: a temporary site with a working folder, requests for it,
// a run waited for while the event loop turns, and the faults a disk can have.
#include "FileHelpers.h"
#include "TestSite.h"
#include "backups/BackupJournal.h"
#include "backups/BackupRunner.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseCreator.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

class BackupFixture {
public:
    std::unique_ptr<TestSite> site;
    const QString label = QStringLiteral("ATELIER.TRV");

    void setUpSite() {
        site = std::make_unique<TestSite>();
        site->addWorkingFolder(label);
    }
    void tearDownSite() { site.reset(); }

    QString sitePath(const QString& relative) const { return QDir(site->path()).filePath(relative); }
    QString workingFile() const { return site->site().workingFolderPath(label); }
    QString primaryFolder() const { return backups::BackupJournal::folderFor(site->path(), label); }

    backups::BackupRequest
    request(backups::BackupRequest::Kind kind = backups::BackupRequest::Kind::Backup) const {
        backups::BackupRequest request;
        request.kind = kind;
        request.databaseName = workingFile();
        request.password = QStringLiteral("masterkey");
        request.label = label;
        request.siteRoot = site->path();
        request.occasion = backups::BackupRequest::manualOccasion();
        return request;
    }

    // Runs the request on a runner and waits for its end, the event loop turning meanwhile.
    // before: connected directly to the runner's progress, so it acts on the run's own thread
    // before each step goes on.
    static backups::BackupResult run(const backups::BackupRequest& request,
                                     const std::function<void(const backups::BackupProgress&)>& before = {}) {
        backups::BackupRunner runner;
        if (before)
            QObject::connect(&runner, &backups::BackupRunner::progressed, &runner, before,
                             Qt::DirectConnection);
        QSignalSpy finished(&runner, &backups::BackupRunner::finished);
        if (!runner.start(request) || !finished.wait(300000))
            qFatal("the backup run did not end");
        return finished.first().first().value<backups::BackupResult>();
    }

    // The backup files of a folder, by name.
    static QStringList backupFiles(const QString& folder) {
        return QDir(folder).entryList({QStringLiteral("*.fbk")}, QDir::Files, QDir::Name);
    }
    // Every file of a folder and below, with its content, to show that nothing changed.
    static QMap<QString, QByteArray> contents(const QString& folder) {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(folder).relativeFilePath(path), fileBytes(path));
        }
        return files;
    }
    // Leftovers of a run in a scratch folder.
    static QStringList scratchLeftovers(const QString& folder) {
        return QDir(folder).entryList({QStringLiteral(".sauvegarde-*"), QStringLiteral(".verification-*"),
                                       QStringLiteral(".restauration-*")},
                                      QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    static qint64 count(const QString& database, const QString& sql) {
        da::Connection connection;
        connection.open(database);
        return connection.scalar(sql).toLongLong();
    }

    // Adds rows of 180 characters that do not compress to a table of the test's own: a folder
    // whose backup lasts long enough to be stopped midway, or whose restored copy is large.
    static void addBulk(const QString& database, int rows) {
        da::Connection connection;
        connection.open(database);
        connection.execute(
            QStringLiteral("create table BULK_TEST (ID integer not null primary key, T varchar(200))"));
        connection.execute(
            QStringLiteral("execute block as declare I integer = 0; begin "
                           "while (I < %1) do begin "
                           "insert into BULK_TEST values (:I, rpad(uuid_to_char(gen_uuid()), 180, "
                           "uuid_to_char(gen_uuid()))); I = I + 1; "
                           "end end")
                .arg(rows));
    }
};

// Writes into the process fail past a size, as on a full disk: the embedded engine writes its
// files in this process, and so does the copy into the places. SIGXFSZ is ignored so that the
// write fails with EFBIG instead of ending the program.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &previous_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
};
