#pragma once

#include "dataaccess/Connection.h"
#include "dataaccess/Dataset.h"

#include <QHash>
#include <QObject>

// The data module: owns the one database connection of the program and the shared datasets.
// Created once at start-up and alive until the program ends.
class TDataModule1 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule1(QObject* parent = nullptr);
    ~TDataModule1() override;

    static TDataModule1* instance();

    da::Connection& connection() { return *UniConnection1; }
    // A shared dataset by its name (created on first use over the connection).
    da::Dataset* dataset(const QString& name);

    // Closes whatever is open and opens the given database file or "host:path".
    void openDatabase(const QString& databaseName);

    da::Connection* UniConnection1;

private:
    QHash<QString, da::Dataset*> datasets_;
};

// The connection of the running program, for screens and windows.
inline da::Connection& appConnection() {
    return TDataModule1::instance()->connection();
}
