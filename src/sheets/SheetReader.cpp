#include "sheets/SheetReader.h"

#include "sheets/CsvReader.h"
#include "sheets/OdsReader.h"
#include "sheets/XlsReader.h"
#include "sheets/XlsxReader.h"
#include "sheets/ZipPackage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <new>

namespace sheets {

namespace {

// A text file larger than this is not a list typed in an office.
constexpr qint64 kLargestText = 256ll * 1024 * 1024;

QString tr(const char* text) {
    return QCoreApplication::translate("sheets", text);
}

// The parts inside tell XLSX from ODS: office programs also save one under the other's name.
Table readZip(const QString& path, const QString& sheet) {
    bool ods = false, xlsx = false;
    {
        ZipPackage zip(path);
        ods = zip.contains(QStringLiteral("content.xml"));
        xlsx = zip.contains(QStringLiteral("xl/workbook.xml")) ||
               zip.contains(QStringLiteral("[Content_Types].xml"));
    }
    if (ods)
        return readOds(path, sheet);
    if (xlsx)
        return readXlsx(path, sheet);
    throw Unreadable(tr("Ce fichier compressé n'est pas un classeur (XLSX ou ODS)."));
}

Table readAny(const QString& path, const QString& sheet) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        throw Unreadable(tr("Le fichier « %1 » ne peut pas être ouvert.").arg(QFileInfo(path).fileName()));
    const QByteArray head = file.peek(8);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (looksLikeZip(head))
        return readZip(path, sheet);
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return readXls(path, sheet);
    if (suffix == u"xlsx" || suffix == u"xlsm" || suffix == u"ods" || suffix == u"xls")
        throw Unreadable(
            tr("Le fichier « %1 » n'est pas un classeur valide.").arg(QFileInfo(path).fileName()));
    if (file.size() > kLargestText)
        throw Unreadable(
            tr("Le fichier « %1 » est trop volumineux pour une liste.").arg(QFileInfo(path).fileName()));
    const QByteArray bytes = file.readAll();
    // Binary content (a picture, a PDF) is not a list; NUL bytes only appear in UTF-16 text.
    if (bytes.contains('\0') && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF"))
        throw Unreadable(tr("Le fichier « %1 » n'est pas un classeur ni un fichier texte CSV.")
                             .arg(QFileInfo(path).fileName()));
    return readCsv(bytes); // a text file holds one list: there is no sheet to choose
}

} // namespace

ReadResult read(const QString& path, const QString& sheet) {
    ReadResult result;
    try {
        result.table = readAny(path, sheet);
    } catch (const Unreadable& e) {
        result.error = e.message();
    } catch (const std::bad_alloc&) {
        result.error = tr("Le fichier est trop volumineux pour être lu en mémoire.");
    } catch (const std::exception&) {
        result.error = tr("Le fichier ne peut pas être lu.");
    }
    return result;
}

} // namespace sheets
