/*
 * Reads one sheet of an OpenDocument spreadsheet into a Table by streaming content.xml out of the
 * zip package. readOds walks every table element and records its name, then descends only into the
 * first one matching the requested sheet, or the first of all when none is requested. readRow,
 * readCell and readParagraph each consume exactly their own element and leave the reader on its
 * end tag, so the caller's loop continues in step. Repeated rows and cells are expanded, but runs
 * of empty ones are only counted until a value follows, so trailing filler is never stored.
 */
#include "sheets/OdsReader.h"

#include "sheets/ZipPackage.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>

namespace sheets {

using namespace Qt::StringLiterals;

namespace {

// Caps on expanded columns and rows, so a huge repeat count cannot grow a row or the table without
// bound.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

QString damagedContent() {
    return QCoreApplication::translate("sheets", "Le classeur est endommagé : son contenu est illisible.");
}

// A missing attribute means one; a zero, negative or non-numeric value, which toInt turns into
// zero or less, also counts as one.
int repeatOf(const QXmlStreamAttributes& attributes, QLatin1StringView name) {
    const QStringView value = attributes.value(kTable, name);
    if (value.isNull())
        return 1;
    const int count = value.toInt();
    return std::max(1, count);
}

// The text of one <text:p>: spans and links give their text, <text:s> its spaces, tabs and
// line breaks their characters; notes attached to the text are left out.
QString readParagraph(QXmlStreamReader& xml) {
    QString text;
    // Depth starts at one for the paragraph itself; nested elements not handled below raise it so
    // their text is kept, and the loop ends on the paragraph's own end tag.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters()) {
            text += xml.text();
        } else if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"s") {
                const auto count = xml.attributes().value(kText, "c"_L1);
                text += QString(std::clamp(count.isEmpty() ? 1 : count.toInt(), 1, 1000), u' ');
                xml.skipCurrentElement();
            } else if (name == u"tab") {
                text += u'\t';
                xml.skipCurrentElement();
            } else if (name == u"line-break") {
                text += u'\n';
                xml.skipCurrentElement();
            } else if (name == u"annotation" || name == u"note") {
                xml.skipCurrentElement();
            } else {
                ++depth;
            }
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

QTime odfDuration(QStringView text) {
    static const QRegularExpression pattern(
        QStringLiteral("^-?P(?:\\d+D)?T(\\d+)H(\\d+)M(\\d+(?:[.,]\\d+)?)S$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return {};
    // Fractional seconds may use a comma or a point; only hours, minutes and seconds are used,
    // hours taken modulo 24, so PT26H30M5,5S gives 02:30:05.500.
    const double seconds = match.captured(3).replace(u',', u'.').toDouble();
    return QTime(match.captured(1).toInt() % 24, match.captured(2).toInt()).addMSecs(qint64(seconds * 1000));
}

QVariant odfDate(const QString& text) {
    if (text.contains(u'T')) {
        const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (moment.isValid())
            return moment.time() == QTime(0, 0) ? QVariant(moment.date()) : QVariant(moment);
    }
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    // Otherwise the first ten characters are read as a date; text that is not a date is returned
    // as it stands.
    return date.isValid() ? QVariant(date) : QVariant(text);
}

// The value of the cell the reader stands on; it is left on the cell's end.
QVariant readCell(QXmlStreamReader& xml) {
    const auto attributes = xml.attributes();
    const QString type = attributes.value(kOffice, "value-type"_L1).toString();
    QStringList paragraphs;
    // Paragraphs are read for every type, which also moves the reader to the cell's end tag; their
    // text is the value when the typed attribute is absent or does not parse.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"p")
            paragraphs << readParagraph(xml);
        else
            xml.skipCurrentElement();
    }
    if (type == u"float" || type == u"percentage" || type == u"currency") {
        bool ok = false;
        const double number = attributes.value(kOffice, "value"_L1).toDouble(&ok);
        if (ok)
            return number;
    } else if (type == u"date") {
        return odfDate(attributes.value(kOffice, "date-value"_L1).toString());
    } else if (type == u"time") {
        const QTime time = odfDuration(attributes.value(kOffice, "time-value"_L1));
        if (time.isValid())
            return time;
    } else if (type == u"boolean") {
        const auto value = attributes.value(kOffice, "boolean-value"_L1);
        return value == u"true" || value == u"1";
    } else if (type == u"string" && !attributes.value(kOffice, "string-value"_L1).isNull()) {
        return attributes.value(kOffice, "string-value"_L1).toString();
    }
    const QString text = paragraphs.join(u'\n');
    // No text gives an invalid QVariant, which readRow counts as an empty cell.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Cells of one <table:table-row>; empty repeated cells are only counted until a value follows.
Row readRow(QXmlStreamReader& xml) {
    Row row;
    qint64 pendingEmpty = 0;
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (name != u"table-cell" && name != u"covered-table-cell") {
            xml.skipCurrentElement();
            continue;
        }
        const int repeat = repeatOf(xml.attributes(), "number-columns-repeated"_L1);
        const QVariant value = readCell(xml);
        if (!value.isValid()) {
            pendingEmpty += repeat;
            continue;
        }
        // Pending empty cells become the gap before this value: three empty cells then a value
        // repeated twice give start 3 and end 5, with indices 0 to 2 left invalid.
        const qint64 start = std::min<qint64>(row.size() + pendingEmpty, kMaxColumns);
        const qint64 end = std::min<qint64>(start + repeat, kMaxColumns);
        pendingEmpty = 0;
        row.resize(end);
        for (qint64 i = start; i < end; ++i)
            row[i] = value;
    }
    return row;
}

} // namespace

Table readOds(const QString& path, const QString& sheet) {
    ZipPackage zip(path);
    QXmlStreamReader xml(zip.read(QStringLiteral("content.xml")));
    xml.setNamespaceProcessing(true);
    Table table;
    bool found = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"table" || xml.namespaceUri() != kTable)
            continue;
        const QString name = xml.attributes().value(kTable, "name"_L1).toString();
        table.sheetNames << name;
        const bool wanted = !found && (sheet.isEmpty() || name.compare(sheet, Qt::CaseInsensitive) == 0);
        if (!wanted) {
            xml.skipCurrentElement();
            continue;
        }
        found = true;
        table.sheetName = name;
        qint64 pendingEmpty = 0;
        // Depth counts only the table and row-group containers: readRow and skipCurrentElement
        // consume their element's end tag, so any end tag seen here closes a group or the table.
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            xml.readNext();
            if (xml.isEndElement()) {
                --depth;
            } else if (xml.isStartElement()) {
                if (xml.name() == u"table-row") {
                    const int repeat = repeatOf(xml.attributes(), "number-rows-repeated"_L1);
                    Row row = readRow(xml);
                    trimRow(row);
                    // An empty row, after trimming, is only counted, so empty rows at the end of
                    // the sheet are never added.
                    if (row.isEmpty()) {
                        pendingEmpty += repeat;
                        continue;
                    }
                    const qint64 start = std::min<qint64>(table.rows.size() + pendingEmpty, kMaxRows);
                    const qint64 end = std::min<qint64>(start + repeat, kMaxRows);
                    pendingEmpty = 0;
                    table.rows.resize(end);
                    for (qint64 i = start; i < end; ++i)
                        table.rows[i] = row;
                } else if (xml.name() == u"table-header-rows" || xml.name() == u"table-rows" ||
                           xml.name() == u"table-row-group") {
                    ++depth; // rows nested in groups belong to the table all the same
                } else {
                    xml.skipCurrentElement();
                }
            }
        }
    }
    // A parse error anywhere in content.xml, even inside a skipped sheet, becomes Unreadable.
    if (xml.hasError())
        throw Unreadable(damagedContent());
    // Runs once all sheet names are known, even when no sheet matched.
    chooseSheet(table.sheetNames, sheet);
    trimTable(table);
    return table;
}

} // namespace sheets
