#pragma once

#include "backups/BackupRunner.h"
#include "backups/BackupStatus.h"

#include <QDateTime>
#include <QObject>
#include <functional>

class QTimer;
class QWidget;
class TDataModule1;

namespace backups {

// The backups of the open working folder, for the main window: the schedule, the runs of the
// "Sauvegardes" window and of the quit, and the status the status bar shows. Only the server
// workstation (or the only one) backs up; every workstation shows the status.
class BackupDesk : public QObject {
    Q_OBJECT
public:
    explicit BackupDesk(TDataModule1& data, QObject* parent = nullptr);

    TDataModule1& data() const { return data_; }
    BackupRunner& runner() { return *runner_; }

    void setServer(bool server) { server_ = server; }
    bool isServer() const { return server_; }
    // The working-folder label of the main window; a new one reads its status at once.
    void setFolderLabel(const QString& label);
    QString folderLabel() const { return label_; }
    void setSiteRoot(const QString& root) { siteRoot_ = root; }
    QString siteRoot() const { return siteRoot_; }
    // Tests and benches set the time the schedule and the status go by.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    QDateTime now() const { return clock_(); }

    // Whether this workstation may back up the open folder now; the reason when not.
    bool canBackUp(QString* reason = nullptr) const;
    // A request for the open folder with its current settings.
    BackupRequest request(BackupRequest::Kind kind) const;
    // Starts a backup of the open folder; false (nothing started) when it cannot.
    bool backUp(const QString& occasion, bool compareCounts = false);

    // The schedule: backs up when the interval has passed since the last backup started on any
    // workstation. The moment is claimed in the folder first, so that two workstations due at
    // once do not both back up. Runs every minute; returns whether a backup started.
    bool checkSchedule();
    // Why the last check did not start a backup.
    QString scheduleNote() const { return scheduleNote_; }

    const BackupStatus& status() const { return status_; }
    // Reads the status rows of the open folder again.
    void refreshStatus();

    static constexpr int scheduleCheckMs = 60 * 1000;

signals:
    void statusChanged();
    // A run has ended and its status rows are written.
    void finished(const backups::BackupResult& result);

private:
    void onFinished(const BackupResult& result);
    void writeStatus(const BackupResult& result);
    bool claim(int intervalHours, const QDateTime& now);
    bool connected() const;

    TDataModule1& data_;
    BackupRunner* runner_;
    QTimer* schedule_;
    QTimer* statusTimer_;
    bool server_ = true;
    QString label_;
    QString siteRoot_;
    std::function<QDateTime()> clock_;
    QString scheduleNote_;
    QString lastMessage_;
    BackupStatus status_;
};

} // namespace backups
