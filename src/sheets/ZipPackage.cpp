#include "sheets/ZipPackage.h"

#include "sheets/Table.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>
#include <zlib.h>

namespace sheets {

namespace {

// A workbook or one of its parts larger than this is a damaged or hostile archive, not an
// office's list.
constexpr qint64 kLargestArchive = 1024ll * 1024 * 1024;
constexpr quint32 kLargestMember = 512u * 1024 * 1024;

constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfDirectory = 0x06054b50;

QString damaged() {
    return QCoreApplication::translate("sheets",
                                       "Le fichier est endommagé : son contenu ne peut pas être lu.");
}

quint16 u16(const QByteArray& bytes, qsizetype at) {
    if (at < 0 || at + 2 > bytes.size())
        throw Unreadable(damaged());
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray& bytes, qsizetype at) {
    if (at < 0 || at + 4 > bytes.size())
        throw Unreadable(damaged());
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

QByteArray inflated(const char* data, quint32 compressedSize, quint32 size) {
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw Unreadable(damaged());
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    stream.avail_in = compressedSize;
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = size;
    const int result = inflate(&stream, Z_FINISH);
    const bool complete = result == Z_STREAM_END && stream.total_out == size;
    inflateEnd(&stream);
    if (!complete)
        throw Unreadable(damaged());
    return out;
}

} // namespace

ZipPackage::ZipPackage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestArchive)
        throw Unreadable(damaged());
    bytes_ = file.readAll();
    // The directory's end record closes the archive, followed by a comment of at most 64 KiB.
    qsizetype end = -1;
    for (qsizetype at = bytes_.size() - 22; at >= 0 && at >= bytes_.size() - 22 - 0xFFFF; --at)
        if (u32(bytes_, at) == kEndOfDirectory) {
            end = at;
            break;
        }
    if (end < 0)
        throw Unreadable(damaged());
    const quint16 count = u16(bytes_, end + 10);
    qsizetype at = u32(bytes_, end + 16);
    for (quint16 i = 0; i < count; ++i) {
        if (u32(bytes_, at) != kCentralHeader)
            throw Unreadable(damaged());
        Member member;
        member.flags = u16(bytes_, at + 8);
        member.method = u16(bytes_, at + 10);
        member.crc = u32(bytes_, at + 16);
        member.compressedSize = u32(bytes_, at + 20);
        member.size = u32(bytes_, at + 24);
        const quint16 nameLength = u16(bytes_, at + 28);
        const quint16 extraLength = u16(bytes_, at + 30);
        const quint16 commentLength = u16(bytes_, at + 32);
        member.localHeader = u32(bytes_, at + 42);
        if (at + 46 + nameLength > bytes_.size())
            throw Unreadable(damaged());
        const QString name = QString::fromUtf8(bytes_.constData() + at + 46, nameLength);
        members_.insert(name.toLower(), member);
        at += 46 + nameLength + extraLength + commentLength;
    }
}

bool ZipPackage::contains(const QString& member) const {
    return members_.contains(member.toLower());
}

QByteArray ZipPackage::read(const QString& name) const {
    const auto it = members_.constFind(name.toLower());
    if (it == members_.constEnd())
        throw Unreadable(damaged());
    const Member& member = *it;
    if (member.flags & 0x0001)
        throw Unreadable(QCoreApplication::translate(
            "sheets", "Le classeur est protégé par un mot de passe : enregistrez-le sans protection."));
    if (member.size > kLargestMember || u32(bytes_, member.localHeader) != kLocalHeader)
        throw Unreadable(damaged());
    const qsizetype data = qsizetype(member.localHeader) + 30 + u16(bytes_, member.localHeader + 26) +
                           u16(bytes_, member.localHeader + 28);
    if (data < 0 || data + qsizetype(member.compressedSize) > bytes_.size())
        throw Unreadable(damaged());
    QByteArray content;
    if (member.method == 0 && member.compressedSize == member.size)
        content = bytes_.mid(data, member.size);
    else if (member.method == 8)
        content = inflated(bytes_.constData() + data, member.compressedSize, member.size);
    else
        throw Unreadable(damaged());
    if (crc32(0L, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())) != member.crc)
        throw Unreadable(damaged());
    return content;
}

bool looksLikeZip(const QByteArray& head) {
    return head.startsWith("PK\x03\x04");
}

} // namespace sheets
