/*
 * Turns the bytes of a CSV file into a Table. decodeText picks the encoding from a byte-order mark
 * or from whether the bytes are valid UTF-8. detectSeparator guesses the separator from the
 * decoded first line, and parseCsv splits the text with it; readCsv runs the three in that order.
 */
#include "sheets/CsvReader.h"

#include <QStringDecoder>
#include <array>

namespace sheets {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned codes map to
// themselves as Windows does.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes) {
    // Each byte yields exactly one UTF-16 unit, so the string is sized to the byte count up front
    // and every uninitialized slot is written in the loop.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : bytes) {
        // Bytes below 0x80 or from 0xA0 up keep their value as the code point; only 0x80..0x9F go
        // through the table, at index byte minus 0x80.
        const auto byte = static_cast<unsigned char>(c);
        *out++ = (byte >= 0x80 && byte < 0xA0) ? QChar(kWindows1252High[byte - 0x80]) : QChar(byte);
    }
    return text;
}

} // namespace

QString decodeText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder decoder(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                            : QStringDecoder::Utf16BE);
        return decoder(bytes.mid(2));
    }
    // Stateless, so hasError reports any invalid sequence in the whole buffer, even one cut off at
    // the end; one bad byte sends the entire text to Windows-1252.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(bytes);
}

QChar detectSeparator(const QString& text) {
    const std::array<QChar, 3> candidates = {u';', u'\t', u','};
    std::array<int, 3> counts{};
    bool quoted = false;
    // Only the first line is counted: the loop stops at the first line break outside quotes.
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted)
            for (size_t i = 0; i < candidates.size(); ++i)
                if (c == candidates[i])
                    ++counts[i];
    }
    size_t best = 0;
    // Strict greater-than keeps the earlier candidate on a tie, so 'a;b,c' gives ';', and a line
    // with none of them gives ';' too.
    for (size_t i = 1; i < candidates.size(); ++i)
        if (counts[i] > counts[best])
            best = i;
    return candidates[best];
}

Table parseCsv(const QString& text, QChar separator) {
    Table table;
    table.sheetNames << QString();
    Row row;
    QString field;
    bool quoted = false;       // inside a quoted part of the field
    bool fieldStarted = false; // the current field has begun (so an empty last field counts)
    const qsizetype size = text.size();
    auto endField = [&] {
        row.append(field);
        field.clear();
        fieldStarted = false;
    };
    auto endRow = [&] {
        endField();
        trimRow(row);
        table.rows.append(std::move(row));
        row = Row();
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < size && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            // A quote opens a quoted part only at the start of a field; anywhere else it reaches
            // the last branch and is kept as a character.
            quoted = true;
            fieldStarted = true;
        } else if (c == separator) {
            endField();
            // endField cleared the flag, so it is set again: the field after a separator exists
            // even when empty, and 'a,' ends as two fields.
            fieldStarted = true;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                ++i;
            endRow();
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // Text without a final line break still yields its last row; text ending in a break adds no
    // empty row, since endRow reset everything.
    if (fieldStarted || !field.isEmpty() || !row.isEmpty())
        endRow();
    trimTable(table);
    return table;
}

Table readCsv(const QByteArray& bytes) {
    const QString text = decodeText(bytes);
    return parseCsv(text, detectSeparator(text));
}

} // namespace sheets
