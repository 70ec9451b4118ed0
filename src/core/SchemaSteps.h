#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// One upgrade step of a working folder: the statements that take it from version number - 1
// to version number.
struct SchemaStep {
    int number = 0;
    QString file; // its script, e.g. 001_version_schema.sql
    QStringList statements;
};

// The ordered upgrade steps the program knows, read from db/upgrades/steps.txt and the scripts
// it names. A folder's version is the number of the last step it has; the program's version is
// the number of its last step.
class SchemaSteps {
public:
    // The steps built into the program. Throws da::DbError when they are malformed.
    static const SchemaSteps& bundled();
    static QString bundledList();
    // A script of db/upgrades/ by file name; a null string when there is none.
    static QString bundledScript(const QString& file);

    // Steps from a list (one script file name per line; blank lines and lines starting with '#'
    // are skipped) and the scripts' texts by file name. Line N must name a file whose name starts
    // with N on three digits and an underscore; every script must hold statements, none of them
    // ending or starting a transaction (the steps run together in one). Throws da::DbError
    // otherwise.
    static SchemaSteps parse(const QString& list, const std::function<QString(const QString&)>& readScript);

    int latest() const { return int(steps_.size()); }
    const QVector<SchemaStep>& all() const { return steps_; }
    // The steps a folder of the given version lacks, in the order they apply.
    QVector<SchemaStep> after(int version) const;

private:
    QVector<SchemaStep> steps_;
};
