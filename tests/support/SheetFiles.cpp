#include "SheetFiles.h"

#include <QFile>
#include <QtEndian>
#include <QtTest>
#include <algorithm>
#include <xlsxwriter.h>
#include <zlib.h>

using sheets::Row;

namespace {

QByteArray rawDeflate(const QByteArray& bytes) {
    z_stream stream{};
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A zip archive as office programs write one; members are deflated when asked, else stored.

// A legacy BIFF8 workbook in its compound-file container, written record by record the way
// Excel 97-2003 lays it out: globals (code page, formats, cell styles, sheet directory,
// shared strings) then one substream per sheet.
class Biff8Writer {
public:
    QByteArray workbook(const QVector<Row>& rows) {
        QStringList strings;
        auto stringIndex = [&](const QString& s) {
            qsizetype i = strings.indexOf(s);
            if (i < 0) {
                strings << s;
                i = strings.size() - 1;
            }
            return quint32(i);
        };
        QByteArray notes = sheetStream(QVector<Row>{Row{QStringLiteral("Notes libres")}}, stringIndex);
        QByteArray data = sheetStream(rows, stringIndex);

        QByteArray globals;
        globals += record(0x0809, bof(0x0005));
        globals += record(0x0042, le16(1200)); // strings are UTF-16
        globals += record(0x0022, le16(0));    // 1900 date system
        globals += record(0x041E, le16(164) + unicodeString16(QStringLiteral("dd/mm/yyyy")));
        for (quint16 format : {quint16(0), quint16(14), quint16(164)})
            globals += record(0x00E0, le16(0) + le16(format) + QByteArray(16, '\0'));
        const qsizetype firstSheetRecord = globals.size();
        globals += record(0x0085, boundSheet(0, QStringLiteral("Notes")));
        globals += record(0x0085, boundSheet(0, QStringLiteral("Parc")));
        QByteArray sst = le32(quint32(strings.size())) + le32(quint32(strings.size()));
        for (const QString& s : strings)
            sst += le16(quint16(s.size())) + QByteArray(1, '\x01') + utf16(s);
        globals += record(0x00FC, sst);
        globals += record(0x000A, {});
        // The sheet directory gives each substream's position in the stream.
        const quint32 notesAt = quint32(globals.size());
        const quint32 dataAt = notesAt + quint32(notes.size());
        qToLittleEndian(notesAt, globals.data() + firstSheetRecord + 4);
        qToLittleEndian(dataAt, globals.data() + firstSheetRecord + 4 +
                                    boundSheet(0, QStringLiteral("Notes")).size() + 4);
        return compoundFile(globals + notes + data);
    }

private:
    static QByteArray le16(quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    }
    static QByteArray le32(quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    }
    static QByteArray utf16(const QString& s) {
        QByteArray b;
        for (QChar c : s)
            b += le16(c.unicode());
        return b;
    }
    static QByteArray unicodeString16(const QString& s) {
        return le16(quint16(s.size())) + '\x01' + utf16(s);
    }
    static QByteArray record(quint16 type, const QByteArray& body) {
        return le16(type) + le16(quint16(body.size())) + body;
    }
    static QByteArray bof(quint16 kind) {
        return le16(0x0600) + le16(kind) + le16(0x0DBB) + le16(0x07CC) + le32(0) + le32(0x06);
    }
    static QByteArray boundSheet(quint32 offset, const QString& name) {
        return le32(offset) + QByteArray(2, '\0') + QByteArray(1, char(name.size())) + '\x01' + utf16(name);
    }
    template <typename Index> static QByteArray sheetStream(const QVector<Row>& rows, Index stringIndex) {
        quint16 columns = 0;
        for (const Row& row : rows)
            columns = std::max(columns, quint16(row.size()));
        QByteArray s = record(0x0809, bof(0x0010));
        s += record(0x0200, le32(0) + le32(quint32(rows.size())) + le16(0) + le16(columns) + le16(0));
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant& cell = rows[r][c];
                const QByteArray where = le16(quint16(r)) + le16(quint16(c));
                if (cell.typeId() == QMetaType::QString) {
                    s += record(0x00FD, where + le16(0) + le32(stringIndex(cell.toString())));
                } else if (cell.typeId() == QMetaType::Double || cell.typeId() == QMetaType::QDate) {
                    const bool date = cell.typeId() == QMetaType::QDate;
                    const double value = date ? serial(cell.toDate()) : cell.toDouble();
                    QByteArray number(8, '\0');
                    qToLittleEndian(value, number.data());
                    // One date with the built-in format, the others with the custom one.
                    const quint16 xf = date ? (r == 1 ? 1 : 2) : 0;
                    s += record(0x0203, where + le16(xf) + number);
                }
            }
        s += record(0x000A, {});
        return s;
    }
    // The compound-file container: header, one FAT sector, the stream (at least the 4096
    // bytes that keep it out of the mini stream), one directory sector.
    static QByteArray compoundFile(QByteArray stream) {
        const quint32 streamSize = quint32(std::max<qsizetype>(stream.size(), 4096));
        stream.resize(((streamSize + 511) / 512) * 512, '\0');
        const quint32 streamSectors = quint32(stream.size() / 512);
        const quint32 directorySector = 1 + streamSectors;
        QByteArray header(512, '\0');
        header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
        qToLittleEndian(quint16(0x003E), header.data() + 24);
        qToLittleEndian(quint16(0x0003), header.data() + 26);
        qToLittleEndian(quint16(0xFFFE), header.data() + 28);
        qToLittleEndian(quint16(9), header.data() + 30);
        qToLittleEndian(quint16(6), header.data() + 32);
        qToLittleEndian(quint32(1), header.data() + 44); // FAT sectors
        qToLittleEndian(directorySector, header.data() + 48);
        qToLittleEndian(quint32(4096), header.data() + 56);
        qToLittleEndian(quint32(0xFFFFFFFE), header.data() + 60);
        qToLittleEndian(quint32(0xFFFFFFFE), header.data() + 68);
        for (int i = 0; i < 109; ++i)
            qToLittleEndian(i == 0 ? quint32(0) : quint32(0xFFFFFFFF), header.data() + 76 + 4 * i);
        QByteArray fat(512, '\xFF');
        qToLittleEndian(quint32(0xFFFFFFFD), fat.data());
        for (quint32 i = 1; i <= streamSectors; ++i)
            qToLittleEndian(i == streamSectors ? quint32(0xFFFFFFFE) : i + 1, fat.data() + 4 * i);
        qToLittleEndian(quint32(0xFFFFFFFE), fat.data() + 4 * directorySector);
        QByteArray directory(512, '\0');
        auto entry = [&](int index, const QString& name, quint8 type, quint32 child, quint32 start,
                         quint32 size) {
            char* e = directory.data() + 128 * index;
            const QByteArray encoded = utf16(name);
            memcpy(e, encoded.constData(), size_t(encoded.size()));
            qToLittleEndian(quint16(name.isEmpty() ? 0 : encoded.size() + 2), e + 64);
            e[66] = char(type);
            e[67] = 1;
            qToLittleEndian(quint32(0xFFFFFFFF), e + 68);
            qToLittleEndian(quint32(0xFFFFFFFF), e + 72);
            qToLittleEndian(child, e + 76);
            qToLittleEndian(start, e + 116);
            qToLittleEndian(size, e + 120);
        };
        entry(0, QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0);
        entry(1, QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 1, streamSize);
        entry(2, {}, 0, 0xFFFFFFFF, 0, 0);
        entry(3, {}, 0, 0xFFFFFFFF, 0, 0);
        return header + fat + stream + directory;
    }
};

} // namespace

void writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& members, bool deflated) {
    auto le16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    QByteArray archive, directory;
    for (const auto& [name, bytes] : members) {
        const QByteArray data = deflated ? rawDeflate(bytes) : bytes;
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
        const QByteArray fileName = name.toUtf8();
        const QByteArray common = le16(20) + le16(0x0800) + le16(deflated ? 8 : 0) + le16(0) + le16(0x21) +
                                  le32(crc) + le32(quint32(data.size())) + le32(quint32(bytes.size())) +
                                  le16(quint16(fileName.size())) + le16(0);
        directory += le32(0x02014b50) + le16(20) + common + le16(0) + le16(0) + le16(0) + le32(0) +
                     le32(quint32(archive.size())) + fileName;
        archive += le32(0x04034b50) + common + fileName + data;
    }
    const quint32 directoryAt = quint32(archive.size());
    archive += directory + le32(0x06054b50) + le16(0) + le16(0) + le16(quint16(members.size())) +
               le16(quint16(members.size())) + le32(quint32(directory.size())) + le32(directoryAt) + le16(0);
    QVERIFY(writeFile(path, archive));
}

int serial(const QDate& date) {
    return int(QDate(1899, 12, 30).daysTo(date));
}

void writeXlsx(const QString& path, const QVector<Row>& rows, const QString& sheetName, int blankRow) {
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.toUtf8().constData());
    lxw_format* dateFormat = workbook_add_format(workbook);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant& cell = rows[r][c];
            if (cell.typeId() == QMetaType::QString) {
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                       cell.toString().toUtf8().constData(), nullptr);
            } else if (cell.typeId() == QMetaType::Double) {
                worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), cell.toDouble(), nullptr);
            } else if (cell.typeId() == QMetaType::QDate) {
                const QDate d = cell.toDate();
                lxw_datetime when = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, lxw_row_t(r), lxw_col_t(c), &when, dateFormat);
            }
        }
    if (blankRow >= 0)
        worksheet_write_blank(sheet, lxw_row_t(blankRow), 0, dateFormat); // formatted but empty: not a row
    QCOMPARE(int(workbook_close(workbook)), int(LXW_NO_ERROR));
}

void writeOds(const QString& path, const QVector<Row>& rows, const QString& sheet) {
    QByteArray content =
        R"(<?xml version="1.0" encoding="UTF-8"?><office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"><office:body><office:spreadsheet>)"
        R"(<table:table table:name="Notes"><table:table-row><table:table-cell office:value-type="string"><text:p>Notes libres</text:p></table:table-cell></table:table-row></table:table>)";
    content += "<table:table table:name=\"" + sheet.toHtmlEscaped().toUtf8() + "\">";
    for (const Row& row : rows) {
        content += "<table:table-row>";
        for (const QVariant& cell : row) {
            const QByteArray shown = cell.toString().toHtmlEscaped().toUtf8();
            if (cell.typeId() == QMetaType::Double)
                content += "<table:table-cell office:value-type=\"float\" office:value=\"" +
                           QByteArray::number(cell.toDouble(), 'g', 17) + "\"><text:p>" + shown +
                           "</text:p></table:table-cell>";
            else if (cell.typeId() == QMetaType::QDate)
                content += "<table:table-cell office:value-type=\"date\" office:date-value=\"" +
                           cell.toDate().toString(Qt::ISODate).toUtf8() + "\"><text:p>" + shown +
                           "</text:p></table:table-cell>";
            else if (cell.isValid())
                content += "<table:table-cell office:value-type=\"string\"><text:p>" + shown +
                           "</text:p></table:table-cell>";
            else
                content += "<table:table-cell/>";
        }
        content += "</table:table-row>";
    }
    content += "</table:table></office:spreadsheet></office:body></office:document-content>";
    writeZip(path,
             {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}});
}

QByteArray biff8Workbook(const QVector<Row>& rows) {
    return Biff8Writer().workbook(rows);
}
