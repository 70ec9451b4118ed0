#include "sheets/XlsxReader.h"

#include "sheets/ZipPackage.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QHash>
#include <QXmlStreamReader>
#include <cmath>

namespace sheets {

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

enum class DateKind { None, Date, Time, DateTime };

struct SheetEntry {
    QString name;
    QString part;
};

QString damagedPart() {
    return QCoreApplication::translate("sheets",
                                       "Le classeur est endommagé : une de ses parties est illisible.");
}

void checkXml(const QXmlStreamReader& xml) {
    if (xml.hasError())
        throw Unreadable(damagedPart());
}

// Relationship targets are relative to the folder of the part that names them.
QString resolve(const QString& fromPart, const QString& target) {
    if (target.startsWith(u'/'))
        return target.mid(1);
    const qsizetype slash = fromPart.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : fromPart.left(slash + 1);
    return QDir::cleanPath(folder + target);
}

QString relationshipsOf(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship {
    QString target;
    QString type;
};

QHash<QString, Relationship> readRelationships(const ZipPackage& zip, const QString& part) {
    QHash<QString, Relationship> result;
    const QString relsPart = relationshipsOf(part);
    if (!zip.contains(relsPart))
        return result;
    QXmlStreamReader xml(zip.read(relsPart));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"Relationship") {
            const auto attributes = xml.attributes();
            result.insert(attributes.value("Id"_L1).toString(),
                          {resolve(part, attributes.value("Target"_L1).toString()),
                           attributes.value("Type"_L1).toString()});
        }
    }
    checkXml(xml);
    return result;
}

// Every text of <t> elements under the current element, leaving out phonetic runs (<rPh>).
QString readRichText(QXmlStreamReader& xml) {
    QString text;
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QStringList readSharedStrings(const ZipPackage& zip, const QString& part) {
    QStringList strings;
    if (part.isEmpty() || !zip.contains(part))
        return strings;
    QXmlStreamReader xml(zip.read(part));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"si")
            strings << readRichText(xml);
    }
    checkXml(xml);
    return strings;
}

// A number format shows a date or time when, outside quoted text, escapes and bracketed
// colours or locales, it holds day, month, year, hour or second codes. "m" next to an hour
// or before seconds means minutes.
DateKind classifyFormat(const QString& code) {
    QString letters; // the code letters of the first section, in order
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u';') {
            break;
        } else if (code.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            letters += u'h';
            i += 4;
        } else if (code.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
            letters += u'h';
            i += 2;
        } else if (c == u'y' || c == u'd' || c == u'm' || c == u'h' || c == u's') {
            letters += c;
        }
    }
    bool date = false, time = false;
    for (qsizetype i = 0; i < letters.size(); ++i) {
        const QChar c = letters[i];
        if (c == u'h' || c == u's') {
            time = true;
        } else if (c == u'm') {
            qsizetype end = i;
            while (end < letters.size() && letters[end] == u'm')
                ++end;
            const bool minutes =
                (i > 0 && letters[i - 1] == u'h') || (end < letters.size() && letters[end] == u's');
            (minutes ? time : date) = true;
            i = end - 1;
        } else {
            date = true;
        }
    }
    if (date && time)
        return DateKind::DateTime;
    if (time)
        return DateKind::Time;
    return date ? DateKind::Date : DateKind::None;
}

DateKind builtInFormat(int id) {
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return DateKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return DateKind::Time;
    if (id == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

// The date kind of every cell style (the index a cell's "s" attribute gives).
QVector<DateKind> readStyles(const ZipPackage& zip, const QString& part) {
    QVector<DateKind> styles;
    if (part.isEmpty() || !zip.contains(part))
        return styles;
    QHash<int, DateKind> custom;
    bool inCellXfs = false;
    QXmlStreamReader xml(zip.read(part));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt")
                custom.insert(xml.attributes().value("numFmtId"_L1).toInt(),
                              classifyFormat(xml.attributes().value("formatCode"_L1).toString()));
            else if (xml.name() == u"cellXfs")
                inCellXfs = true;
            else if (inCellXfs && xml.name() == u"xf") {
                const int id = xml.attributes().value("numFmtId"_L1).toInt();
                styles << custom.value(id, builtInFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    checkXml(xml);
    return styles;
}

QVariant fromSerial(double serial, DateKind kind, bool from1904) {
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return serial;
    double whole = std::floor(serial);
    const auto milliseconds = qint64(std::llround((serial - whole) * 86400000.0));
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(milliseconds, 86399999)));
    if (kind == DateKind::Time)
        return time;
    // Serial 60 is the 29th of February 1900 that the 1900 system counts but never existed.
    const QDate base =
        from1904 ? QDate(1904, 1, 1) : (whole < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    const QDate date = base.addDays(qint64(whole));
    if (kind == DateKind::DateTime)
        return QDateTime(date, time);
    return date;
}

QVariant isoDate(const QString& text) {
    if (text.contains(u'T')) {
        const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (moment.isValid())
            return moment.time() == QTime(0, 0) ? QVariant(moment.date()) : QVariant(moment);
    }
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? QVariant(date) : QVariant(text);
}

struct Workbook {
    QVector<SheetEntry> sheets;
    QStringList sharedStrings;
    QVector<DateKind> styles;
    bool from1904 = false;
};

Workbook readWorkbook(const ZipPackage& zip) {
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship& r : readRelationships(zip, QString()))
        if (r.type.endsWith(u"/officeDocument"))
            workbookPart = r.target;
    if (!zip.contains(workbookPart))
        throw Unreadable(damagedPart());
    const auto relationships = readRelationships(zip, workbookPart);
    Workbook workbook;
    QString sharedPart, stylesPart;
    for (const Relationship& r : relationships) {
        if (r.type.endsWith(u"/sharedStrings"))
            sharedPart = r.target;
        else if (r.type.endsWith(u"/styles"))
            stylesPart = r.target;
    }
    QXmlStreamReader xml(zip.read(workbookPart));
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"workbookPr") {
            const auto value = xml.attributes().value("date1904"_L1);
            workbook.from1904 = value == u"1" || value == u"true";
        } else if (xml.name() == u"sheet") {
            SheetEntry entry;
            entry.name = xml.attributes().value("name"_L1).toString();
            for (const QXmlStreamAttribute& a : xml.attributes())
                if (a.name() == u"id" && !a.prefix().isEmpty())
                    entry.part = relationships.value(a.value().toString()).target;
            workbook.sheets << entry;
        }
    }
    checkXml(xml);
    workbook.sharedStrings = readSharedStrings(zip, sharedPart);
    workbook.styles = readStyles(zip, stylesPart);
    return workbook;
}

QVariant cellValue(const Workbook& workbook, const QString& type, int style, const QString& value) {
    if (value.isEmpty())
        return {};
    if (type == u"s") {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= workbook.sharedStrings.size())
            throw Unreadable(damagedPart());
        return workbook.sharedStrings[index];
    }
    if (type == u"str" || type == u"inlineStr" || type == u"e")
        return value;
    if (type == u"b")
        return value.trimmed() == u"1" || value.trimmed() == u"true";
    if (type == u"d")
        return isoDate(value.trimmed());
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    if (!ok)
        return value;
    const DateKind kind =
        style >= 0 && style < workbook.styles.size() ? workbook.styles[style] : DateKind::None;
    return kind == DateKind::None ? QVariant(number) : fromSerial(number, kind, workbook.from1904);
}

void readSheet(const ZipPackage& zip, const Workbook& workbook, const QString& part, Table& table) {
    if (part.isEmpty() || !zip.contains(part))
        throw Unreadable(damagedPart());
    QXmlStreamReader xml(zip.read(part));
    int nextRow = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"row")
            continue;
        const int rowNumber =
            xml.attributes().hasAttribute("r"_L1) ? xml.attributes().value("r"_L1).toInt() - 1 : nextRow;
        if (rowNumber < 0 || rowNumber >= kMaxRows)
            throw Unreadable(damagedPart());
        nextRow = rowNumber + 1;
        if (table.rows.size() <= rowNumber)
            table.rows.resize(rowNumber + 1);
        Row& row = table.rows[rowNumber];
        int nextColumn = 0;
        while (xml.readNextStartElement()) {
            if (xml.name() != u"c") {
                xml.skipCurrentElement();
                continue;
            }
            const auto attributes = xml.attributes();
            int column =
                attributes.hasAttribute("r"_L1) ? columnOfReference(attributes.value("r"_L1)) : nextColumn;
            if (column < 0)
                column = nextColumn;
            const QString type = attributes.value("t"_L1).toString();
            const int style = attributes.hasAttribute("s"_L1) ? attributes.value("s"_L1).toInt() : -1;
            QString value;
            bool inlineText = false;
            while (xml.readNextStartElement()) {
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                } else if (xml.name() == u"is") {
                    value = readRichText(xml);
                    inlineText = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            nextColumn = column + 1;
            if (column >= kMaxColumns)
                continue;
            const QVariant cell =
                cellValue(workbook, inlineText ? QStringLiteral("inlineStr") : type, style, value);
            if (!cell.isValid())
                continue;
            if (row.size() <= column)
                row.resize(column + 1);
            row[column] = cell;
        }
    }
    checkXml(xml);
}

} // namespace

int columnOfReference(QStringView reference) {
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size(); ++i) {
        const char16_t letter = reference[i].toUpper().unicode();
        if (letter < u'A' || letter > u'Z')
            break;
        column = column * 26 + (letter - u'A' + 1);
        if (column > kMaxColumns)
            return kMaxColumns;
    }
    return i == 0 ? -1 : column - 1;
}

Table readXlsx(const QString& path, const QString& sheet) {
    ZipPackage zip(path);
    const Workbook workbook = readWorkbook(zip);
    Table table;
    for (const SheetEntry& entry : workbook.sheets)
        table.sheetNames << entry.name;
    const int chosen = chooseSheet(table.sheetNames, sheet);
    table.sheetName = table.sheetNames[chosen];
    readSheet(zip, workbook, workbook.sheets[chosen].part, table);
    trimTable(table);
    return table;
}

} // namespace sheets
