#include "shell/Base_agence.h"

namespace {
TDataModule1* theDataModule = nullptr;
}

TDataModule1::TDataModule1(QObject* parent) : QObject(parent), UniConnection1(new da::Connection(this)) {
    setObjectName(QStringLiteral("DataModule1"));
    UniConnection1->setObjectName(QStringLiteral("UniConnection1"));
    theDataModule = this;
}

TDataModule1::~TDataModule1() {
    if (theDataModule == this)
        theDataModule = nullptr;
}

TDataModule1* TDataModule1::instance() {
    return theDataModule;
}

da::Dataset* TDataModule1::dataset(const QString& name) {
    auto it = datasets_.find(name);
    if (it != datasets_.end())
        return *it;
    auto* dataset = new da::Dataset(UniConnection1, name, QStringLiteral("select * from %1").arg(name), this);
    datasets_.insert(name, dataset);
    return dataset;
}

void TDataModule1::openDatabase(const QString& databaseName) {
    UniConnection1->open(databaseName);
}
