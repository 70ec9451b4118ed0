/*
 * Reads the upgrade step list and the scripts it names. Each step is checked for its numbering,
 * for a script that exists, for at least one statement and for the absence of transaction control.
 * The first problem throws a DbError explained in French. bundled() parses the program's built-in
 * resources once.
 */
#include "core/SchemaSteps.h"

#include "dataaccess/DbError.h"
#include "dataaccess/SqlScript.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SchemaSteps", text);
}

QString resourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

[[noreturn]] void malformed(const QString& why) {
    throw da::DbError::explained(tr("Les étapes de mise à jour des dossiers de travail de ce programme sont "
                                    "incohérentes : %1")
                                     .arg(why));
}

// Statements that would end the upgrade's one transaction, or leave the folder for another.
bool controlsTransaction(const QString& statement) {
    // The match is anchored at the statement's start and followed by \b. So "commit work" matches,
    // while "COMMITTED ..." does not.
    static const QRegularExpression control(
        QStringLiteral("^\\s*(COMMIT|ROLLBACK|SET\\s+TRANSACTION|SET\\s+AUTODDL|CREATE\\s+DATABASE|"
                       "CONNECT|DROP\\s+DATABASE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return control.match(statement).hasMatch();
}

} // namespace

const SchemaSteps& SchemaSteps::bundled() {
    // The static is initialised on the first call. If parse throws, it stays uninitialised and the
    // next call parses again.
    static const SchemaSteps steps = parse(bundledList(), &SchemaSteps::bundledScript);
    return steps;
}

QString SchemaSteps::bundledList() {
    return resourceText(QStringLiteral(":/db/upgrades/steps.txt"));
}

QString SchemaSteps::bundledScript(const QString& file) {
    const QString path = QStringLiteral(":/db/upgrades/") + file;
    // A missing script gives a null string, which parse() reports as not found.
    return QFile::exists(path) ? resourceText(path) : QString();
}

SchemaSteps SchemaSteps::parse(const QString& list,
                               const std::function<QString(const QString&)>& readScript) {
    static const QRegularExpression fileName(QStringLiteral("^(\\d{3})_[A-Za-z0-9_]+\\.sql$"));
    SchemaSteps result;
    const QStringList lines = list.split('\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // The expected number follows from the steps already accepted. For example, after two
        // steps the next non-comment line must name "003_….sql".
        const int number = result.latest() + 1;
        const QRegularExpressionMatch match = fileName.match(line);
        // The captured digits are compared as a number, so "007" reads as 7.
        if (!match.hasMatch() || match.captured(1).toInt() != number)
            malformed(tr("l'étape %1 s'appelle « %2 » au lieu de %3_….sql.")
                          .arg(number)
                          .arg(line, QString::number(number).rightJustified(3, '0')));
        const QString script = readScript(line);
        // isNull() separates a missing script from an empty one; an empty script is reported by
        // the no-statement check below.
        if (script.isNull())
            malformed(tr("le script %1 de l'étape %2 est introuvable.").arg(line).arg(number));
        SchemaStep step{number, line, da::splitSqlScript(script)};
        if (step.statements.isEmpty())
            malformed(tr("le script %1 ne contient aucune instruction.").arg(line));
        // A statement that controls the transaction is quoted in the error by its first 40
        // characters, with whitespace simplified.
        for (const QString& statement : std::as_const(step.statements))
            if (controlsTransaction(statement))
                malformed(tr("le script %1 termine ou change la transaction (« %2 ») : toutes les étapes "
                             "s'appliquent dans une seule transaction.")
                              .arg(line, statement.simplified().left(40)));
        result.steps_.append(std::move(step));
    }
    return result;
}

QVector<SchemaStep> SchemaSteps::after(int version) const {
    // The folder's version is the count of steps it already has, so it is used as the first index
    // to keep. For example, with latest() = 5 and version 3, it returns steps 4 and 5. A version
    // of latest() or more gives none; a negative version gives all.
    return steps_.mid(qBound(0, version, latest()));
}
