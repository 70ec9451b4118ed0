#include "core/SchemaUpgrade.h"

#include "core/OpenFailure.h"
#include "core/SchemaVersion.h"
#include "core/UpgradeBackup.h"
#include "dataaccess/Connection.h"
#include "dataaccess/DbError.h"
#include "dataaccess/Transaction.h"
#include "kit/ErrorDisplay.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace {

// How many turns an upgrade takes when other workstations' upgrades keep ending under its claim;
// each turn needs another upgrade to have ended meanwhile.
constexpr int kMaxTurns = 5;

// The Qt driver forgets a transaction whose commit the engine refused, and that transaction then
// lives on with its locks, the version's among them, until its attachment ends: it is ended
// here, from a connection of its own, which makes the engine roll the transaction back.
void endAttachment(const QString& databaseName, const QString& password, const QVariant& attachment) {
    try {
        da::Connection other;
        other.open(databaseName, password);
        other.execute(QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :ID"),
                      {{QStringLiteral("ID"), attachment}});
    } catch (const da::DbError&) {
        // Still held: the attachment ends when the connection is closed right after.
    }
}

template <typename... Args> void tell(const std::function<void(Args...)>& callback, Args... args) {
    if (callback)
        callback(args...);
}

} // namespace

SchemaUpgrade::SchemaUpgrade(const QString& databaseName, const QString& password, const SchemaSteps& steps)
    : databaseName_(databaseName), password_(password), steps_(steps) {}

SchemaUpgrade::~SchemaUpgrade() = default;

void SchemaUpgrade::cancel() {
    cancelled_.store(true);
    const std::lock_guard lock(connectionMutex_);
    if (connection_)
        connection_->cancelRunning();
}

void SchemaUpgrade::fail(Outcome& outcome, const QString& detail) const {
    outcome.result = stopped() ? Result::Cancelled : Result::Failed;
    outcome.detail = detail;
}

SchemaUpgrade::Outcome SchemaUpgrade::run() {
    Outcome outcome;
    da::Connection connection;
    try {
        connection.open(databaseName_, password_);
    } catch (const da::DbError& error) {
        fail(outcome, OpenFailure::explain(databaseName_, error));
        return outcome;
    }
    connection.setCancellable(true);
    {
        const std::lock_guard lock(connectionMutex_);
        connection_ = &connection;
    }
    const auto forget = qScopeGuard([this] {
        const std::lock_guard lock(connectionMutex_);
        connection_ = nullptr;
    });
    try {
        bool ended = false;
        for (int turn = 0; !ended && turn < kMaxTurns; ++turn)
            ended = attempt(connection, turn == 0, outcome);
        if (!ended)
            fail(outcome, QCoreApplication::translate("SchemaUpgrade",
                                                      "D'autres postes mettent ce dossier à jour l'un après "
                                                      "l'autre en ce moment : rouvrez-le dans un instant."));
    } catch (const da::DbError& error) {
        fail(outcome, kit::ErrorDisplay::text(error));
    }
    connection.close();
    return outcome;
}

// One turn: the version read in the upgrade's own transaction, the lock taken by recording the
// new version, the backup, the steps, the version recorded again (a step may define it) and the
// commit. Returns false when the lock was lost to another workstation's upgrade, which changed
// the version meanwhile: run() then takes another turn.
bool SchemaUpgrade::attempt(da::Connection& connection, bool firstTurn, Outcome& outcome) {
    const int latest = steps_.latest();
    da::Transaction transaction(connection);
    outcome.version = SchemaVersion::read(connection);
    if (firstTurn)
        outcome.found = outcome.version;
    if (outcome.version > latest) {
        outcome.result = Result::Newer;
        return true;
    }
    if (outcome.version == latest) {
        outcome.result = firstTurn ? Result::UpToDate : Result::UpgradedElsewhere;
        return true;
    }
    if (stopped()) {
        fail(outcome, {});
        return true;
    }
    tell(listener_.claiming);
    try {
        connection.execute(SchemaVersion::recordStatement(latest));
    } catch (const da::DbError& error) {
        transaction.rollback();
        const int before = outcome.version;
        if (!stopped() && error.kind() != da::DbError::Kind::Cancelled &&
            SchemaVersion::read(connection) != before)
            return false;
        fail(outcome, kit::ErrorDisplay::text(error));
        return true;
    }
    tell(listener_.claimed, outcome.version, latest);

    tell(listener_.backingUp);
    try {
        outcome.backupFile = UpgradeBackup::make(databaseName_, password_, outcome.version);
    } catch (const da::DbError& error) {
        outcome.backupFailed = true;
        fail(outcome, error.message());
        return true;
    }

    const QVector<SchemaStep> missing = steps_.after(outcome.version);
    int total = 0;
    for (const SchemaStep& step : missing)
        total += int(step.statements.size());
    int done = 0;
    tell(listener_.applying, done, total);
    for (const SchemaStep& step : missing) {
        for (const QString& statement : step.statements) {
            if (stopped()) {
                fail(outcome, {});
                return true;
            }
            try {
                connection.execute(statement);
            } catch (const da::DbError& error) {
                outcome.failedStep = QStringLiteral("%1 (%2)").arg(step.number).arg(step.file);
                fail(outcome, kit::ErrorDisplay::text(error));
                return true;
            }
            tell(listener_.applying, ++done, total);
        }
    }
    // The engine checks much of the new definitions only when it commits them.
    connection.execute(SchemaVersion::recordStatement(latest));
    const QVariant attachment =
        connection.scalar(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE"));
    try {
        transaction.commit();
    } catch (const da::DbError& error) {
        endAttachment(databaseName_, password_, attachment);
        fail(outcome, kit::ErrorDisplay::text(error));
        return true;
    }
    outcome.result = Result::Upgraded;
    outcome.version = latest;
    return true;
}
