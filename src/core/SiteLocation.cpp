/*
 * Picks the site root from four inputs in a fixed order of precedence and records which one won.
 * standardInputs gathers those inputs from the process and the user's standard locations, so the
 * constructor works on whatever values it is given. Each choice is finally made absolute and
 * cleaned.
 */
#include "core/SiteLocation.h"

#include "core/SiteFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

SiteLocation::Inputs SiteLocation::standardInputs(const QString& commandLineSite) {
    Inputs inputs;
    inputs.commandLineSite = commandLineSite;
    inputs.currentDirectory = QDir::currentPath();
    inputs.userSettingsFile = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                                  .filePath(QStringLiteral("reparation/reparation.ini"));
    inputs.userDataFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                                .filePath(QStringLiteral("reparation"));
    return inputs;
}

SiteLocation::SiteLocation(const Inputs& inputs) {
    if (!inputs.commandLineSite.isEmpty()) {
        // A --site value is taken as given, even when the folder does not exist yet.
        root_ = inputs.commandLineSite;
        source_ = Source::CommandLine;
    } else if (!inputs.currentDirectory.isEmpty() &&
               !SiteFolder::findCaseInsensitive(inputs.currentDirectory, QStringLiteral("reparation.ini"))
                    .isEmpty()) {
        // The current directory counts only when it holds reparation.ini in any letter case.
        root_ = inputs.currentDirectory;
        source_ = Source::CurrentDirectory;
    } else if (const QString named = QFileInfo::exists(inputs.userSettingsFile)
                                         ? QSettings(inputs.userSettingsFile, QSettings::IniFormat)
                                               .value(settingsKey())
                                               .toString()
                                               .trimmed()
                                         : QString();
               !named.isEmpty()) {
        // A relative folder is read from the settings file's own folder, not from wherever
        // the menu happened to start the program.
        root_ = QFileInfo(inputs.userSettingsFile).dir().absoluteFilePath(QDir::fromNativeSeparators(named));
        source_ = Source::UserSettings;
    } else {
        // This is the fallback, used even when the settings file exists but names nothing or only
        // spaces.
        root_ = inputs.userDataFolder;
        source_ = Source::UserData;
    }
    // Relative choices resolve against the current directory here, and cleaning drops "." and ".."
    // parts: a --site of ../site started in /home/a/x gives /home/a/site.
    root_ = QDir::cleanPath(QDir(root_).absolutePath());
}
