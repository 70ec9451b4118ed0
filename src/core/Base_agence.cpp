#include "core/Base_agence.h"

#include "core/ClientPathFile.h"
#include "core/SiteFolder.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"

#include <QApplication>

namespace {
TDataModule1* theDataModule = nullptr;
}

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
    theDataModule = this;
}

TDataModule1::~TDataModule1() {
    if (theDataModule == this)
        theDataModule = nullptr;
}

TDataModule1* TDataModule1::instance() {
    return theDataModule;
}

void TDataModule1::openDatabase(const QString& databaseName) {
    UniConnection1->open(databaseName, password_);
}

void TDataModule1::openUserOptions() {
    OPTION_LOCALS_UTILISATEUR->open();
}

QString TDataModule1::startClient(const QString& folder, QWidget* errorParent) {
    UniConnection1->close();
    const ClientPathFile::Content content = ClientPathFile::read(folder);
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
    if (content.lines.size() < 2) {
        kit::ErrorDisplay::show(content.error, errorParent);
        return {};
    }
    return content.lines.at(1);
}

bool TDataModule1::openWorkingFolder(const QString& label, QWidget* errorParent) {
    UniConnection1->close();
    return kit::ErrorDisplay::run(
        [&] {
            openDatabase(SiteFolder().workingFolderPath(label));
            openUserOptions();
        },
        errorParent);
}
