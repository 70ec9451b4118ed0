#pragma once

#include "core/SchemaUpgrade.h"
#include "dataaccess/Connection.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <memory>

// An upgrade run on a thread of its own, as another workstation's. Held, it stops once it holds
// the engine's lock on the folder's version (just before its backup) until finish(): a
// workstation caught in the middle of its upgrade. Destroyed, it is cancelled and waited for.
class UpgradeThread {
public:
    UpgradeThread(const QString& databaseName, const QString& password, const SchemaSteps& steps, bool held)
        : upgrade_(databaseName, password, steps) {
        SchemaUpgrade::Listener listener;
        listener.claiming = [this] { claiming_ = true; };
        if (held)
            listener.backingUp = [this] {
                reached_.release();
                release_.acquire();
            };
        upgrade_.setListener(listener);
        thread_.reset(QThread::create([this] { outcome_ = upgrade_.run(); }));
        thread_->start();
    }
    ~UpgradeThread() {
        upgrade_.cancel();
        finish();
    }
    UpgradeThread(const UpgradeThread&) = delete;
    UpgradeThread& operator=(const UpgradeThread&) = delete;

    // Held: waits until the upgrade holds the lock; false when it ended without taking it.
    bool holdsTheLock() { return reached_.tryAcquire(1, 30000); }
    // Whether it waits on the lock another upgrade holds: it has said it takes the lock, and a
    // connection other than the watcher's is inside a statement (the held one is not).
    bool waitsOnTheLock(const da::Connection& watcher) const {
        return claiming_ &&
               watcher.scalar(QStringLiteral(
                                  "select count(*) from MON$ATTACHMENTS where MON$STATE = 1 "
                                  "and MON$SYSTEM_FLAG = 0 and MON$ATTACHMENT_ID <> CURRENT_CONNECTION"))
                       .toInt() > 0;
    }
    void cancel() { upgrade_.cancel(); }
    // Lets a held upgrade go on.
    void release() { release_.release(); }
    // Lets it go on and waits for its end.
    SchemaUpgrade::Outcome finish() {
        release_.release();
        thread_->wait();
        return outcome_;
    }

private:
    SchemaUpgrade upgrade_;
    SchemaUpgrade::Outcome outcome_;
    std::atomic<bool> claiming_{false};
    QSemaphore reached_;
    QSemaphore release_;
    std::unique_ptr<QThread> thread_;
};
