#pragma once

#include "dataaccess/Connection.h"
#include "core/SiteFolder.h"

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
    // data/REPARATION.FDB (empty schema) and etat/ templates.
    void addTemplateDatabase() const;

    // A connection of the test's own, to check what the program wrote.
    std::unique_ptr<da::Connection> connect(const QString& label = QStringLiteral("ATELIER.TRV")) const;

private:
    QTemporaryDir dir_;
};
