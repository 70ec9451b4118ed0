/*
 * Drives backups of the open working folder and the status shown for them. A one-minute timer
 * calls checkSchedule, and a second one calls refreshStatus. Starts from the schedule or from
 * backUp go through request to the runner; its finished signal lands in onFinished, which writes
 * the status rows, reads them back and re-emits. Workstations coordinate only through OPTION_STOCK
 * rows: the claim option holding the last start, and the last-verified and last-result options
 * that every workstation reads for its status.
 */
#include "backups/BackupDesk.h"

#include "backups/BackupSettings.h"
#include "core/Base_agence.h"
#include "dataaccess/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTimer>

namespace backups {

namespace {

QString shown(const QDateTime& time) {
    return QLocale().toString(time, QLocale::ShortFormat);
}

} // namespace

// The site root defaults to the current folder at construction, which main has already set to the
// site. The clock defaults to real time until setClock replaces it.
BackupDesk::BackupDesk(TDataModule1& data, QObject* parent)
    : QObject(parent), data_(data), runner_(new BackupRunner(this)), schedule_(new QTimer(this)),
      statusTimer_(new QTimer(this)), siteRoot_(QDir::currentPath()),
      clock_([] { return QDateTime::currentDateTime(); }) {
    connect(runner_, &BackupRunner::finished, this, &BackupDesk::onFinished);
    schedule_->setInterval(scheduleCheckMs);
    connect(schedule_, &QTimer::timeout, this, &BackupDesk::checkSchedule);
    schedule_->start();
    // Another workstation's backups, and time passing, change what the status says.
    statusTimer_->setInterval(scheduleCheckMs);
    connect(statusTimer_, &QTimer::timeout, this, &BackupDesk::refreshStatus);
    statusTimer_->start();
    // Called at once so the status is set before the first tick; with no label yet it reads as no
    // folder open.
    refreshStatus();
}

bool BackupDesk::connected() const {
    return data_.connection().isOpen() && !data_.connection().linkLost();
}

void BackupDesk::setFolderLabel(const QString& label) {
    if (label == label_)
        return;
    label_ = label;
    // The previous folder's run message is dropped so it is never appended to the new folder's
    // status.
    lastMessage_.clear();
    refreshStatus();
}

bool BackupDesk::canBackUp(QString* reason) const {
    // Checks run in order: client workstation, then no connection or label, then a run already
    // going. An allowed call leaves an empty reason.
    QString why;
    if (!server_)
        why = tr("Ce poste est un poste client : les sauvegardes sont faites par le poste serveur.");
    else if (!connected() || label_.isEmpty())
        why = tr("Aucun dossier de travail n'est ouvert.");
    else if (runner_->isRunning())
        why = tr("Une sauvegarde est déjà en cours.");
    if (reason)
        *reason = why;
    return why.isEmpty();
}

BackupRequest BackupDesk::request(BackupRequest::Kind kind) const {
    BackupRequest request;
    request.kind = kind;
    request.databaseName = data_.connection().databaseName();
    request.password = data_.databasePassword();
    request.label = label_;
    request.siteRoot = siteRoot_;
    // Settings are read from the folder for each request, so changes made on another workstation
    // take effect on the next run.
    request.settings = BackupSettings::load(data_);
    return request;
}

bool BackupDesk::backUp(const QString& occasion, bool compareCounts) {
    if (!canBackUp())
        return false;
    BackupRequest backup = request(BackupRequest::Kind::Backup);
    backup.occasion = occasion;
    backup.compareCounts = compareCounts;
    backup.taken = now();
    // The last start, from which the schedule of every workstation counts.
    try {
        // The value is written in the form claim() parses back, the label and an ISO time joined
        // by '|', so a manual start also delays the next scheduled one.
        data_.writeOption(BackupStatus::claimOption(), BackupStatus::lastVerifiedValue(label_, backup.taken));
    } catch (const da::DbError&) {
        // The schedule may then start one more backup than needed; nothing is lost.
    }
    return runner_->start(backup);
}

bool BackupDesk::claim(int intervalHours, const QDateTime& now) {
    const QString option = BackupStatus::claimOption();
    const QString next = BackupStatus::lastVerifiedValue(label_, now);
    try {
        const da::ResultSet rows =
            data_.connection().select(QStringLiteral("select PARAM from OPTION_STOCK where OPTI = :O"),
                                      {{QStringLiteral("O"), option}});
        // With no row yet, the first insert wins. A failed insert raises a database error, which
        // the catch below reports as another workstation having started.
        if (rows.rows.isEmpty()) {
            // A second workstation inserting the same row is refused by its key.
            data_.connection().execute(
                QStringLiteral("insert into OPTION_STOCK (OPTI, PARAM) values (:O, :P)"),
                {{QStringLiteral("O"), option}, {QStringLiteral("P"), next}});
            return true;
        }
        const QString seen = rows.rows.first().value(0).toString();
        const QStringList fields = seen.split('|');
        // A row for another label or an unparsable time gives an invalid start, which never holds
        // a backup back.
        const QDateTime last = fields.size() == 2 && fields.first() == label_
                                   ? QDateTime::fromString(fields.at(1), Qt::ISODate)
                                   : QDateTime();
        const QDateTime next = last.addSecs(qint64(intervalHours) * 3600);
        // A start far ahead comes from a clock that was wrong: it holds nothing back.
        if (last.isValid() && next > now && last < now.addSecs(3600)) {
            scheduleNote_ = tr("La dernière sauvegarde a commencé le %1 ; la suivante est prévue vers le %2.")
                                .arg(shown(last), shown(next));
            return false;
        }
        // Written only if nobody wrote it since it was read.
        const QVariantHash won = data_.connection().execute(
            QStringLiteral(
                "update OPTION_STOCK set PARAM = :P where OPTI = :O and PARAM = :SEEN returning OPTI"),
            {{QStringLiteral("O"), option}, {QStringLiteral("P"), next}, {QStringLiteral("SEEN"), seen}});
        if (won.value(QStringLiteral("OPTI")).isNull()) {
            scheduleNote_ = tr("Un autre poste vient de commencer une sauvegarde de ce dossier.");
            return false;
        }
        return true;
    } catch (const da::DbError&) {
        scheduleNote_ = tr("Un autre poste vient de commencer une sauvegarde de ce dossier.");
        return false;
    }
}

bool BackupDesk::checkSchedule() {
    // When a backup isn't possible, canBackUp writes the reason straight into the schedule note.
    if (!canBackUp(&scheduleNote_))
        return false;
    // The same moment serves both the claim and the backup's start time, so the two agree.
    const QDateTime time = now();
    const BackupSettings settings = BackupSettings::load(data_);
    if (!claim(settings.intervalHours, time))
        return false;
    BackupRequest backup = request(BackupRequest::Kind::Backup);
    // The settings whose interval was just claimed replace the ones request loaded again.
    backup.settings = settings;
    backup.occasion = BackupRequest::scheduledOccasion();
    backup.taken = time;
    scheduleNote_.clear();
    return runner_->start(backup);
}

void BackupDesk::refreshStatus() {
    if (!connected() || label_.isEmpty()) {
        // With no folder open the status is reset and marked good, so nothing is flagged.
        status_ = {};
        status_.text = tr("Sauvegardes : aucun dossier ouvert");
        status_.level = BackupStatus::Level::Good;
        emit statusChanged();
        return;
    }
    QString verified;
    QString result;
    try {
        const da::ResultSet rows = data_.connection().select(
            QStringLiteral("select OPTI, PARAM from OPTION_STOCK where OPTI in (:V, :R)"),
            {{QStringLiteral("V"), BackupStatus::lastVerifiedOption()},
             {QStringLiteral("R"), BackupStatus::lastResultOption()}});
        // Any row that isn't the last-verified option is taken as the last result, since only
        // those two options are selected.
        for (const da::Row& row : rows.rows)
            (row.value(0).toString() == BackupStatus::lastVerifiedOption() ? verified : result) =
                row.value(1).toString();
    } catch (const da::DbError&) {
        return; // the status stays as it was until the folder answers again
    }
    status_ = BackupStatus::evaluate(label_, verified, result, now());
    // The whole message of this workstation's last run, when it said something.
    if (!lastMessage_.isEmpty() && status_.level != BackupStatus::Level::Good)
        status_.details += QStringLiteral("\n\n") + lastMessage_;
    QString note;
    // A client can never back up, so its details always end with the reason it leaves backups to
    // the server.
    if (!canBackUp(&note) && !server_)
        status_.details += '\n' + note;
    emit statusChanged();
}

void BackupDesk::writeStatus(const BackupResult& result) {
    // Nothing is written if the connection is gone or the open folder changed while the run was
    // going.
    if (!connected() || result.label != label_)
        return;
    // A run that leaves no verified backup writes an empty last-verified value.
    const QString verified = result.newestVerified.isValid()
                                 ? BackupStatus::lastVerifiedValue(label_, result.newestVerified)
                                 : QString();
    QString state;
    QString reason;
    // Restores and stopped runs write no result row. Otherwise an unverified run counts as failed,
    // and a verified one as incomplete when it left a message and as passed when not.
    if (result.kind != BackupRequest::Kind::Restore && result.outcome != BackupResult::Outcome::Stopped) {
        state = !result.isVerified()       ? BackupStatus::failedState()
                : result.message.isEmpty() ? BackupStatus::passedState()
                                           : BackupStatus::incompleteState();
        reason = result.summary;
    }
    try {
        // The last-verified option is rewritten only when its value changes.
        if (data_.readOption(BackupStatus::lastVerifiedOption()) != verified)
            data_.writeOption(BackupStatus::lastVerifiedOption(), verified);
        if (!state.isEmpty())
            data_.writeOption(BackupStatus::lastResultOption(),
                              BackupStatus::lastResultValue(label_, now(), state, reason));
    } catch (const da::DbError&) {
        // The status bar says what the folder held before; the journal beside the backups has it all.
    }
}

void BackupDesk::onFinished(const BackupResult& result) {
    if (result.kind != BackupRequest::Kind::Restore && result.outcome != BackupResult::Outcome::Stopped)
        lastMessage_ = result.message;
    // The rows are written first so that the refresh reads this run's outcome, and listeners of
    // finished see the updated status.
    writeStatus(result);
    refreshStatus();
    emit finished(result);
}

} // namespace backups
