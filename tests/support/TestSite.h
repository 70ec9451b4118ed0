#pragma once

#include "core/SiteFolder.h"
#include "dataaccess/Connection.h"

#include <QTemporaryDir>
#include <memory>

// A temporary site folder with fresh databases. Building a database from the schema takes
// a moment, so each program builds the empty and the sample database once and copies them.
class TestSite {
public:
    TestSite();

    QString path() const { return dir_.path(); }
    SiteFolder site() const { return SiteFolder(path()); }

    // data/<label> as a copy of a fresh database, with or without the sample rows.
    QString addWorkingFolder(const QString& label = QStringLiteral("ATELIER.TRV"), bool sample = true) const;
    // data/<label> as the program made working folders before they had a version (version 0): the
    // schema and sample scripts of that program, kept frozen in support/version0/.
    QString addVersion0Folder(const QString& label = QStringLiteral("ANCIEN.TRV"), bool sample = true) const;
    // data/REPARATION.FDB (empty schema) and etat/ templates.
    void addTemplateDatabase() const;

    // A connection of the test's own, to check what the program wrote.
    std::unique_ptr<da::Connection> connect(const QString& label = QStringLiteral("ATELIER.TRV")) const;

private:
    QTemporaryDir dir_;
};
