/*
 * Copies a backup file whose check passed into one place's folder, and never replaces a file
 * already there. `copy` first creates the missing folders below the existing place. It then either
 * gives the source a second name by a hard link, or streams the source into a ".part" file while
 * hashing it with BLAKE2b-256. The hash is compared with the expected checksum, and only then is
 * the file given its final name. Each failure returns false with a reason in the user's words from
 * `reasonFor`, and the partial file is deleted.
 */
#include "backups/PlaceCopy.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backups {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("PlaceCopy", text);
}

// Read buffer size: 1 << 20 is 1048576 bytes, so a 5 MiB backup is read in five chunks plus one
// final read that returns 0.
constexpr qint64 chunk = 1 << 20;

// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now; the error number of a failed close (a late write error), 0 when none.
    int close() {
        // Setting fd_ to -1 keeps the destructor from closing the same descriptor a second time.
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// write may take fewer bytes than asked, so it loops until all are written and retries when a
// signal interrupts it. On false, errno still holds the error of the failed write for the caller.
bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

// Creates the folders of path that are missing below the existing place.
int makeFolders(const QString& place, const QString& folder) {
    // For place /mnt/a and folder /mnt/a/SAUVEGARDES/X, the relative path is "SAUVEGARDES/X", so
    // /mnt/a/SAUVEGARDES and then /mnt/a/SAUVEGARDES/X are made. A folder that already exists
    // counts as success, and the first other error number is returned.
    const QString relative = QDir(place).relativeFilePath(folder);
    QString current = place;
    for (const QString& part : relative.split('/', Qt::SkipEmptyParts)) {
        current = QDir(current).filePath(part);
        if (::mkdir(QFile::encodeName(current).constData(), 0777) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

// The source under the target's name too, on the disk for good; false when the disk cannot
// (another disk, or a file of another user the system does not let link).
bool linkInPlace(const QString& source, const QString& folder, const QString& target) {
    // The source is synced before a second name points to it, so the linked file is on the disk
    // and not only in memory.
    Descriptor file(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0 || ::fsync(file.get()) != 0)
        return false;
    if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    // The folder is synced so the new name survives a power loss; a folder that cannot be opened
    // does not undo the link.
    Descriptor directory(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() >= 0)
        ::fsync(directory.get());
    return true;
}

} // namespace

// Groups error numbers by what the user can do about them; any other number gets the system's own
// text.
QString PlaceCopy::reasonFor(int error, const QString& path) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return tr("le dossier %1 n'existe pas (disque absent ou débranché ?)").arg(path);
    case EACCES:
    case EPERM:
    case EROFS:
        return tr("le dossier %1 est protégé en écriture").arg(path);
    case ENOSPC:
    case EDQUOT:
        return tr("le disque de %1 est plein").arg(path);
    case EFBIG:
        return tr("le disque de %1 est plein ou n'accepte pas un fichier de cette taille").arg(path);
    case EIO:
        return tr("le disque de %1 a une erreur de lecture ou d'écriture").arg(path);
    default:
        return tr("écriture impossible dans %1 : %2").arg(path, QString::fromLocal8Bit(std::strerror(error)));
    }
}

PlaceCopy::Outcome PlaceCopy::copy(const QString& source, const QString& expectedChecksum,
                                   const QString& place, const QString& folder, const QString& name,
                                   bool linkWhenPossible) {
    // The place itself is never created: a missing place is reported as absent, not built on
    // another disk's mount point.
    if (!QFileInfo(place).isDir())
        return {false, reasonFor(ENOENT, place)};
    if (const int error = makeFolders(place, folder))
        return {false, reasonFor(error, folder)};
    const QString target = QDir(folder).filePath(name);
    if (QFileInfo::exists(target))
        return {false, tr("une sauvegarde du même nom se trouve déjà dans %1 ; elle est gardée telle quelle")
                           .arg(folder)};
    // When linking fails for any reason, the file is copied instead.
    if (linkWhenPossible && linkInPlace(source, folder, target))
        return {true, {}};
    const QString part = target + QStringLiteral(".part");
    const QByteArray partName = QFile::encodeName(part);
    ::unlink(partName.constData()); // left by a copy that was cut off
    Descriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        return {false, tr("la sauvegarde vérifiée %1 ne peut plus être lue").arg(source)};
    Descriptor out(::open(partName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.get() < 0)
        return {false, reasonFor(errno, folder)};
    const auto fail = [&](int error) {
        out.close();
        ::unlink(partName.constData());
        return Outcome{false, reasonFor(error, folder)};
    };
    // The hash covers exactly the bytes that were written, so a match shows the copy equals the
    // checked backup.
    QCryptographicHash hash(QCryptographicHash::Blake2b_256);
    QByteArray buffer(chunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t read = ::read(in.get(), buffer.data(), size_t(chunk));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0) {
            out.close();
            ::unlink(partName.constData());
            return {false, tr("la sauvegarde vérifiée %1 ne peut plus être lue").arg(source)};
        }
        if (read == 0)
            break;
        hash.addData(QByteArrayView(buffer.constData(), read));
        if (!writeAll(out.get(), buffer.constData(), read))
            return fail(errno);
    }
    // Syncing before closing and checking close's result catch write errors the disk reports late.
    if (::fsync(out.get()) != 0)
        return fail(errno);
    if (const int error = out.close()) {
        ::unlink(partName.constData());
        return {false, reasonFor(error, folder)};
    }
    if (QString::fromLatin1(hash.result().toHex()) != expectedChecksum) {
        ::unlink(partName.constData());
        return {false, tr("la sauvegarde a changé depuis sa vérification : elle n'a pas été copiée")};
    }
    // link() never replaces a file, unlike rename(); disks that have no links (a USB disk in
    // FAT) get the rename, the name having been found free just before.
    const QByteArray targetName = QFile::encodeName(target);
    // link fails when the target exists, so a name taken meanwhile is never overwritten; the
    // ".part" name is then dropped.
    if (::link(partName.constData(), targetName.constData()) == 0) {
        ::unlink(partName.constData());
        return {true, {}};
    }
    const int error = errno;
    // These errors are taken to mean the disk has no hard links, and rename is tried only if the
    // target is still absent.
    const bool noLinks = error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == EMLINK;
    if (noLinks && !QFileInfo::exists(target) && ::rename(partName.constData(), targetName.constData()) == 0)
        return {true, {}};
    ::unlink(partName.constData());
    return {false, reasonFor(noLinks ? errno : error, folder)};
}

} // namespace backups
