#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Module rights of a user (columns of UTILISATEUR) and the main-window entries they enable.
class AccessRights {
public:
    struct ModuleEntry {
        QString column; // right column of UTILISATEUR
        QString entry;  // object name of the main-window entry it enables
    };
    // In the order the login applies them.
    static const QList<ModuleEntry>& moduleEntries();
    // The entries that only the administrator reaches: user management and the backups.
    static QString administrationEntry() { return QStringLiteral("BitBtn1"); }
    static QString backupsEntry() { return QStringLiteral("cxButtonSauvegardes"); }
    // The change journal, which only the administrator reads.
    static QString journalEntry() { return QStringLiteral("cxButtonJournal"); }

    // The entries a user may use, given the text of each right column of its row: those whose
    // column reads exactly "True"; every one of them, user management, the backups and the change
    // journal for the administrator.
    static QStringList entriesFor(const QString& userName,
                                  const std::function<QString(const QString&)>& column);
};
