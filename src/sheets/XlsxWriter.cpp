#include "sheets/XlsxWriter.h"

#include "sheets/PendingFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace sheets {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("sheets", text);
}

constexpr double kMinWidth = 6;
constexpr double kMaxWidth = 60;
constexpr double kFilterButton = 3; // the heading's filter button takes room from its text

// Number formats the lists use, which Excel reads the same way (it then shows them with the
// reader's own separators).
bool isListFormat(const QString& format) {
    static const QRegularExpression shape(QStringLiteral("^(#,##)?0(\\.0+)?$"));
    return shape.match(format).hasMatch();
}

// Excel's dates start in 1900 and end in 9999; others are written as the text they show.
bool fitsExcel(const QDate& date) {
    return date.isValid() && date.year() >= 1900 && date.year() <= 9999;
}

// How a column shows its numbers, read once from its format.
struct NumberShape {
    int decimals = -1; // -1: as stored
    bool grouped = false;
};

NumberShape numberShape(const QString& format) {
    if (!isListFormat(format))
        return {};
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    return {point < 0 ? 0 : int(format.size() - point - 1), format.contains(QLatin1Char(','))};
}

// Characters a number needs as shown, to size its column (called for every number cell).
double numberWidth(double value, const NumberShape& shape) {
    const double magnitude = std::fabs(value);
    double digits = 1;
    for (double bound = 10; digits < 16 && magnitude >= bound; bound *= 10)
        ++digits;
    const double decimals = shape.decimals < 0    ? (magnitude == std::floor(magnitude) ? 0 : 7)
                            : shape.decimals == 0 ? 0
                                                  : shape.decimals + 1;
    const double groups = shape.grouped ? std::floor((digits - 1) / 3) : 0;
    return digits + decimals + groups + (value < 0 ? 1 : 0);
}

// Characters the longest line of a text needs.
double textWidth(const QString& text) {
    qsizetype longest = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i)
        if (i == text.size() || text.at(i) == u'\n') {
            longest = std::max(longest, i - start);
            start = i + 1;
        }
    return double(longest);
}

// Controls other than tab and line breaks cannot appear in the sheet's XML.
QString cellText(QString text) {
    const auto control = [](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r'; };
    if (std::any_of(text.cbegin(), text.cend(), control))
        text.removeIf(control);
    if (text.size() > XlsxWriter::kMaxText) {
        qsizetype keep = XlsxWriter::kMaxText;
        if (text.at(keep - 1).isHighSurrogate())
            --keep; // never half a character
        text.truncate(keep);
    }
    return text;
}

lxw_datetime excelDateTime(const QDate& date, const QTime& time) {
    lxw_datetime when{};
    if (date.isValid()) {
        when.year = date.year();
        when.month = date.month();
        when.day = date.day();
    }
    if (time.isValid()) {
        when.hour = time.hour();
        when.min = time.minute();
        when.sec = time.second() + time.msec() / 1000.0;
    }
    return when;
}

} // namespace

struct XlsxWriter::State {
    explicit State(const QString& path) : file(path) {}
    ~State() {
        if (!workbook)
            return;
        // A workbook not finished is dropped unwritten. Freeing it leaves the rows' temporary
        // file open (already unlinked, it would hold its disk space until the program ends).
        if (sheet && sheet->optimize_tmpfile) {
            fclose(sheet->optimize_tmpfile);
            sheet->optimize_tmpfile = nullptr;
        }
        lxw_workbook_free(workbook);
    }

    bool fail(const QString& reason) {
        if (error.isEmpty())
            error = tr("Impossible d'écrire le classeur « %1 » : %2.").arg(file.target(), reason);
        return false;
    }
    bool check(lxw_error result) {
        return result == LXW_NO_ERROR ||
               fail(tr("l'écriture a échoué (%1)").arg(QString::fromUtf8(lxw_strerror(result))));
    }

    bool writeCell(lxw_row_t row, int column, const QVariant& value);
    bool writeText(lxw_row_t row, int column, const QString& text);

    PendingFile file;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_format* time = nullptr;
    QVector<WrittenColumn> columns;
    QVector<lxw_format*> numberFormats; // per column, null for numbers as stored
    QVector<NumberShape> shapes;        // per column
    QVector<double> widths;             // per column, in characters
    int rows = 0;
    QString error;
    bool closed = false;
    bool finished = false;
};

bool XlsxWriter::State::writeText(lxw_row_t row, int column, const QString& text) {
    const QString kept = cellText(text);
    if (kept.isEmpty())
        return true;
    widths[column] = std::max(widths[column], textWidth(kept));
    return check(worksheet_write_string(sheet, row, lxw_col_t(column), kept.toUtf8().constData(), nullptr));
}

bool XlsxWriter::State::writeCell(lxw_row_t row, int column, const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return true;
    const auto col = lxw_col_t(column);
    if (value.typeId() == QMetaType::Bool) {
        widths[column] = std::max(widths[column], 5.0);
        return check(worksheet_write_boolean(sheet, row, col, value.toBool(), nullptr));
    }
    if (isNumber(value)) {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return writeText(row, column, value.toString());
        widths[column] = std::max(widths[column], numberWidth(number, shapes[column]));
        return check(worksheet_write_number(sheet, row, col, number, numberFormats[column]));
    }
    switch (value.typeId()) {
    case QMetaType::QDate: {
        const QDate day = value.toDate();
        if (!fitsExcel(day))
            return writeText(row, column, day.toString(QStringLiteral("dd/MM/yyyy")));
        lxw_datetime when = excelDateTime(day, {});
        widths[column] = std::max(widths[column], 10.0);
        return check(worksheet_write_datetime(sheet, row, col, &when, date));
    }
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        if (!fitsExcel(moment.date()))
            return writeText(row, column, moment.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
        lxw_datetime when = excelDateTime(moment.date(), moment.time());
        widths[column] = std::max(widths[column], 19.0);
        return check(worksheet_write_datetime(sheet, row, col, &when, dateTime));
    }
    case QMetaType::QTime: {
        const QTime clock = value.toTime();
        if (!clock.isValid())
            return true;
        // A time alone is a fraction of a day.
        widths[column] = std::max(widths[column], 8.0);
        return check(
            worksheet_write_number(sheet, row, col, clock.msecsSinceStartOfDay() / 86400000.0, time));
    }
    case QMetaType::QByteArray:
        return writeText(row, column, QString::fromUtf8(value.toByteArray())); // text BLOBs
    default:
        return writeText(row, column, value.toString());
    }
}

XlsxWriter::XlsxWriter(const QString& path, const QString& sheetName, const QVector<WrittenColumn>& columns)
    : d(std::make_unique<State>(path)) {
    d->columns = columns;
    QString reason;
    if (!d->file.reserve(&reason)) {
        d->fail(reason);
        return;
    }
    // Rows go to a temporary file as they come instead of staying in memory.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(d->file.path());
    d->workbook = workbook_new_opt(file.constData(), &options);
    if (!d->workbook) {
        d->fail(tr("création du classeur impossible"));
        return;
    }
    d->sheet = workbook_add_worksheet(d->workbook, sheetNameFor(sheetName).toUtf8().constData());
    if (!d->sheet) {
        d->fail(tr("création de la feuille impossible"));
        return;
    }
    d->date = workbook_add_format(d->workbook);
    format_set_num_format(d->date, "dd/mm/yyyy");
    d->dateTime = workbook_add_format(d->workbook);
    format_set_num_format(d->dateTime, "dd/mm/yyyy hh:mm:ss");
    d->time = workbook_add_format(d->workbook);
    format_set_num_format(d->time, "hh:mm:ss");
    lxw_format* heading = workbook_add_format(d->workbook);
    format_set_bold(heading);

    QHash<QString, lxw_format*> numberFormats;
    for (const WrittenColumn& column : columns) {
        lxw_format* number = nullptr;
        if (isListFormat(column.numberFormat)) {
            number = numberFormats.value(column.numberFormat);
            if (!number) {
                number = workbook_add_format(d->workbook);
                format_set_num_format(number, column.numberFormat.toUtf8().constData());
                numberFormats.insert(column.numberFormat, number);
            }
        }
        d->numberFormats << number;
        d->shapes << numberShape(column.numberFormat);
        d->widths << std::max(kMinWidth, textWidth(column.caption) + kFilterButton);
    }
    for (int c = 0; c < columns.size(); ++c) {
        const QString caption = cellText(columns[c].caption);
        if (!caption.isEmpty() && !d->check(worksheet_write_string(d->sheet, 0, lxw_col_t(c),
                                                                   caption.toUtf8().constData(), heading)))
            return;
    }
    worksheet_freeze_panes(d->sheet, 1, 0);
}

XlsxWriter::~XlsxWriter() = default;

bool XlsxWriter::ok() const {
    return d->error.isEmpty();
}

QString XlsxWriter::error() const {
    return d->error;
}

int XlsxWriter::rowsWritten() const {
    return d->rows;
}

bool XlsxWriter::addRow(const Row& row) {
    if (!ok() || d->closed)
        return false;
    if (d->rows >= kMaxRows)
        return d->fail(tr("une feuille Excel ne tient que %1 lignes").arg(QLocale().toString(kMaxRows)));
    const auto at = lxw_row_t(d->rows + 1);
    const int count = std::min(int(row.size()), int(d->columns.size()));
    for (int c = 0; c < count; ++c)
        if (!d->writeCell(at, c, row[c]))
            return false;
    ++d->rows;
    return true;
}

bool XlsxWriter::close() {
    if (!ok() || d->closed)
        return d->closed && ok();
    d->closed = true;
    for (int c = 0; c < d->columns.size(); ++c)
        worksheet_set_column(d->sheet, lxw_col_t(c), lxw_col_t(c), std::min(kMaxWidth, d->widths[c] + 1),
                             nullptr);
    if (!d->columns.isEmpty())
        worksheet_autofilter(d->sheet, 0, 0, lxw_row_t(d->rows), lxw_col_t(d->columns.size() - 1));
    lxw_workbook* workbook = std::exchange(d->workbook, nullptr);
    const lxw_error closed = workbook_close(workbook);
    if (closed == LXW_ERROR_CREATING_XLSX_FILE)
        return d->fail(whyNotWritable(d->file.path()));
    if (closed == LXW_ERROR_CREATING_TMPFILE)
        return d->fail(tr("le dossier temporaire du système refuse les fichiers de travail (plein ?)"));
    if (closed != LXW_NO_ERROR)
        return d->fail(tr("l'écriture a échoué, le disque est peut-être plein"));
    return true;
}

bool XlsxWriter::commit() {
    if (!ok() || !d->closed || d->finished)
        return d->finished;
    QString reason;
    if (!d->file.commit(&reason))
        return d->fail(reason);
    d->finished = true;
    return true;
}

bool XlsxWriter::finish() {
    return close() && commit();
}

QString XlsxWriter::sheetNameFor(const QString& caption) {
    QString name = caption;
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\\\x00-\\x1F]"));
    name.replace(forbidden, QStringLiteral(" "));
    name = name.simplified();
    // Excel counts characters, not UTF-16 units.
    const QList<uint> characters = name.toUcs4();
    if (characters.size() > 31)
        name = QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), 31).trimmed();
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    name = name.trimmed();
    // "History" is Excel's own.
    if (name.isEmpty() || name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Feuil1");
    return name;
}

bool writeXlsx(const QString& path, const QString& sheetName, const QVector<WrittenColumn>& columns,
               const QVector<Row>& rows, QString* error) {
    XlsxWriter writer(path, sheetName, columns);
    for (const Row& row : rows)
        if (!writer.addRow(row))
            break;
    const bool written = writer.finish();
    if (error)
        *error = writer.error();
    return written;
}

} // namespace sheets
