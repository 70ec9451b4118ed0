#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace sheets {

// A zip archive holding an office document (XLSX, ODS), read with zlib. Members are stored
// or deflated, as office programs write them. Opening a file that is not a zip archive, or
// reading a member that is missing, damaged or encrypted, throws Unreadable.
class ZipPackage {
public:
    explicit ZipPackage(const QString& path);

    bool contains(const QString& member) const;
    QByteArray read(const QString& member) const;

private:
    struct Member {
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        quint32 compressedSize = 0;
        quint32 size = 0;
        quint32 localHeader = 0;
    };
    QByteArray bytes_;
    QHash<QString, Member> members_; // by lower-case name: office programs differ in case
};

// Whether the bytes begin like a zip archive.
bool looksLikeZip(const QByteArray& head);

} // namespace sheets
