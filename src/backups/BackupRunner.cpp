/*
 * Owns at most one QThread running BackupWork::run for a request, sharing with it an atomic stop
 * flag and a shared result object. start stores the request, clears progress, creates the thread
 * and hooks its finished signal, which on the runner's thread clears thread_, marks progress
 * complete and emits finished.
 */
#include "backups/BackupRunner.h"

#include <QThread>
#include <memory>

namespace backups {

BackupRunner::BackupRunner(QObject* parent) : QObject(parent) {
    qRegisterMetaType<BackupRequest>();
    qRegisterMetaType<BackupProgress>();
    qRegisterMetaType<BackupResult>();
    // Queued, so progress_ is only written on the runner's own thread, never from the run's thread
    // that emits.
    connect(this, &BackupRunner::progressed, this, &BackupRunner::onProgress, Qt::QueuedConnection);
}

BackupRunner::~BackupRunner() {
    if (!thread_)
        return;
    stop();
    thread_->wait();
    delete thread_;
}

bool BackupRunner::start(const BackupRequest& request) {
    if (thread_)
        return false;
    request_ = request;
    progress_ = {};
    stop_.store(false);
    auto result = std::make_shared<BackupResult>();
    thread_ = QThread::create([this, request, result] {
        *result = BackupWork::run(
            request, [this](const BackupProgress& progress) { emit progressed(progress); }, stop_);
    });
    thread_->setObjectName(QStringLiteral("sauvegarde"));
    connect(thread_, &QThread::finished, this, [this, result] {
        thread_->deleteLater();
        thread_ = nullptr;
        progress_.phase = BackupProgress::Phase::Finished;
        progress_.percent = 100;
        emit finished(*result);
    });
    emit started(request_);
    thread_->start(QThread::LowPriority);
    return true;
}

void BackupRunner::stop() {
    if (thread_)
        stop_.store(true);
}

void BackupRunner::onProgress(const BackupProgress& progress) {
    if (thread_ && progress.phase != BackupProgress::Phase::Finished)
        progress_ = progress;
}

} // namespace backups
