#pragma once

#include "backups/BackupWork.h"

#include <QObject>
#include <atomic>

class QThread;

namespace backups {

// Runs one backup request at a time on a thread of its own, so that the window that asked goes
// on answering. The work opens its own connections (the embedded engine serves several
// connections of one process) and the engine's services run on the engine's threads: nothing of
// a run ever waits on the window's thread.
class BackupRunner : public QObject {
    Q_OBJECT
public:
    explicit BackupRunner(QObject* parent = nullptr);
    // Stops a run still going and waits for its end.
    ~BackupRunner() override;

    bool isRunning() const { return thread_ != nullptr; }
    // False (and nothing started) while a run is going.
    bool start(const BackupRequest& request);
    // Asks the run to stop; it ends (as stopped) as soon as the engine lets it.
    void stop();
    bool isStopping() const { return stop_.load(); }
    const BackupRequest& request() const { return request_; }
    const BackupProgress& progress() const { return progress_; }

signals:
    void started(const backups::BackupRequest& request);
    // Emitted on the run's own thread at each step: receivers of the window's thread get it
    // queued, a receiver connected directly acts before the run goes on.
    void progressed(const backups::BackupProgress& progress);
    void finished(const backups::BackupResult& result);

private:
    void onProgress(const backups::BackupProgress& progress);

    QThread* thread_ = nullptr;
    std::atomic_bool stop_{false};
    BackupRequest request_;
    BackupProgress progress_;
};

} // namespace backups

Q_DECLARE_METATYPE(backups::BackupRequest)
Q_DECLARE_METATYPE(backups::BackupProgress)
Q_DECLARE_METATYPE(backups::BackupResult)
