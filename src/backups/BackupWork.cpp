#include "backups/BackupWork.h"

#include "backups/PlaceCopy.h"
#include "backups/Rotation.h"
#include "backups/Workstations.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DatabaseService.h"
#include "dataaccess/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <memory>
#include <unistd.h>

namespace backups {

namespace {

using Phase = BackupProgress::Phase;
using Outcome = BackupResult::Outcome;

QString tr(const char* text) {
    return QCoreApplication::translate("BackupWork", text);
}

// Ends a run early with its outcome and the message for the user; blamesBackup when the backup
// file itself failed its check (not the disk or the folder around it).
struct Ended {
    Outcome outcome;
    QString message;
    bool blamesBackup = false;
};

QString capitalized(QString text) {
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

bool isDiskFull(const QString& message) {
    return da::DbError::classify(0, message) == da::DbError::Kind::DiskFull ||
           message.contains(QLatin1String("free disk space exhausted"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("File too large"), Qt::CaseInsensitive);
}

bool isEngineGone(const QString& message) {
    return message.contains(QLatin1String("connection shutdown"), Qt::CaseInsensitive) ||
           da::DbError::classify(0, message) == da::DbError::Kind::ConnectionLost;
}

QString quotedName(const QString& name) {
    QString copy = name;
    return '"' + copy.replace('"', QStringLiteral("\"\"")) + '"';
}

// The engine's host of a database name ("" for this process's engine), to reach the files of
// the run through the same engine.
QString hostOf(const QString& databaseName) {
    const qsizetype colon = databaseName.indexOf(':');
    const qsizetype slash = databaseName.indexOf('/');
    return colon > 1 && (slash < 0 || colon < slash) ? databaseName.left(colon) : QString();
}

// What the program relies on in a folder's catalogue: a restore that stopped early lacks some.
QVector<qint64> metadataCounts(const da::Connection& connection) {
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

QMap<QString, qint64> rowCounts(const da::Connection& connection, const QStringList& tables) {
    QMap<QString, qint64> counts;
    for (const QString& table : tables)
        counts.insert(
            table,
            connection.scalar(QStringLiteral("select count(*) from %1").arg(quotedName(table))).toLongLong());
    return counts;
}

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
    BackupResult backup();
    BackupResult verify();
    BackupResult restore();

    QString engineName(const QString& path) const { return host_.isEmpty() ? path : host_ + ':' + path; }
    // A scratch folder of the run, which a server engine may write to as well.
    std::unique_ptr<QTemporaryDir> scratchIn(const QString& folder, const QString& pattern) const;
    void enter(Phase phase, int from, int to, const QString& text);
    // Progress within the phase; a file growing toward an expected size gives it.
    void advance(double fraction);
    void growing(const QString& file, qint64 expected);
    void checkStop() const;
    da::DatabaseService::Watch watch(const QString& file, qint64 expected);

    // The checks of a backup file restored as databasePath, within [from, to] of the progress:
    // the engine's validation, then every table read through, its catalogue compared with
    // `metadata` and its rows with `expected` when given. Returns the rows per table.
    QMap<QString, qint64> checkRestored(const QString& databasePath, const QVector<qint64>* metadata,
                                        const QMap<QString, qint64>* expected, int from, int to);
    // The SHA-256 of a backup against its journal: throws when the file changed since its check.
    QString hashAgainst(const BackupJournal& journal, const QString& file);
    // subject: what was checked, as "la nouvelle sauvegarde".
    [[noreturn]] void verificationFailed(const QString& subject, const QString& scratch,
                                         const QString& engineText, const QString& afterwards);
    // Puts the restored copy in place under its final name, never over an existing file.
    static int placeRestored(const QString& restored, const QString& target);
    void recordVerification(BackupJournal& journal, const QString& file, const Verification& verification);

    const BackupRequest& request_;
    const BackupWork::Report& report_;
    const std::atomic_bool& stop_;
    QString host_;
    QElapsedTimer clock_;
    QElapsedTimer sinceReport_;
    BackupProgress progress_;
    int from_ = 0;
    int to_ = 0;
    BackupResult result_;
};

std::unique_ptr<QTemporaryDir> Run::scratchIn(const QString& folder, const QString& pattern) const {
    auto dir = std::make_unique<QTemporaryDir>(QDir(folder).filePath(pattern));
    if (!dir->isValid())
        throw Ended{Outcome::Failed,
                    tr("Le dossier de vérification %1 n'existe pas ou est protégé en écriture : "
                       "aucune sauvegarde n'a pu être faite. Les sauvegardes précédentes "
                       "restent en place.")
                        .arg(folder)};
    QFile::setPermissions(dir->path(), QFileDevice::Permissions(0x7777));
    return dir;
}

void Run::enter(Phase phase, int from, int to, const QString& text) {
    checkStop();
    progress_.phase = phase;
    progress_.text = text;
    from_ = from;
    to_ = to;
    progress_.percent = from;
    if (report_)
        report_(progress_);
    sinceReport_.start();
}

void Run::advance(double fraction) {
    const int percent = from_ + int((to_ - from_) * qBound(0.0, fraction, 0.98));
    if (percent == progress_.percent || sinceReport_.elapsed() < 100)
        return;
    progress_.percent = percent;
    if (report_)
        report_(progress_);
    sinceReport_.start();
}

void Run::growing(const QString& file, qint64 expected) {
    if (expected > 0)
        advance(double(QFileInfo(file).size()) / double(expected));
}

void Run::checkStop() const {
    if (stop_.load())
        throw Ended{Outcome::Stopped, tr("La sauvegarde a été arrêtée avant sa fin. Les sauvegardes "
                                         "précédentes restent en place.")};
}

da::DatabaseService::Watch Run::watch(const QString& file, qint64 expected) {
    return {[this, file, expected](const QString&) { growing(file, expected); },
            [this] { return stop_.load(); }};
}

QString Run::hashAgainst(const BackupJournal& journal, const QString& file) {
    const QString path = journal.filePath(file);
    const QString sha = PlaceCopy::sha256(path, [this] { return !stop_.load(); });
    checkStop();
    if (sha.isEmpty())
        throw Ended{Outcome::Failed, tr("La sauvegarde %1 ne peut pas être lue.").arg(path)};
    const BackupEntry* entry = journal.find(file);
    if (entry && !entry->sha256.isEmpty() && entry->sha256 != sha) {
        const QString reason = QFileInfo(path).size() < entry->size
                                   ? tr("la sauvegarde %1 est plus courte qu'à sa vérification du %2 : elle "
                                        "a été tronquée et ne "
                                        "peut plus servir")
                                   : tr("la sauvegarde %1 a été modifiée depuis sa vérification du %2 : elle "
                                        "ne peut plus servir");
        throw Ended{
            Outcome::Failed,
            capitalized(reason.arg(path, QLocale().toString(entry->verification.at, QLocale::ShortFormat))) +
                '.',
            true};
    }
    return sha;
}

void Run::verificationFailed(const QString& subject, const QString& scratch, const QString& engineText,
                             const QString& afterwards) {
    if (isDiskFull(engineText))
        throw Ended{Outcome::Failed,
                    tr("Le dossier de vérification %1 est plein : %2 n'a pas pu être vérifiée.")
                            .arg(scratch, subject) +
                        afterwards};
    throw Ended{Outcome::Failed,
                tr("%1 n'a pas passé le contrôle : %2.").arg(capitalized(subject), engineText) + afterwards,
                true};
}

int Run::placeRestored(const QString& restored, const QString& target) {
    const QByteArray from = QFile::encodeName(restored);
    const QByteArray to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) == 0)
        return ::unlink(from.constData()), 0;
    // A file of a server engine cannot be linked by another user: renamed, the name having been
    // found free just before.
    const int error = errno;
    if ((error == EPERM || error == EOPNOTSUPP) && !QFileInfo::exists(target) &&
        ::rename(from.constData(), to.constData()) == 0)
        return 0;
    return error;
}

QMap<QString, qint64> Run::checkRestored(const QString& databasePath, const QVector<qint64>* metadata,
                                         const QMap<QString, qint64>* expected, int from, int to) {
    const int validated = from + (to - from) / 3;
    enter(Phase::Validation, from, validated, tr("Contrôle : validation par le moteur…"));
    da::DatabaseService::validate(engineName(databasePath), request_.password);

    enter(Phase::ReadThrough, validated, to, tr("Contrôle : lecture de chaque table…"));
    da::Connection restored;
    restored.open(engineName(databasePath), request_.password);
    if (metadata && metadataCounts(restored) != *metadata)
        throw da::DbError(
            tr("la copie restaurée n'a pas toutes les tables, index, procédures et déclencheurs "
               "du dossier"));
    const QStringList tables = userTables(restored);
    QMap<QString, qint64> counts;
    for (int i = 0; i < tables.size(); ++i) {
        checkStop();
        const QString& table = tables.at(i);
        QStringList reads{QStringLiteral("count(*) as N")};
        for (const da::Row& field :
             restored
                 .select(QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS "
                                        "where RDB$RELATION_NAME = :T order by RDB$FIELD_POSITION"),
                         {{QStringLiteral("T"), table}})
                 .rows)
            // Every value of every row passes through the engine, blobs included.
            reads << QStringLiteral("max(hash(%1))").arg(quotedName(field.value(0).toString()));
        const QVariantHash row = restored.execute(
            QStringLiteral("select %1 from %2").arg(reads.join(QStringLiteral(", ")), quotedName(table)));
        counts.insert(table, row.value(QStringLiteral("N")).toLongLong());
        advance(double(i + 1) / double(tables.size()));
    }
    restored.close();
    if (expected) {
        QStringList differences;
        for (auto it = expected->cbegin(); it != expected->cend(); ++it)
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

void Run::recordVerification(BackupJournal& journal, const QString& file, const Verification& verification) {
    QString problem;
    journal.load(&problem);
    BackupEntry entry;
    if (const BackupEntry* held = journal.find(file))
        entry = *held;
    else {
        entry.file = file;
        entry.taken = QFileInfo(journal.filePath(file)).lastModified();
        entry.size = QFileInfo(journal.filePath(file)).size();
        entry.sha256 = result_.sha256;
    }
    entry.verification = verification;
    journal.put(entry);
    journal.save(&problem);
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
    } catch (const da::DbError& error) {
        result_.outcome = Outcome::Failed;
        result_.message = tr("La sauvegarde n'a pas pu être faite : %1").arg(error.message());
    }
    if (result_.outcome != Outcome::Verified) {
        result_.verification.result = Verification::Result::Failed;
        result_.verification.reason = result_.message;
    }
    for (const QString& place : BackupWork::places(request_)) {
        BackupJournal journal(BackupJournal::folderFor(place, request_.label));
        journal.load();
        if (const BackupEntry* newest = journal.newestVerified();
            newest && newest->taken > result_.newestVerified)
            result_.newestVerified = newest->taken;
    }
    result_.elapsedMs = clock_.elapsed();
    progress_.phase = Phase::Finished;
    progress_.percent = 100;
    if (report_)
        report_(progress_);
    return result_;
}

BackupResult Run::backup() {
    enter(Phase::Preparing, 0, 1, tr("Préparation de la sauvegarde…"));
    const QString dataDir = QDir(request_.siteRoot).filePath(QStringLiteral("data"));
    const QString scratchFolder = request_.settings.scratchFolderOr(dataDir);
    const std::unique_ptr<QTemporaryDir> scratch =
        scratchIn(scratchFolder, QStringLiteral(".sauvegarde-XXXXXX"));
    result_.taken = request_.taken.isValid() ? request_.taken : QDateTime::currentDateTime();
    result_.taken.setTime(
        QTime(result_.taken.time().hour(), result_.taken.time().minute(), result_.taken.time().second()));
    result_.file = BackupJournal::backupName(request_.label, result_.taken);
    const QString backupFile = QDir(scratch->path()).filePath(result_.file);

    da::Connection live;
    live.open(request_.databaseName, request_.password);
    const QVector<qint64> metadata = metadataCounts(live);
    const bool aloneBefore = request_.compareCounts && Workstations::others(live).isEmpty();
    BackupJournal primary(BackupJournal::folderFor(request_.siteRoot, request_.label));
    primary.load();
    const qint64 liveSize =
        host_.isEmpty() || host_ == QLatin1String("localhost")
            ? QFileInfo(request_.databaseName.mid(host_.isEmpty() ? 0 : host_.size() + 1)).size()
            : 0;
    const qint64 expectedBackup = !primary.entries().isEmpty() ? primary.entries().last().size : liveSize / 2;

    enter(Phase::Backup, 1, 35, tr("Sauvegarde du dossier %1…").arg(request_.label));
    qint64 written = 0;
    try {
        written = da::DatabaseService::watchedBackup(request_.databaseName, backupFile, request_.password,
                                                     watch(backupFile, expectedBackup));
    } catch (const da::DbError& error) {
        checkStop();
        if (isDiskFull(error.message()))
            throw Ended{Outcome::Failed,
                        tr("Le dossier de vérification %1 est plein : la sauvegarde n'a pas pu "
                           "être faite. Les sauvegardes précédentes restent en place.")
                            .arg(scratchFolder)};
        if (isEngineGone(error.message()))
            throw Ended{Outcome::Failed,
                        tr("Le moteur de la base de données a arrêté la sauvegarde avant sa fin : "
                           "aucune nouvelle sauvegarde n'a été gardée. Les sauvegardes "
                           "précédentes restent en place.")};
        throw Ended{Outcome::Failed, tr("Le moteur n'a pas pu sauvegarder le dossier : %1\nLes sauvegardes "
                                        "précédentes restent en place.")
                                         .arg(error.message())};
    }
    QMap<QString, qint64> liveCounts;
    const bool compare = aloneBefore && Workstations::others(live).isEmpty();
    if (compare)
        liveCounts = rowCounts(live, userTables(live));
    live.close();
    result_.size = QFileInfo(backupFile).size();
    const QString kept = tr(" Elle n'a pas été gardée ; les sauvegardes précédentes restent en place.");
    try {
        if (written > 0 && written != result_.size)
            throw da::DbError(tr("le fichier écrit fait %1 octets au lieu des %2 annoncés par le moteur")
                                  .arg(result_.size)
                                  .arg(written));
        enter(Phase::Hash, 35, 38, tr("Empreinte de la sauvegarde…"));
        result_.sha256 = PlaceCopy::sha256(backupFile, [this] { return !stop_.load(); });
        checkStop();
        if (result_.sha256.isEmpty())
            throw da::DbError(tr("le fichier de la sauvegarde ne peut pas être relu"));

        enter(Phase::Restore, 38, 85, tr("Contrôle : restauration de la sauvegarde…"));
        const QString restored = QDir(scratch->path()).filePath(QStringLiteral("controle.fdb"));
        da::DatabaseService::watchedRestore(backupFile, engineName(restored), request_.password,
                                            watch(restored, liveSize));
        result_.verification.rowCounts =
            checkRestored(restored, &metadata, compare ? &liveCounts : nullptr, 85, 95);
        QFile::remove(restored);
    } catch (const da::DbError& error) {
        checkStop();
        verificationFailed(tr("la nouvelle sauvegarde"), scratchFolder, error.message(), kept);
    }
    result_.verification.result = Verification::Result::Passed;
    result_.verification.at = QDateTime::currentDateTime();
    result_.verification.durationMs = clock_.elapsed();
    result_.verification.countsCompared = compare;

    enter(Phase::Places, 95, 100, tr("Copie dans les places de sauvegarde…"));
    BackupEntry entry;
    entry.file = result_.file;
    entry.taken = result_.taken;
    entry.occasion = request_.occasion;
    entry.size = result_.size;
    entry.sha256 = result_.sha256;
    entry.verification = result_.verification;
    const QStringList places = BackupWork::places(request_);
    for (int i = 0; i < places.size(); ++i) {
        PlaceResult place;
        place.place = places.at(i);
        place.folder = BackupJournal::folderFor(place.place, request_.label);
        const PlaceCopy::Outcome copied =
            PlaceCopy::copy(backupFile, result_.sha256, place.place, place.folder, result_.file);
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
                journal.save(&problem);
            }
        }
        result_.places << place;
        advance(double(i + 1) / double(places.size()));
    }
    const QStringList unwritten = result_.unwrittenPlaces();
    if (unwritten.size() == places.size()) {
        result_.outcome = Outcome::Failed;
        result_.message =
            tr("La sauvegarde a été vérifiée mais n'a pu être écrite dans aucune place :\n%1\nLes "
               "sauvegardes précédentes restent en place.")
                .arg(unwritten.join('\n'));
        return result_;
    }
    result_.outcome = Outcome::Verified;
    if (!unwritten.isEmpty())
        result_.message =
            tr("La sauvegarde a été vérifiée et écrite, sauf dans :\n%1").arg(unwritten.join('\n'));
    return result_;
}

BackupResult Run::verify() {
    const QFileInfo file(request_.backupFile);
    result_.file = file.fileName();
    BackupJournal journal(file.absolutePath());
    journal.load();
    if (const BackupEntry* entry = journal.find(result_.file))
        result_.taken = entry->taken;
    result_.size = file.size();
    const QString dataDir = QDir(request_.siteRoot).filePath(QStringLiteral("data"));
    const QString scratchFolder = request_.settings.scratchFolderOr(dataDir);
    try {
        enter(Phase::Hash, 0, 10, tr("Empreinte de la sauvegarde…"));
        result_.sha256 = hashAgainst(journal, result_.file);
        const std::unique_ptr<QTemporaryDir> scratch =
            scratchIn(scratchFolder, QStringLiteral(".verification-XXXXXX"));
        enter(Phase::Restore, 10, 80, tr("Contrôle : restauration de la sauvegarde…"));
        const QString restored = QDir(scratch->path()).filePath(QStringLiteral("controle.fdb"));
        try {
            da::DatabaseService::watchedRestore(request_.backupFile, engineName(restored), request_.password,
                                                watch(restored, 2 * result_.size));
            result_.verification.rowCounts = checkRestored(restored, nullptr, nullptr, 80, 100);
        } catch (const da::DbError& error) {
            checkStop();
            verificationFailed(tr("la sauvegarde %1").arg(request_.backupFile), scratchFolder,
                               error.message(), QString());
        }
        QFile::remove(restored);
    } catch (const Ended& ended) {
        if (ended.blamesBackup) {
            Verification failed;
            failed.result = Verification::Result::Failed;
            failed.at = QDateTime::currentDateTime();
            failed.reason = ended.message;
            recordVerification(journal, result_.file, failed);
        }
        throw;
    }
    result_.verification.result = Verification::Result::Passed;
    result_.verification.at = QDateTime::currentDateTime();
    result_.verification.durationMs = clock_.elapsed();
    recordVerification(journal, result_.file, result_.verification);
    result_.outcome = Outcome::Verified;
    return result_;
}

BackupResult Run::restore() {
    const QFileInfo file(request_.backupFile);
    result_.file = file.fileName();
    const QString dataDir = QDir(request_.siteRoot).filePath(QStringLiteral("data"));
    const QString target = QDir(dataDir).filePath(request_.newLabel);
    if (QFileInfo::exists(target))
        throw Ended{
            Outcome::Failed,
            tr("Le dossier de travail %1 existe déjà : choisissez un autre nom.").arg(request_.newLabel)};
    BackupJournal journal(file.absolutePath());
    journal.load();
    enter(Phase::Hash, 0, 10, tr("Empreinte de la sauvegarde…"));
    try {
        result_.sha256 = hashAgainst(journal, result_.file);
    } catch (const Ended& ended) {
        if (ended.blamesBackup) {
            Verification failed;
            failed.result = Verification::Result::Failed;
            failed.at = QDateTime::currentDateTime();
            failed.reason = ended.message;
            recordVerification(journal, result_.file, failed);
        }
        throw Ended{ended.outcome, ended.message + tr(" Rien n'a été restauré."), ended.blamesBackup};
    }
    // In data/, beside the folder it becomes: a rename puts it in place.
    const std::unique_ptr<QTemporaryDir> scratch = scratchIn(dataDir, QStringLiteral(".restauration-XXXXXX"));
    const QString restored = QDir(scratch->path()).filePath(request_.newLabel);
    enter(Phase::Restore, 10, 85, tr("Restauration de la sauvegarde…"));
    try {
        da::DatabaseService::watchedRestore(request_.backupFile, engineName(restored), request_.password,
                                            watch(restored, 2 * file.size()));
        result_.verification.rowCounts = checkRestored(restored, nullptr, nullptr, 85, 100);
    } catch (const da::DbError& error) {
        checkStop();
        verificationFailed(tr("la sauvegarde %1").arg(request_.backupFile), dataDir, error.message(),
                           tr(" Rien n'a été restauré."));
    }
    checkStop();
    if (const int error = placeRestored(restored, target))
        throw Ended{Outcome::Failed,
                    tr("Le dossier restauré n'a pas pu être mis en place sous le nom %1 : %2.")
                        .arg(request_.newLabel, PlaceCopy::reasonFor(error, dataDir))};
    result_.verification.result = Verification::Result::Passed;
    result_.verification.at = QDateTime::currentDateTime();
    result_.restoredLabel = request_.newLabel;
    result_.outcome = Outcome::Verified;
    return result_;
}

} // namespace

QStringList BackupResult::unwrittenPlaces() const {
    QStringList lines;
    for (const PlaceResult& place : places)
        if (!place.written)
            lines << QStringLiteral("  • %1 : %2").arg(place.folder, place.reason);
    return lines;
}

BackupResult BackupWork::run(const BackupRequest& request, const Report& report,
                             const std::atomic_bool& stop) {
    return Run(request, report, stop).execute();
}

QStringList BackupWork::places(const BackupRequest& request) {
    QStringList places{QDir::cleanPath(request.siteRoot)};
    for (const QString& place : request.settings.extraPlaces) {
        const QString clean = QDir::cleanPath(QDir(request.siteRoot).absoluteFilePath(place));
        if (!place.trimmed().isEmpty() && !places.contains(clean))
            places << clean;
    }
    return places;
}

} // namespace backups
