#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <unistd.h>

// The whole content of a file; empty when it cannot be read.
inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes bytes as the whole content of a file; false when it cannot.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A folder closed to writing while the object lives, also to root (through the immutable flag,
// since root ignores permissions). isClosed() is false on a machine that allows neither: a
// test then has nothing to show.
class ClosedFolder {
public:
    explicit ClosedFolder(const QString& folder) : folder_(folder) {
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::ExeOwner);
        if (writable())
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder_});
        closed_ = !writable();
    }
    ~ClosedFolder() { open(); }
    ClosedFolder(const ClosedFolder&) = delete;
    ClosedFolder& operator=(const ClosedFolder&) = delete;

    bool isClosed() const { return closed_; }
    void open() {
        if (geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder_});
        QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

private:
    bool writable() const {
        QFile probe(QDir(folder_).filePath(QStringLiteral(".probe")));
        const bool opened = probe.open(QIODevice::WriteOnly);
        probe.remove();
        return opened;
    }

    QString folder_;
    bool closed_ = false;
};
