/*
 * Carries out one backup request on the calling thread: a new backup checked by restoring it, a
 * check of an existing backup file, or a restore of one into a new working folder. Run holds the
 * request, the progress and the growing BackupResult; each step takes a share of the percentage,
 * and what ends a run is thrown as Ended or da::DbError and turned into the result by execute. For
 * a new backup the engine writes the file on a second thread while BackupReader feeds it, as it
 * grows, to the engine's restore, before the copy is read through and the file copied to every
 * place.
 */
#include "backups/BackupWork.h"

#include "backups/PlaceCopy.h"
#include "backups/Rotation.h"
#include "backups/Workstations.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseService.h"
#include "dataaccess/DbError.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

namespace backups {

namespace {

using Phase = BackupProgress::Phase;
using Outcome = BackupResult::Outcome;

// A local tr, so the messages translate under the "BackupWork" context.
QString tr(const char* text) {
    return QCoreApplication::translate("BackupWork", text);
}

// Ends a run early with its outcome, the message for the user and its few words for the status
// bar; blamesBackup when the backup file itself failed its check (not a disk or a folder).
struct Ended {
    Outcome outcome;
    QString message;
    QString summary;
    bool blamesBackup = false;
};

// Upper-cases only the first character, so "la sauvegarde …" can open a sentence; an empty string
// comes back as is.
QString capitalized(QString text) {
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// The backup's own service writes its file through the engine's backup tool, whose failures
// carry the system's words but not always its error number.
bool isDiskFull(const da::DbError& error) {
    // The message is matched case-insensitively, so failures whose kind is not DiskFull are still
    // caught by their text.
    const QString& message = error.message();
    return error.kind() == da::DbError::Kind::DiskFull ||
           message.contains(QLatin1String("free disk space exhausted"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("File too large"), Qt::CaseInsensitive);
}

bool isEngineGone(const da::DbError& error) {
    return error.kind() == da::DbError::Kind::ConnectionLost ||
           error.message().contains(QLatin1String("connection shutdown"), Qt::CaseInsensitive);
}

// Quotes an identifier for the engine's SQL, doubling inner quotes: a"b becomes "a""b".
QString quotedName(const QString& name) {
    QString copy = name;
    return '"' + copy.replace('"', QStringLiteral("\"\"")) + '"';
}

// The engine's host of a database name ("" for this process's engine), to reach the files of
// the run through the same engine.
QString hostOf(const QString& databaseName) {
    // A host needs a colon after the second character and before any slash: "srv:/data/a.fdb"
    // gives "srv", while "/data/a:b.fdb" and "C:/x.fdb" (colon at index 1) give empty.
    const qsizetype colon = databaseName.indexOf(':');
    const qsizetype slash = databaseName.indexOf('/');
    return colon > 1 && (slash < 0 || colon < slash) ? databaseName.left(colon) : QString();
}

// What the program relies on in a folder's catalogue: a restore that stopped early lacks some.
QVector<qint64> metadataCounts(const da::Connection& connection) {
    // One row of five counts of user objects (relations, active indices, procedures, triggers,
    // generators), read by alias in that fixed order so two results compare as vectors.
    const QVariantHash row = connection.execute(QStringLiteral(
        "select (select count(*) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0) as T, "
        "(select count(*) from RDB$INDICES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
        "and coalesce(RDB$INDEX_INACTIVE, 0) = 0) as I, "
        "(select count(*) from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0) as P, "
        "(select count(*) from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0) as D, "
        "(select count(*) from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0) as G "
        "from RDB$DATABASE"));
    QVector<qint64> counts;
    for (const char* name : {"T", "I", "P", "D", "G"})
        counts << row.value(QLatin1String(name)).toLongLong();
    return counts;
}

// Views, which have RDB$VIEW_BLR set, are left out; names are trimmed of the catalogue's padding
// and sorted.
QStringList userTables(const da::Connection& connection) {
    QStringList tables;
    for (const da::Row& row :
         connection
             .select(QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                    "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null "
                                    "order by 1"))
             .rows)
        tables << row.value(0).toString();
    return tables;
}

// One count(*) query per table, quoted so any name passes.
QMap<QString, qint64> rowCounts(const da::Connection& connection, const QStringList& tables) {
    QMap<QString, qint64> counts;
    for (const QString& table : tables)
        counts.insert(
            table,
            connection.scalar(QStringLiteral("select count(*) from %1").arg(quotedName(table))).toLongLong());
    return counts;
}

// A backup file read for the engine's restore, hashed on the way. A file the engine is still
// writing is followed: at its current end the reader waits for more until the writer is done.
class BackupReader {
public:
    // A null writerDone means the file is complete; otherwise reads at its end wait until the flag
    // is set.
    BackupReader(const QString& path, const std::atomic_bool* writerDone, const std::atomic_bool& stop)
        : path_(QFile::encodeName(path)), writerDone_(writerDone), stop_(stop) {}
    ~BackupReader() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    BackupReader(const BackupReader&) = delete;
    BackupReader& operator=(const BackupReader&) = delete;

    // The restore's source: 0 at the end of the file, or once a stop is asked.
    qint64 read(char* buffer, qint64 size) {
        for (;;) {
            if (stop_.load())
                return 0;
            // Read before looking at the file: what was written before the writer ended is there.
            const bool done = !writerDone_ || writerDone_->load();
            if (fd_ < 0)
                fd_ = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
            const ssize_t count = fd_ < 0 ? 0 : ::read(fd_, buffer, size_t(size));
            // An interrupted read is simply retried.
            if (count < 0 && errno == EINTR)
                continue;
            if (count > 0) {
                // Bytes are hashed as they pass to the restore, so the file is read only once for
                // both.
                hash_.addData(QByteArrayView(buffer, count));
                fed_ += count;
                return count;
            }
            // A read error ends the input; at end of file the loop ends only if the writer was
            // done before this read, so bytes written just before it finished are not missed.
            if (count < 0 || done)
                return 0;
            QThread::msleep(5); // the engine is still writing
        }
    }
    qint64 fed() const { return fed_; }
    // The checksum of the whole file, the part the restore did not ask for read now; empty when
    // the file cannot be read.
    QString wholeFileChecksum() {
        // Goes on from where the restore stopped reading, so the hash covers the whole file
        // exactly once: if the restore read 3 MB of a 5 MB file, only the last 2 MB are read here.
        if (fd_ < 0)
            fd_ = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            return {};
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (;;) {
            const ssize_t count = ::read(fd_, buffer.data(), size_t(buffer.size()));
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                return {};
            if (count == 0)
                break;
            hash_.addData(QByteArrayView(buffer.constData(), count));
        }
        return QString::fromLatin1(hash_.result().toHex());
    }

private:
    QByteArray path_;
    const std::atomic_bool* writerDone_;
    const std::atomic_bool& stop_;
    // -1 until the file is first opened.
    int fd_ = -1;
    qint64 fed_ = 0;
    QCryptographicHash hash_{QCryptographicHash::Blake2b_256};
};

// A run of one request, with what it has done so far.
class Run {
public:
    Run(const BackupRequest& request, const BackupWork::Report& report, const std::atomic_bool& stop)
        : request_(request), report_(report), stop_(stop), host_(hostOf(request.databaseName)) {
        clock_.start();
        result_.kind = request.kind;
        result_.label = request.label;
    }

    BackupResult execute();

private:
    void backup();
    void verify();
    void restore();

    // The engine reaches run files by the same host as the database, so a server engine sees them
    // by its own path.
    QString engineName(const QString& path) const { return host_.isEmpty() ? path : host_ + ':' + path; }
    QString dataDir() const { return QDir(request_.siteRoot).filePath(QStringLiteral("data")); }
    QString scratchFolder() const { return request_.settings.scratchFolderOr(dataDir()); }
    // A scratch folder of the run, which a server engine may write to as well.
    std::unique_ptr<QTemporaryDir> scratchIn(const QString& folder, const QString& pattern) const;
    // A new step: stops the run first when asked to.
    void enter(Phase phase, int from, int to, const QString& text);
    // The same from within the engine's calls, which must not be left by an exception.
    void announce(Phase phase, int from, int to, const QString& text);
    // Progress within the step, reported at most every 100 ms.
    void advance(double fraction);
    void checkStop() const;

    // The engine restores what the reader gives it as databasePath, within [from, to] of the
    // progress; expected: the size of the backup, for the progress.
    void restoreFrom(BackupReader& reader, const QString& databasePath, qint64 expected, int from, int to);
    // The checks of a restored copy, within [from, to] of the progress: the engine's validation,
    // its catalogue compared with `metadata` and its rows with `rows` when given, then every
    // table read through. Returns the rows per table.
    QMap<QString, qint64> checkRestored(const QString& databasePath, const QVector<qint64>* metadata,
                                        const QMap<QString, qint64>* rows, int from, int to);
    // An existing backup restored from its file, then compared with what its journal says of it:
    // a file changed since its check fails for that reason before any other. Returns the rows.
    QMap<QString, qint64> restoreExisting(const BackupJournal& journal, const QString& databasePath,
                                          const QString& scratch, const QString& afterwards, int to);
    // subject: what was checked, as "la nouvelle sauvegarde".
    [[noreturn]] static void verificationFailed(const QString& subject, const QString& scratch,
                                                const da::DbError& error, const QString& afterwards);
    [[noreturn]] void backupFailed(const da::DbError& error) const;
    [[noreturn]] void scratchFull() const;
    // Puts the restored copy in place under its final name, never over an existing file.
    static int placeRestored(const QString& restored, const QString& target);
    void recordVerification(BackupJournal& journal, const Verification& verification);
    // The journal says so when the backup itself failed its check.
    void recordFailure(BackupJournal& journal, const Ended& ended);
    void writePlaces(const QString& backupFile);

    // References to what BackupWork::run was given; the Run lives only within that call.
    const BackupRequest& request_;
    const BackupWork::Report& report_;
    const std::atomic_bool& stop_;
    QString host_;
    QElapsedTimer clock_;
    QElapsedTimer sinceReport_;
    BackupProgress progress_;
    // The current step's range in percent, which advance maps fractions into.
    int from_ = 0;
    int to_ = 0;
    BackupResult result_;
};

std::unique_ptr<QTemporaryDir> Run::scratchIn(const QString& folder, const QString& pattern) const {
    // What a run cut off by the end of the program (a power cut) left there.
    const QString leftovers = QString(pattern).replace(QStringLiteral("XXXXXX"), QStringLiteral("*"));
    for (const QFileInfo& old :
         QDir(folder).entryInfoList({leftovers}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        if (old.lastModified().daysTo(QDateTime::currentDateTime()) >= 1)
            QDir(old.absoluteFilePath()).removeRecursively();
    // The QTemporaryDir removes the folder and its content when the pointer is destroyed, on
    // success or on a throw.
    auto dir = std::make_unique<QTemporaryDir>(QDir(folder).filePath(pattern));
    // A folder that cannot be created in ends the run before anything is backed up.
    if (!dir->isValid())
        throw Ended{Outcome::Failed,
                    tr("Le dossier de vérification %1 n'existe pas ou est protégé en écriture : aucune "
                       "sauvegarde n'a pu être faite. Les sauvegardes précédentes restent en place.")
                        .arg(folder),
                    tr("dossier de vérification absent ou protégé")};
    QFile::setPermissions(dir->path(), QFileDevice::Permissions(0x7777));
    return dir;
}

void Run::enter(Phase phase, int from, int to, const QString& text) {
    // A stop is honoured at each step boundary; announce alone never throws, for use inside the
    // engine's callbacks.
    checkStop();
    announce(phase, from, to, text);
}

void Run::announce(Phase phase, int from, int to, const QString& text) {
    progress_.phase = phase;
    progress_.text = text;
    from_ = from;
    to_ = to;
    // The step starts at its lower bound and restarts the 100 ms report timer.
    progress_.percent = from;
    if (report_)
        report_(progress_);
    sinceReport_.start();
}

void Run::advance(double fraction) {
    // Maps the fraction into [from_, to_] capped at 98 % of the span, so a step's end is reached
    // only by the next step: from 70, to 85 and fraction 1 give 70 + int(14.7) = 84.
    const int percent = from_ + int((to_ - from_) * qBound(0.0, fraction, 0.98));
    // When skipped for time, the percent is not stored either, so the next call reports it.
    if (percent == progress_.percent || sinceReport_.elapsed() < 100)
        return;
    progress_.percent = percent;
    if (report_)
        report_(progress_);
    sinceReport_.start();
}

void Run::checkStop() const {
    if (stop_.load())
        throw Ended{
            Outcome::Stopped,
            tr("La sauvegarde a été arrêtée avant sa fin. Les sauvegardes précédentes restent en place."),
            tr("arrêtée avant sa fin")};
}

void Run::restoreFrom(BackupReader& reader, const QString& databasePath, qint64 expected, int from, int to) {
    // announce, not enter: this runs within the writer's phase, where throwing must wait.
    announce(Phase::Restore, from, to, tr("Contrôle : restauration de la sauvegarde…"));
    // The first callback, called by the engine during the restore (its text is unused), turns
    // bytes fed into progress; the second lets the engine poll the stop flag. With expected 0 the
    // bar stays at from.
    const da::DatabaseService::Watch watch{[&](const QString&) {
                                               if (expected > 0)
                                                   advance(double(reader.fed()) / double(expected));
                                           },
                                           [this] { return stop_.load(); }};
    da::DatabaseService::watchedRestore([&](char* buffer, qint64 size) { return reader.read(buffer, size); },
                                        engineName(databasePath), request_.password, watch);
}

void Run::verificationFailed(const QString& subject, const QString& scratch, const da::DbError& error,
                             const QString& afterwards) {
    // A full scratch folder blames the folder, not the backup, so the journal is left as it was.
    if (isDiskFull(error))
        throw Ended{Outcome::Failed,
                    tr("Le dossier de vérification %1 est plein : %2 n'a pas pu être vérifiée.")
                            .arg(scratch, subject) +
                        afterwards,
                    tr("dossier de vérification plein")};
    // Any other error blames the backup itself (blamesBackup true), so verify and restore record
    // it in the journal.
    throw Ended{Outcome::Failed,
                tr("%1 n'a pas passé le contrôle : %2.").arg(capitalized(subject), error.message()) +
                    afterwards,
                tr("la sauvegarde n'a pas passé le contrôle"), true};
}

void Run::scratchFull() const {
    throw Ended{Outcome::Failed,
                tr("Le dossier de vérification %1 est plein : la sauvegarde n'a pas pu être faite. Les "
                   "sauvegardes précédentes restent en place.")
                    .arg(scratchFolder()),
                tr("dossier de vérification plein")};
}

void Run::backupFailed(const da::DbError& error) const {
    // An error caused by a stop reports the run as stopped rather than failed.
    checkStop();
    if (isDiskFull(error))
        scratchFull();
    if (isEngineGone(error))
        throw Ended{
            Outcome::Failed,
            tr("Le moteur de la base de données a arrêté la sauvegarde avant sa fin : aucune nouvelle "
               "sauvegarde n'a été gardée. Les sauvegardes précédentes restent en place."),
            tr("sauvegarde interrompue par le moteur")};
    throw Ended{
        Outcome::Failed,
        tr("Le moteur n'a pas pu sauvegarder le dossier : %1\nLes sauvegardes précédentes restent en place.")
            .arg(error.message()),
        tr("le moteur n'a pas pu sauvegarder le dossier")};
}

int Run::placeRestored(const QString& restored, const QString& target) {
    const QByteArray from = QFile::encodeName(restored);
    const QByteArray to = QFile::encodeName(target);
    // link fails when the target exists, so a file appearing meanwhile is never overwritten; on
    // success the scratch name is unlinked and 0 returned.
    if (::link(from.constData(), to.constData()) == 0)
        return ::unlink(from.constData()), 0;
    // A file of a server engine cannot be linked by another user: renamed, the name having been
    // found free just before.
    const int error = errno;
    if ((error == EPERM || error == EOPNOTSUPP) && !QFileInfo::exists(target) &&
        ::rename(from.constData(), to.constData()) == 0)
        return 0;
    // Otherwise the link's error number, which the caller turns into words.
    return error;
}

QMap<QString, qint64> Run::checkRestored(const QString& databasePath, const QVector<qint64>* metadata,
                                         const QMap<QString, qint64>* rows, int from, int to) {
    // Validation takes the first third of the span: for 85 to 95, validation 85–88, then reading
    // 88–95.
    const int validated = from + (to - from) / 3;
    enter(Phase::Validation, from, validated, tr("Contrôle : validation par le moteur…"));
    da::DatabaseService::validate(engineName(databasePath), request_.password);

    enter(Phase::ReadThrough, validated, to, tr("Contrôle : lecture de chaque table…"));
    da::Connection restored;
    restored.open(engineName(databasePath), request_.password);
    // A catalogue mismatch is thrown as a DbError so callers treat it like any engine complaint
    // about the copy.
    if (metadata && metadataCounts(restored) != *metadata)
        throw da::DbError(
            tr("la copie restaurée n'a pas toutes les tables, index, procédures et déclencheurs du dossier"));
    const QStringList tables = userTables(restored);
    QMap<QString, qint64> counts;
    for (int i = 0; i < tables.size(); ++i) {
        checkStop();
        const QString& table = tables.at(i);
        // The engine reads each record whole to count it; each blob (type 261) is opened as well.
        QStringList reads{QStringLiteral("count(*) as N")};
        // Blob columns of the table, in position order; count(octet_length(col)) makes the engine
        // open every blob, so a damaged one fails the query.
        for (const da::Row& field :
             restored
                 .select(QStringLiteral("select trim(RF.RDB$FIELD_NAME) from RDB$RELATION_FIELDS RF "
                                        "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                        "where RF.RDB$RELATION_NAME = :T and F.RDB$FIELD_TYPE = 261 "
                                        "order by RF.RDB$FIELD_POSITION"),
                         {{QStringLiteral("T"), table}})
                 .rows)
            reads << QStringLiteral("count(octet_length(%1))").arg(quotedName(field.value(0).toString()));
        const QVariantHash row = restored.execute(
            QStringLiteral("select %1 from %2").arg(reads.join(QStringLiteral(", ")), quotedName(table)));
        counts.insert(table, row.value(QStringLiteral("N")).toLongLong());
        // One progress step per table, over the reading part of the span.
        advance(double(i + 1) / double(tables.size()));
    }
    restored.close();
    // Only tables listed in rows are compared; one missing from the copy counts as -1 so it always
    // differs and is reported with 0 lines. Tables only in the copy are not reported.
    if (rows) {
        QStringList differences;
        for (auto it = rows->cbegin(); it != rows->cend(); ++it)
            if (counts.value(it.key(), -1) != it.value())
                differences << tr("%1 : %2 lignes au lieu de %3")
                                   .arg(it.key())
                                   .arg(counts.value(it.key(), 0))
                                   .arg(it.value());
        if (!differences.isEmpty())
            throw da::DbError(tr("la copie restaurée n'a pas les lignes du dossier (%1)")
                                  .arg(differences.join(QStringLiteral(", "))));
    }
    return counts;
}

QMap<QString, qint64> Run::restoreExisting(const BackupJournal& journal, const QString& databasePath,
                                           const QString& scratch, const QString& afterwards, int to) {
    const QString path = request_.backupFile;
    // No writer: the file is complete, so reads end at its end.
    BackupReader reader(path, nullptr, stop_);
    std::optional<da::DbError> failure;
    QMap<QString, qint64> counts;
    // An engine error is held rather than thrown so the checksum comparison can speak first; an
    // Ended, as a stop, still leaves at once.
    try {
        // Restore takes 0 to to−15 and the checks the last 15 points: for to 100, 0–85 then
        // 85–100.
        restoreFrom(reader, databasePath, QFileInfo(path).size(), 0, to - 15);
        counts = checkRestored(databasePath, nullptr, nullptr, to - 15, to);
    } catch (const da::DbError& error) {
        failure = error;
    }
    checkStop();
    // A file changed since its check says so first: the engine's complaint follows from it.
    result_.checksum = reader.wholeFileChecksum();
    const BackupEntry* entry = journal.find(result_.file);
    if (result_.checksum.isEmpty())
        throw Ended{Outcome::Failed, tr("La sauvegarde %1 ne peut pas être lue.").arg(path) + afterwards,
                    tr("sauvegarde illisible"), true};
    // Compared only when the journal knows the file and its checksum; an unknown file is judged by
    // the engine alone.
    if (entry && !entry->checksum.isEmpty() && entry->checksum != result_.checksum) {
        // A size under the recorded one says truncated; any other difference says modified.
        const bool shorter = QFileInfo(path).size() < entry->size;
        const QString checked = QLocale().toString(entry->verification.at, QLocale::ShortFormat);
        throw Ended{
            Outcome::Failed,
            (shorter ? tr("La sauvegarde %1 est plus courte qu'à sa vérification du %2 : elle a été tronquée "
                          "et ne peut plus servir.")
                     : tr("La sauvegarde %1 a été modifiée depuis sa vérification du %2 : elle ne peut plus "
                          "servir."))
                    .arg(path, checked) +
                afterwards,
            shorter ? tr("sauvegarde tronquée depuis sa vérification")
                    : tr("sauvegarde modifiée depuis sa vérification"),
            true};
    }
    if (failure)
        verificationFailed(tr("la sauvegarde %1").arg(path), scratch, *failure, afterwards);
    return counts;
}

void Run::recordVerification(BackupJournal& journal, const Verification& verification) {
    QString problem;
    // Reloaded first so that entries written since the journal was read are kept; the problem text
    // is not passed on.
    journal.load(&problem);
    BackupEntry entry;
    // A file unknown to the journal gets an entry from the file itself: its modification time as
    // taken, its size and the checksum just computed.
    if (const BackupEntry* held = journal.find(result_.file))
        entry = *held;
    else {
        const QFileInfo file(journal.filePath(result_.file));
        entry.file = result_.file;
        entry.taken = file.lastModified();
        entry.size = file.size();
        entry.checksum = result_.checksum;
    }
    entry.verification = verification;
    journal.put(entry);
    journal.save(&problem);
}

void Run::recordFailure(BackupJournal& journal, const Ended& ended) {
    // Only failures that blame the backup file go to the journal; a full scratch folder or a stop
    // leaves it unchanged.
    if (!ended.blamesBackup)
        return;
    Verification failed;
    failed.result = Verification::Result::Failed;
    failed.at = QDateTime::currentDateTime();
    failed.reason = ended.message;
    recordVerification(journal, failed);
}

BackupResult Run::execute() {
    try {
        switch (request_.kind) {
        case BackupRequest::Kind::Backup:
            backup();
            break;
        case BackupRequest::Kind::Verify:
            verify();
            break;
        case BackupRequest::Kind::Restore:
            restore();
            break;
        }
    } catch (const Ended& ended) {
        result_.outcome = ended.outcome;
        result_.message = ended.message;
        result_.summary = ended.summary;
    } catch (const da::DbError& error) {
        result_.outcome = Outcome::Failed;
        result_.message = tr("La sauvegarde n'a pas pu être faite : %1").arg(error.message());
        result_.summary = tr("la sauvegarde n'a pas pu être faite");
    }
    // Every outcome other than Verified, a stop included, marks the verification failed with the
    // run's message.
    if (result_.outcome != Outcome::Verified) {
        result_.verification.result = Verification::Result::Failed;
        result_.verification.reason = result_.message;
    }
    // The newest verified backup over every place, read from each journal, so the caller learns it
    // even when this run failed.
    for (const QString& place : BackupWork::places(request_)) {
        BackupJournal journal(BackupJournal::folderFor(place, request_.label));
        journal.load();
        if (const BackupEntry* newest = journal.newestVerified();
            newest && newest->taken > result_.newestVerified)
            result_.newestVerified = newest->taken;
    }
    result_.elapsedMs = clock_.elapsed();
    // A last report at 100 %, whatever the outcome.
    progress_.phase = Phase::Finished;
    progress_.percent = 100;
    if (report_)
        report_(progress_);
    return result_;
}

void Run::backup() {
    enter(Phase::Preparing, 0, 1, tr("Préparation de la sauvegarde…"));
    const std::unique_ptr<QTemporaryDir> scratch =
        scratchIn(scratchFolder(), QStringLiteral(".sauvegarde-XXXXXX"));
    // Milliseconds are dropped so the time matches the second-resolution file name.
    result_.taken = request_.taken.isValid() ? request_.taken : QDateTime::currentDateTime();
    result_.taken.setTime(
        QTime(result_.taken.time().hour(), result_.taken.time().minute(), result_.taken.time().second()));
    result_.file = BackupJournal::backupName(request_.label, result_.taken);
    const QString backupFile = QDir(scratch->path()).filePath(result_.file);
    const QString restored = QDir(scratch->path()).filePath(QStringLiteral("controle.fdb"));

    da::Connection live;
    live.open(request_.databaseName, request_.password);
    const QVector<qint64> metadata = metadataCounts(live);
    // Counts are compared only when asked and no other workstation was connected; checked again
    // after the backup, so one that joined meanwhile turns the comparison off.
    const bool aloneBefore = request_.compareCounts && Workstations::others(live).isEmpty();
    BackupJournal primary(BackupJournal::folderFor(request_.siteRoot, request_.label));
    primary.load();
    // The database file's size is readable only for this process's engine or localhost, the path
    // taken after "localhost:"; for another host it is 0, which skips the room check.
    const qint64 liveSize =
        host_.isEmpty() || host_ == QLatin1String("localhost")
            ? QFileInfo(request_.databaseName.mid(host_.isEmpty() ? 0 : host_.size() + 1)).size()
            : 0;
    // The backup's expected size: the last journal entry's, or half the database file without
    // history; a 2 GB file with no journal expects 1 GB.
    const qint64 expected = !primary.entries().isEmpty() ? primary.entries().last().size : liveSize / 2;
    // The backup and its restored copy both go to the scratch folder. The engine does not always
    // come back from a disk that fills under its restore (it keeps the partial file, and may
    // fail later on it): a folder without room for both is refused before anything starts.
    const QStorageInfo room(scratch->path());
    // Needs room for the live size plus the expected backup: 2 GB + 1 GB = 3 GB free in the
    // example above.
    if (liveSize > 0 && room.isValid() && room.bytesAvailable() < liveSize + expected)
        scratchFull();

    // The engine writes the backup on a thread of its own while its restore takes the bytes as
    // they come: the check runs beside the backup instead of after it.
    announce(Phase::Backup, 1, 70, tr("Sauvegarde et contrôle du dossier %1…").arg(request_.label));
    // Set by the writer once its call has returned or failed; it ends the reader's wait at the
    // file's end.
    std::atomic_bool written{false};
    qint64 engineBytes = 0;
    std::optional<da::DbError> backupError;
    // Errors are caught inside the thread and handed over, since an exception escaping a
    // std::thread ends the program.
    std::thread writer([&] {
        try {
            engineBytes = da::DatabaseService::watchedBackup(
                request_.databaseName, backupFile, request_.password, {{}, [this] { return stop_.load(); }});
        } catch (const da::DbError& error) {
            backupError = error;
        }
        written.store(true);
    });
    // Joins the writer if the block is left by anything other than the caught DbError, so the
    // thread is never destroyed joinable.
    auto joinWriter = qScopeGuard([&] { writer.join(); });
    BackupReader reader(backupFile, &written, stop_);
    std::optional<da::DbError> restoreError;
    try {
        const da::DatabaseService::Watch watch{
            [&](const QString&) {
                // Once the writer is done, the first callback moves from the backup step (1–70) to
                // the restore's 70–85; before that, progress counts bytes fed against expected.
                if (written.load() && progress_.phase == Phase::Backup)
                    announce(Phase::Restore, 70, 85, tr("Contrôle : restauration de la sauvegarde…"));
                else if (expected > 0)
                    advance(double(reader.fed()) / double(expected));
            },
            [this] { return stop_.load(); }};
        da::DatabaseService::watchedRestore(
            [&](char* buffer, qint64 size) { return reader.read(buffer, size); }, engineName(restored),
            request_.password, watch);
    } catch (const da::DbError& error) {
        restoreError = error;
    }
    // Joined here and the guard dismissed, so the thread is not joined twice.
    writer.join();
    joinWriter.dismiss();
    // A backup error is reported before any restore error.
    if (backupError)
        backupFailed(*backupError);
    checkStop();

    QMap<QString, qint64> liveCounts;
    const bool compare = aloneBefore && Workstations::others(live).isEmpty();
    if (compare)
        liveCounts = rowCounts(live, userTables(live));
    live.close();
    result_.size = QFileInfo(backupFile).size();
    // Hashes whatever the restore did not read, giving the checksum of the whole written file.
    result_.checksum = reader.wholeFileChecksum();
    const QString kept = tr(" Elle n'a pas été gardée ; les sauvegardes précédentes restent en place.");
    try {
        if (restoreError)
            throw *restoreError;
        // Three sizes must agree: the file on disk, the engine's count when it gives one (0 skips
        // it), and the bytes the restore read; a restore that stopped early has read fewer.
        if ((engineBytes > 0 && engineBytes != result_.size) || reader.fed() != result_.size)
            throw da::DbError(
                tr("le fichier écrit fait %1 octets, le moteur en annonce %2 et la restauration en a "
                   "lu %3")
                    .arg(result_.size)
                    .arg(engineBytes)
                    .arg(reader.fed()));
        // Checks take 85–95; the catalogue is always compared, the rows only when compare holds.
        result_.verification.rowCounts =
            checkRestored(restored, &metadata, compare ? &liveCounts : nullptr, 85, 95);
        // The restored copy goes once checked; the backup file stays in scratch until copied to
        // the places.
        QFile::remove(restored);
    } catch (const da::DbError& error) {
        // A stop during the checks reports the run as stopped, not as a bad backup.
        checkStop();
        verificationFailed(tr("la nouvelle sauvegarde"), scratchFolder(), error, kept);
    }
    result_.verification.result = Verification::Result::Passed;
    result_.verification.at = QDateTime::currentDateTime();
    result_.verification.durationMs = clock_.elapsed();
    result_.verification.countsCompared = compare;
    writePlaces(backupFile);
}

void Run::writePlaces(const QString& backupFile) {
    enter(Phase::Places, 95, 100, tr("Copie dans les places de sauvegarde…"));
    // One entry, built once, goes to every place's journal.
    BackupEntry entry;
    entry.file = result_.file;
    entry.taken = result_.taken;
    entry.occasion = request_.occasion;
    entry.size = result_.size;
    entry.checksum = result_.checksum;
    entry.verification = result_.verification;
    const QStringList places = BackupWork::places(request_);
    for (int i = 0; i < places.size(); ++i) {
        PlaceResult place;
        place.place = places.at(i);
        place.folder = BackupJournal::folderFor(place.place, request_.label);
        const PlaceCopy::Outcome copied =
            PlaceCopy::copy(backupFile, result_.checksum, place.place, place.folder, result_.file, i == 0);
        place.written = copied.written;
        place.reason = copied.reason;
        if (place.written) {
            BackupJournal journal(place.folder);
            QString problem;
            if (!journal.load(&problem)) {
                // Kept aside for whoever wants to read it; the journal starts again.
                QFile::rename(journal.path(),
                              journal.path() + result_.taken.toString(QStringLiteral(".yyyyMMddHHmmss")));
                journal = BackupJournal(place.folder);
            }
            journal.put(entry);
            // Without a saved journal the copied file is removed and the place counts as
            // unwritten, so no folder holds a backup its journal does not list.
            if (!journal.save(&problem)) {
                QFile::remove(journal.filePath(result_.file));
                place.written = false;
                place.reason = problem;
            } else if (request_.occasion != BackupRequest::beforeRestoreOccasion()) {
                // Not before a restore: the backup about to be restored could be one that goes.
                for (const QString& file :
                     Rotation::expendable(journal.entries(), request_.settings, result_.taken)) {
                    if (!QFile::remove(journal.filePath(file)) && QFileInfo::exists(journal.filePath(file)))
                        continue;
                    journal.remove(file);
                    place.removed << file;
                }
                // Saved again so the journal lists only what is still on disk.
                journal.save(&problem);
            }
        }
        result_.places << place;
        // Progress per place over 95–100.
        advance(double(i + 1) / double(places.size()));
    }
    const QStringList unwritten = result_.unwrittenPlaces();
    // Every place unwritten fails the run although the backup itself was verified.
    if (unwritten.size() == places.size()) {
        result_.outcome = Outcome::Failed;
        result_.message =
            tr("La sauvegarde a été vérifiée mais n'a pu être écrite dans aucune place :\n%1\nLes "
               "sauvegardes précédentes restent en place.")
                .arg(unwritten.join('\n'));
        result_.summary = tr("aucune place n'a reçu la sauvegarde");
        return;
    }
    result_.outcome = Outcome::Verified;
    // Some places written: verified, with the missing places in the message and their count in the
    // summary.
    if (!unwritten.isEmpty()) {
        result_.message =
            tr("La sauvegarde a été vérifiée et écrite, sauf dans :\n%1").arg(unwritten.join('\n'));
        result_.summary = unwritten.size() == 1 ? tr("une place sans la sauvegarde")
                                                : tr("%1 places sans la sauvegarde").arg(unwritten.size());
    }
}

void Run::verify() {
    const QFileInfo file(request_.backupFile);
    result_.file = file.fileName();
    result_.size = file.size();
    // The journal of the folder holding the file, not necessarily the site's own.
    BackupJournal journal(file.absolutePath());
    journal.load();
    if (const BackupEntry* entry = journal.find(result_.file))
        result_.taken = entry->taken;
    try {
        const std::unique_ptr<QTemporaryDir> scratch =
            scratchIn(scratchFolder(), QStringLiteral(".verification-XXXXXX"));
        const QString restored = QDir(scratch->path()).filePath(QStringLiteral("controle.fdb"));
        // The scratch folder is named when it fills; a check has no afterwards text.
        result_.verification.rowCounts = restoreExisting(journal, restored, scratchFolder(), QString(), 100);
        QFile::remove(restored);
    } catch (const Ended& ended) {
        // A failure blaming the file is recorded in its journal before the run ends with it.
        recordFailure(journal, ended);
        throw;
    }
    result_.verification.result = Verification::Result::Passed;
    result_.verification.at = QDateTime::currentDateTime();
    result_.verification.durationMs = clock_.elapsed();
    // A pass is recorded in the same journal, adding an entry for a file it did not list.
    recordVerification(journal, result_.verification);
    result_.outcome = Outcome::Verified;
}

void Run::restore() {
    const QFileInfo file(request_.backupFile);
    result_.file = file.fileName();
    const QString target = QDir(dataDir()).filePath(request_.newLabel);
    // Refused before any work, so an existing folder is never touched.
    if (QFileInfo::exists(target))
        throw Ended{
            Outcome::Failed,
            tr("Le dossier de travail %1 existe déjà : choisissez un autre nom.").arg(request_.newLabel),
            tr("nom de dossier déjà pris")};
    BackupJournal journal(file.absolutePath());
    journal.load();
    // In data/, beside the folder it becomes: a rename puts it in place.
    const std::unique_ptr<QTemporaryDir> scratch =
        scratchIn(dataDir(), QStringLiteral(".restauration-XXXXXX"));
    // The copy is restored under its final name inside scratch, so putting it in place only moves
    // it within data/.
    const QString restored = QDir(scratch->path()).filePath(request_.newLabel);
    try {
        result_.verification.rowCounts =
            restoreExisting(journal, restored, dataDir(), tr(" Rien n'a été restauré."), 100);
    } catch (const Ended& ended) {
        recordFailure(journal, ended);
        throw;
    }
    checkStop();
    // A nonzero error number becomes the user's message through PlaceCopy::reasonFor.
    if (const int error = placeRestored(restored, target))
        throw Ended{Outcome::Failed,
                    tr("Le dossier restauré n'a pas pu être mis en place sous le nom %1 : %2.")
                        .arg(request_.newLabel, PlaceCopy::reasonFor(error, dataDir())),
                    tr("dossier restauré non mis en place")};
    result_.verification.result = Verification::Result::Passed;
    result_.verification.at = QDateTime::currentDateTime();
    result_.restoredLabel = request_.newLabel;
    result_.outcome = Outcome::Verified;
}

} // namespace

// One bullet line per unwritten place, its folder and the reason, for the run's message.
QStringList BackupResult::unwrittenPlaces() const {
    QStringList lines;
    for (const PlaceResult& place : places)
        if (!place.written)
            lines << QStringLiteral("  • %1 : %2").arg(place.folder, place.reason);
    return lines;
}

BackupResult BackupWork::run(const BackupRequest& request, const Report& report,
                             const std::atomic_bool& stop) {
    // The Run lives only for this call, so the references it holds stay valid.
    return Run(request, report, stop).execute();
}

QStringList BackupWork::places(const BackupRequest& request) {
    // The site root first, then each extra place resolved against it and cleaned; blank entries
    // and repeats after cleaning are skipped: "../usb" under "/srv/site" gives "/srv/usb".
    QStringList places{QDir::cleanPath(request.siteRoot)};
    for (const QString& place : request.settings.extraPlaces) {
        const QString clean = QDir::cleanPath(QDir(request.siteRoot).absoluteFilePath(place));
        if (!place.trimmed().isEmpty() && !places.contains(clean))
            places << clean;
    }
    return places;
}

} // namespace backups
