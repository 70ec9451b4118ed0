#pragma once

#include <QDir>
#include <QString>

// The site folder: the program's current directory, holding data/ (the template database
// REPARATION.FDB and the working folders *.TRV), etat/ (report templates), ARCHIVE_SERVICE/,
// the client path file and reparation.ini.
class SiteFolder {
public:
    explicit SiteFolder(const QString& root = QDir::currentPath());

    QString root() const { return root_; }
    QString dataDir() const;
    QString etatDir() const;
    QString templateDatabase() const; // data/REPARATION.FDB
    QString workingFolderPath(const QString& label) const;

    // Creates data/ and etat/ and whatever is missing in them: the template database from the
    // schema, and the starting report templates. Existing files are never replaced; a template
    // database of an older version is upgraded (after a backup, as a working folder is). What an
    // interrupted build left in data/ an hour ago or more is removed.
    void prepare() const;
    // A new working folder filled with the sample data (schema plus sample rows), built under a
    // hidden name and renamed into place once complete; an existing folder is never replaced.
    void createSampleFolder(const QString& label) const;

    // The folder of the archives, in the site: those made at the server's quit and the backups
    // made before a working folder is upgraded.
    static QString archiveFolderName() { return QStringLiteral("ARCHIVE_SERVICE"); }

    static QString schemaScript();
    static QString sampleScript();

    // Finds a file in a folder whatever the case of its name (Ch.txt written as CH.Txt).
    static QString findCaseInsensitive(const QString& folder, const QString& fileName);

private:
    void upgradeTemplate() const;
    void copyMissingTemplates() const;
    QString root_;
};
