/*
 * Creates a database file under a hidden name beside its target, and gives it the target's name
 * only once it is complete. The order is reserve(), then building at path(), then place(). build()
 * wraps that sequence and reports failure by DbError; copy() wraps it and reports failure by a
 * false return with an error text. isPendingName() and removeLeftovers() find the hidden files
 * that interrupted runs leave behind.
 */
#include "core/NewFolderFile.h"

#include "dataaccess/DbError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

NewFolderFile::NewFolderFile(const QString& target) : pending_(target) {}

// The target is checked before anything is reserved, so a clash is reported without creating a
// hidden file.
bool NewFolderFile::reserve(QString* error) {
    if (QFileInfo::exists(pending_.target())) {
        if (error)
            *error = QCoreApplication::translate("core", "un fichier du même nom existe déjà");
        return false;
    }
    if (!pending_.reserve(error))
        return false;
    // The engine creates its database itself and refuses an existing file; the name stays ours
    // through its random part.
    QFile::remove(pending_.path());
    return true;
}

// If the rename fails, the error text depends on what caused it: a file that appeared under the
// target name meanwhile, or a folder that cannot be written.
bool NewFolderFile::place(QString* error) {
    // Unlike a rename(2), QFile::rename never replaces an existing file.
    if (QFile::rename(pending_.path(), pending_.target())) {
        // The file has its own name now: nothing for the pending file to clean up.
        pending_.commit(nullptr);
        return true;
    }
    if (error)
        *error = QFileInfo::exists(pending_.target())
                     ? QCoreApplication::translate("core", "un fichier du même nom existe déjà")
                     : sheets::whyNotWritable(pending_.target());
    return false;
}

// A failure in reserve or place becomes a DbError that names the target in native separators. If
// `build` throws, the exception unwinds `file` without place() having committed it.
void NewFolderFile::build(const QString& target, const std::function<void(const QString& path)>& build) {
    NewFolderFile file(target);
    QString error;
    if (!file.reserve(&error))
        throw da::DbError::explained(
            QCoreApplication::translate("core", "Le fichier %1 n'a pas pu être créé : %2.")
                .arg(QDir::toNativeSeparators(target), error));
    build(file.path());
    if (!file.place(&error))
        throw da::DbError::explained(
            QCoreApplication::translate("core", "Le fichier %1 n'a pas pu être mis en place : %2.")
                .arg(QDir::toNativeSeparators(target), error));
}

// Every failure returns before place(), so the partly copied file never takes the target's name.
bool NewFolderFile::copy(const QString& source, const QString& target, QString* error) {
    NewFolderFile file(target);
    if (!file.reserve(error))
        return false;
    QFile in(source);
    QFile out(file.path());
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = sheets::whyNotWritable(target);
        return false;
    }
    // The copy reads 4 MiB (4,194,304 bytes) at a time, so a large folder is never held whole in
    // memory.
    constexpr qint64 chunk = 4 * 1024 * 1024;
    while (!in.atEnd()) {
        const QByteArray bytes = in.read(chunk);
        // An empty read counts as a failure only when the device reports an error.
        if (bytes.isEmpty() && in.error() != QFileDevice::NoError) {
            if (error)
                *error = in.errorString();
            return false;
        }
        if (out.write(bytes) != bytes.size()) {
            if (error)
                *error = sheets::whyNotWritable(target);
            return false;
        }
    }
    // The buffered data is flushed and checked before close(), so a failed final write is reported
    // as an error.
    if (!out.flush()) {
        if (error)
            *error = sheets::whyNotWritable(target);
        return false;
    }
    out.close();
    return file.place(error);
}

// The match ignores case. For example, ".base-a1B2c3.fdb" matches, while "base.fdb" does not
// because it lacks the leading dot and the six-character part.
bool NewFolderFile::isPendingName(const QString& fileName) {
    // As sheets::PendingFile names them: ".<name>-XXXXXX.<suffix>".
    static const QRegularExpression pattern(QStringLiteral("^\\..+-[A-Za-z0-9]{6}\\.(TRV|FDB)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(fileName).hasMatch();
}

// Hidden and System are included so that dot-named files are listed at all; failed removals are
// ignored. For example, with an age of 3600 s, a file last modified two hours ago gives secsTo =
// 7200 ≥ 3600 and is removed.
void NewFolderFile::removeLeftovers(const QString& folder, std::chrono::seconds age) {
    const QDateTime now = QDateTime::currentDateTime();
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : files)
        if (isPendingName(file.fileName()) && file.lastModified().secsTo(now) >= age.count())
            QFile::remove(file.filePath());
}
