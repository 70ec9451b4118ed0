/*
 * Holds the program's single database connection and its two option datasets, and opens working
 * folders through that connection. startClient and openWorkingFolder first close the connection,
 * then openDatabase attaches and reads the schema version. It then keeps the connection, refuses a
 * newer folder, or closes it so FolderUpgrade can upgrade on its own connection before attaching
 * again. attach turns an open failure, or a database without the three expected tables, into an
 * explained DbError. The option readers and writers build a throwaway OptionStore over the
 * matching dataset, keyed by OPTI alone or by CLE_USER and OPTI.
 */
#include "core/Base_agence.h"

#include "core/ClientPathFile.h"
#include "core/FolderUpgrade.h"
#include "core/OpenFailure.h"
#include "core/OptionStore.h"
#include "core/SchemaSteps.h"
#include "core/SchemaVersion.h"
#include "core/SiteFolder.h"
#include "dataaccess/DbError.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"

#include <QApplication>
#include <QScopeGuard>

// The dataset named OPTION_TOURISM reads table OPTION_STOCK. Its key is OPTI alone, while the
// per-user store's is CLE_USER plus OPTI, matching the keys readOption and readUserOption pass.
TDataModule1::TDataModule1(QObject* parent)
    : QObject(parent), UniConnection1(new da::Connection(this)),
      OPTION_TOURISM(new da::Dataset(UniConnection1, QStringLiteral("OPTION_TOURISM"),
                                     QStringLiteral("select OPTI, PARAM from OPTION_STOCK"), this)),
      OPTION_LOCALS_UTILISATEUR(new da::Dataset(UniConnection1, QStringLiteral("OPTION_LOCALS_UTILISATEUR"),
                                                QStringLiteral("select * from OPTION_LOCALS_UTILISATEUR"),
                                                this)) {
    setObjectName(QStringLiteral("DataModule1"));
    UniConnection1->setObjectName(QStringLiteral("UniConnection1"));
    OPTION_TOURISM->setKeyFields({QStringLiteral("OPTI")});
    OPTION_LOCALS_UTILISATEUR->setKeyFields({QStringLiteral("CLE_USER"), QStringLiteral("OPTI")});
}

TDataModule1::~TDataModule1() = default;

QString TDataModule1::readOption(const QString& name) {
    return OptionStore(*OPTION_TOURISM, QStringLiteral("OPTION_STOCK"))
        .read({{QStringLiteral("OPTI"), name}});
}

void TDataModule1::writeOption(const QString& name, const QString& value) {
    OptionStore(*OPTION_TOURISM, QStringLiteral("OPTION_STOCK"))
        .write({{QStringLiteral("OPTI"), name}}, value);
}

QString TDataModule1::readUserOption(int userKey, const QString& name) {
    return OptionStore(*OPTION_LOCALS_UTILISATEUR, QStringLiteral("OPTION_LOCALS_UTILISATEUR"))
        .read({{QStringLiteral("CLE_USER"), userKey}, {QStringLiteral("OPTI"), name}});
}

void TDataModule1::writeUserOption(int userKey, const QString& name, const QString& value) {
    OptionStore(*OPTION_LOCALS_UTILISATEUR, QStringLiteral("OPTION_LOCALS_UTILISATEUR"))
        .write({{QStringLiteral("CLE_USER"), userKey}, {QStringLiteral("OPTI"), name}}, value);
}

void TDataModule1::openDatabase(const QString& databaseName) {
    const int latest = SchemaSteps::bundled().latest();
    attach(databaseName);
    // Nothing reads the folder before its version is known: an older one is upgraded first, on
    // a connection of the upgrade's own, a newer one refused.
    int version = 0;
    // A failed version read closes the connection before rethrowing, so a failed opening never
    // leaves a half-checked folder attached.
    try {
        version = SchemaVersion::read(*UniConnection1);
    } catch (const da::DbError&) {
        UniConnection1->close();
        throw;
    }
    // Example: with bundled steps ending at 7, a folder at 7 stays attached as is; one at 8 is
    // closed and refused untouched; one at 5 is closed, upgraded from 5 to 7 on the upgrade's own
    // connection, then attached again without its version being read a second time.
    if (version == latest)
        return;
    UniConnection1->close();
    if (version > latest)
        throw da::DbError::explained(FolderUpgrade::newerMessage(databaseName, version, latest));
    FolderUpgrade::bringUpToDate(databaseName, password_, QApplication::activeWindow());
    attach(databaseName);
}

void TDataModule1::attach(const QString& databaseName) {
    // A file held by another engine answers only after a few seconds.
    const bool windows = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (windows)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([windows] {
        if (windows)
            QGuiApplication::restoreOverrideCursor();
    });
    try {
        UniConnection1->open(databaseName, password_);
    } catch (const da::DbError& error) {
        throw da::DbError::explained(OpenFailure::explain(databaseName, error.message()));
    }
    // Counts how many of REPARATION, UTILISATEUR and OPTION_LOCALS_UTILISATEUR exist in the
    // Firebird catalogue; fewer than three means some other database, which is closed and refused.
    const int tables =
        UniConnection1
            ->scalar(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME in "
                                    "('REPARATION', 'UTILISATEUR', 'OPTION_LOCALS_UTILISATEUR')"))
            .toInt();
    if (tables < 3) {
        UniConnection1->close();
        throw da::DbError::explained(OpenFailure::notAWorkingFolder(databaseName));
    }
}

void TDataModule1::openUserOptions() {
    OPTION_LOCALS_UTILISATEUR->open();
}

QString TDataModule1::startClient(const QString& folder, QWidget* errorParent) {
    UniConnection1->close();
    const ClientPathFile::Content content = ClientPathFile::read(folder);
    // read sets an error whenever it has fewer than two lines, so lines with an error means a
    // short file: its first line is still used to connect before the error is shown below.
    if (!content.error.isEmpty() && content.lines.isEmpty()) {
        kit::ErrorDisplay::show(content.error, errorParent);
        return {};
    }
    const bool connected = kit::ErrorDisplay::run(
        [&] {
            openDatabase(content.lines.at(0));
            openUserOptions();
        },
        errorParent);
    if (!connected)
        return {};
    // With only one line the database stays connected and the user options open, yet no label is
    // returned.
    if (content.lines.size() < 2) {
        kit::ErrorDisplay::show(content.error, errorParent);
        return {};
    }
    return content.lines.at(1);
}

QString TDataModule1::workingFolderName(const QString& label) const {
    const QString path = SiteFolder().workingFolderPath(label);
    // Example: label X with serverHost_ "localhost" gives "localhost:" followed by the folder
    // path; with no host, the bare path.
    return serverHost_.isEmpty() ? path : serverHost_ + ':' + path;
}

bool TDataModule1::openWorkingFolder(const QString& label, QWidget* errorParent) {
    UniConnection1->close();
    return kit::ErrorDisplay::run(
        [&] {
            openDatabase(workingFolderName(label));
            openUserOptions();
        },
        errorParent);
}
