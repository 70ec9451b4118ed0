#pragma once

#include "core/SchemaUpgrade.h"

#include <QString>

class QWidget;

// The version check of a working folder when it is opened, before anything reads it: an older
// folder is upgraded while a window shows what is being done, a newer one is refused.
class FolderUpgrade {
public:
    // Brings the database (a path or "host:/path") to the program's version. Returns when it is
    // there, after telling the user where the backup went if this opening upgraded it; throws
    // da::DbError with a message for the user when the folder is newer than the program, or its
    // upgrade failed or was cancelled (the folder is then as it was).
    static void bringUpToDate(const QString& databaseName, const QString& password, QWidget* parent,
                              const SchemaSteps& steps = SchemaSteps::bundled());

    // Runs the upgrade on a thread of its own while a modal window ("FolderUpgradeWindow") says what
    // it does (backup, steps, waiting for another workstation's upgrade) and offers "Annuler"; the
    // program's windows keep being painted. Without a window system it runs on the calling thread.
    static SchemaUpgrade::Outcome run(SchemaUpgrade& upgrade, const QString& label, QWidget* parent);

    // What the user reads about an outcome: empty when there is nothing to say.
    static QString message(const SchemaUpgrade::Outcome& outcome, const QString& label, int programVersion);
    // Why a folder newer than the program is not opened.
    static QString newerMessage(const QString& databaseName, int folderVersion, int programVersion);

    // Before this long on the lock, the window says it waits for another workstation's upgrade.
    static constexpr int kWaitNoticeMs = 500;
};
