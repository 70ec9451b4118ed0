#include "sheets/PendingFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>

namespace sheets {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("sheets", text);
}

} // namespace

QString whyNotWritable(const QString& path) {
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return tr("le dossier « %1 » n'existe pas").arg(QDir::toNativeSeparators(folder.filePath()));
    if (!folder.isDir())
        return tr("« %1 » n'est pas un dossier").arg(QDir::toNativeSeparators(folder.filePath()));
    if (target.isDir())
        return tr("« %1 » est un dossier").arg(QDir::toNativeSeparators(target.filePath()));
    if (!folder.isWritable())
        return tr("le dossier « %1 » n'accepte pas d'écriture (droits insuffisants ou support en lecture "
                  "seule)")
            .arg(QDir::toNativeSeparators(folder.filePath()));
    return tr("le fichier ne peut pas être écrit dans le dossier « %1 » (droits insuffisants, support en "
              "lecture seule ou plein)")
        .arg(QDir::toNativeSeparators(folder.filePath()));
}

PendingFile::PendingFile(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {}

PendingFile::~PendingFile() {
    if (!committed_ && !pending_.isEmpty())
        QFile::remove(pending_);
}

bool PendingFile::reserve(QString* error) {
    const QFileInfo target(target_);
    if (target.isDir()) {
        if (error)
            *error = whyNotWritable(target_);
        return false;
    }
    // The same folder, so that putting it in place is a rename, never a copy.
    QTemporaryFile reserved(target.absoluteDir().filePath(QStringLiteral(".") + target.completeBaseName() +
                                                          QStringLiteral("-XXXXXX.") + target.suffix()));
    reserved.setAutoRemove(false);
    if (!reserved.open()) {
        if (error)
            *error = whyNotWritable(target_);
        return false;
    }
    pending_ = reserved.fileName();
    // A reserved name is private to its owner; the workbook should be as readable as any other
    // file of the folder, or as the file it replaces.
    QFile::setPermissions(pending_, target.exists()
                                        ? target.permissions()
                                        : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                              QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

bool PendingFile::commit(QString* error) {
    if (pending_.isEmpty() || committed_)
        return committed_;
    std::error_code failure;
    // A rename over the target replaces it in one step (on Windows too, through MoveFileEx).
    std::filesystem::rename(std::filesystem::path(pending_.toStdU16String()),
                            std::filesystem::path(target_.toStdU16String()), failure);
    if (failure) {
        if (error)
            *error = QFileInfo(target_).isDir()
                         ? whyNotWritable(target_)
                         : tr("le fichier existant ne peut pas être remplacé (il est peut-être ouvert dans "
                              "un autre programme)");
        return false;
    }
    committed_ = true;
    return true;
}

} // namespace sheets
