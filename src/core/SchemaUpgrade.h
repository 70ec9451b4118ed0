#pragma once

#include "core/SchemaSteps.h"

#include <QString>
#include <atomic>
#include <functional>
#include <mutex>

namespace da {
class Connection;
}

// Brings a working folder to the program's version, on a connection of its own: a backup of the
// file made by the engine, then every step the folder lacks in one transaction that also records
// the new version. Anything that fails rolls the whole transaction back: the folder stays as it
// was. A folder of a newer version than the program's is left untouched.
//
// Several workstations opening an older folder at once: the first statement of the transaction
// records the new version, which takes the engine's lock on it; every other upgrade of the folder
// waits on that lock until the first one ends, then fails on it, rolls back and reads the version
// again, which the first one has raised. So the backup and the steps run once, by the first.
class SchemaUpgrade {
public:
    enum class Result {
        UpToDate,          // nothing to do
        Upgraded,          // this upgrade applied the missing steps
        UpgradedElsewhere, // another connection upgraded the folder while this one waited
        Newer,             // the folder is newer than the program: untouched
        Failed,            // rolled back: the folder is as it was
        Cancelled          // stopped on request and rolled back: the folder is as it was
    };
    struct Outcome {
        Result result = Result::UpToDate;
        int found = 0;      // the folder's version when the upgrade began
        int version = 0;    // the folder's version when it ended
        QString backupFile; // the backup made first, empty when none was
        QString failedStep; // the step whose statement failed, e.g. "2 (002_plans.sql)"
        QString detail;     // why it failed, in the user's words where there are some
        bool backupFailed = false;
    };
    // What the upgrade is doing, told on the thread that runs it.
    struct Listener {
        std::function<void()> claiming; // may wait for another workstation's upgrade
        std::function<void(int from, int to)> claimed;
        std::function<void()> backingUp;
        std::function<void(int done, int total)> applying; // statements of the steps
    };

    SchemaUpgrade(const QString& databaseName, const QString& password,
                  const SchemaSteps& steps = SchemaSteps::bundled());
    ~SchemaUpgrade();
    SchemaUpgrade(const SchemaUpgrade&) = delete;
    SchemaUpgrade& operator=(const SchemaUpgrade&) = delete;

    void setListener(Listener listener) { listener_ = std::move(listener); }

    // Runs the upgrade on the calling thread, on a connection opened for it and closed at the end.
    Outcome run();
    // Safe from any thread: stops a wait for another workstation or the statement now running;
    // the upgrade then rolls back. A backup already begun is finished first (and kept).
    void cancel();

private:
    bool attempt(da::Connection& connection, bool firstTurn, Outcome& outcome);
    void fail(Outcome& outcome, const QString& detail) const;
    bool stopped() const { return cancelled_.load(); }

    QString databaseName_;
    QString password_;
    SchemaSteps steps_;
    Listener listener_;
    std::atomic<bool> cancelled_{false};
    // Guards the connection's lifetime against cancel() from another thread.
    std::mutex connectionMutex_;
    da::Connection* connection_ = nullptr;
};
