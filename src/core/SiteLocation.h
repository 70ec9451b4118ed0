#pragma once

#include <QString>

// Where the site folder is. The command line's --site wins; a folder that holds reparation.ini
// and is the current directory is a site (a workstation started from its folder, as the
// office has always done); then the user's own settings may name one; otherwise the user's
// data folder, so that a program started from the desktop menu finds its site without being
// told.
class SiteLocation {
public:
    enum class Source { CommandLine, CurrentDirectory, UserSettings, UserData };

    struct Inputs {
        QString commandLineSite;  // empty when --site is not given
        QString currentDirectory; // the directory the program was started in
        QString userSettingsFile; // ~/.config/reparation/reparation.ini
        QString userDataFolder;   // ~/.local/share/reparation
    };

    // The standard places of the running user.
    static Inputs standardInputs(const QString& commandLineSite);
    // Key of the user settings file that names the site folder.
    static QString settingsKey() { return QStringLiteral("site/dossier"); }

    explicit SiteLocation(const Inputs& inputs);

    QString root() const { return root_; }
    Source source() const { return source_; }

private:
    QString root_;
    Source source_ = Source::UserData;
};
