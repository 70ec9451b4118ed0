#include "kit/Money.h"
#include "report/Export.h"
#include "report/Expression.h"
#include "report/Format.h"
#include "sheets/PendingFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <xlsxwriter.h>

namespace report {

namespace {

constexpr double kEdgeTolerance = 1.0; // mm: edges closer than this make one column border
constexpr double kMmPerCharacter = 1.85;
constexpr double kMaxColumnCharacters = 100;

bool exported(const TextItem& text) {
    return text.role != TextRole::Page && !text.lines.isEmpty();
}

// Characters a cell needs to show its value whole: numbers and dates must never turn into
// "###"; the longest line of a data text sets its column too.
double charactersNeeded(const TextItem& text) {
    double longest = 0;
    for (const auto& line : text.lines)
        longest = std::max(longest, double(line.text.size()));
    return longest + 1.5;
}

QString shownText(const TextItem& text) {
    QStringList lines;
    for (const auto& line : text.lines)
        lines << line.text;
    return lines.join(QLatin1Char('\n'));
}

// How a text sits in its rectangle, read from where its lines were laid.
lxw_format_alignments alignmentOf(const TextItem& text) {
    const TextLine& line = text.lines.first();
    const double before = line.baseline.x() - text.rect.left();
    const double after = text.rect.right() - line.baseline.x() - line.width;
    if (std::abs(before - after) < kEdgeTolerance && before > kEdgeTolerance)
        return LXW_ALIGN_CENTER;
    return after + kEdgeTolerance < before ? LXW_ALIGN_RIGHT : LXW_ALIGN_LEFT;
}

// The sheet's columns: their borders are the left and right edges of the data rows' texts
// (titles, group heads and totals make none of their own), their widths what those texts
// need. A report without data rows takes every text's edges.
class SheetColumns {
public:
    explicit SheetColumns(const PreparedReport& report) {
        std::vector<double> edges, allEdges;
        QHash<QPair<int, int>, double> dataTexts; // rectangle edges (0.1 mm) -> characters needed
        for (const auto& page : report.pages)
            page.forEachItem([&](const Item& item) {
                const auto* text = std::get_if<TextItem>(&item);
                if (!text || !exported(*text))
                    return;
                allEdges.push_back(text->rect.left());
                allEdges.push_back(text->rect.right());
                if (text->role != TextRole::Data)
                    return;
                edges.push_back(text->rect.left());
                edges.push_back(text->rect.right());
                const QPair<int, int> key(qRound(text->rect.left() * 10), qRound(text->rect.right() * 10));
                dataTexts[key] = std::max(dataTexts.value(key), charactersNeeded(*text));
            });
        if (edges.empty())
            edges = std::move(allEdges);
        std::sort(edges.begin(), edges.end());
        for (double edge : edges)
            if (edges_.empty() || edge - edges_.back() > kEdgeTolerance)
                edges_.push_back(edge);
        widths_.assign(count(), 0);
        for (size_t c = 0; c + 1 < edges_.size(); ++c)
            widths_[c] = (edges_[c + 1] - edges_[c]) / kMmPerCharacter;
        for (auto it = dataTexts.cbegin(); it != dataTexts.cend(); ++it) {
            const int first = columnOf(it.key().first / 10.0);
            if (first == lastColumnOf(it.key().second / 10.0))
                widen(first, it.value());
        }
    }

    // Columns between the borders.
    int count() const { return std::max(1, int(edges_.size()) - 1); }
    // The column a left edge falls in.
    int columnOf(double left) const {
        const auto it = std::upper_bound(edges_.begin(), edges_.end(), left + kEdgeTolerance);
        return std::max(0, int(it - edges_.begin()) - 1);
    }
    // The last column a text whose right edge is `right` reaches into.
    int lastColumnOf(double right) const {
        const auto it = std::lower_bound(edges_.begin(), edges_.end(), right - kEdgeTolerance);
        return std::max(0, int(it - edges_.begin()) - 1);
    }
    // Whether a rectangle stands over one of the data's columns, edge to edge (a total).
    bool isColumn(const QRectF& rect) const {
        const auto near = [this](double x) {
            const auto it = std::lower_bound(edges_.begin(), edges_.end(), x - kEdgeTolerance);
            return it != edges_.end() && *it <= x + kEdgeTolerance;
        };
        return near(rect.left()) && near(rect.right());
    }
    double width(int column) const {
        return size_t(column) < widths_.size() ? widths_[column] : kDefaultWidth;
    }
    double width(int first, int last) const {
        double total = 0;
        for (int c = first; c <= last; ++c)
            total += width(c);
        return total;
    }
    void widen(int column, double characters) {
        if (size_t(column) < widths_.size())
            widths_[column] = std::max(widths_[column], std::min(kMaxColumnCharacters, characters));
    }
    void apply(lxw_worksheet* sheet) const {
        for (size_t c = 0; c < widths_.size(); ++c)
            if (widths_[c] > 0)
                worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths_[c], nullptr);
    }

    static constexpr double kDefaultWidth = 8.43; // a spreadsheet's own column width

private:
    std::vector<double> edges_;
    std::vector<double> widths_;
};

class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : workbook_(workbook) {}
    lxw_format* get(const QString& numberFormat, bool bold, bool wrap, lxw_format_alignments align) {
        const QString key = numberFormat + QLatin1Char('|') + QLatin1Char(bold ? '1' : '0') +
                            QLatin1Char(wrap ? '1' : '0') + QString::number(int(align));
        if (lxw_format* known = formats_.value(key))
            return known;
        lxw_format* format = workbook_add_format(workbook_);
        if (!numberFormat.isEmpty())
            format_set_num_format(format, numberFormat.toUtf8().constData());
        if (bold)
            format_set_bold(format);
        if (wrap)
            format_set_text_wrap(format);
        format_set_align(format, align);
        format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        formats_.insert(key, format);
        return format;
    }

private:
    lxw_workbook* workbook_;
    QHash<QString, lxw_format*> formats_;
};

// One text of a sheet row and the columns it covers.
struct Cell {
    const TextItem* text = nullptr;
    int first = 0;
    int last = 0;
};

// Gives each text of a row cells of its own. A data text takes the columns its rectangle
// covers, and so do a head or a total standing over columns of the data and a title or group
// head alone on its row. Other texts sharing a row (a label and its value, a date beside a
// number) follow each other from the column their rectangle starts in, each spread over as
// many columns as its text needs, pushing the texts after it along (past the table if need be)
// but never a head or a total out of its column.
std::vector<Cell> placeCells(const SheetColumns& columns, std::vector<const TextItem*> texts) {
    std::stable_sort(texts.begin(), texts.end(),
                     [](const TextItem* a, const TextItem* b) { return a->rect.left() < b->rect.left(); });
    std::vector<int> natural(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        natural[i] = columns.columnOf(texts[i]->rect.left());
    // Heads and totals: a number over columns of the data, or a row of texts that all are.
    const bool headRow = std::all_of(texts.begin(), texts.end(),
                                     [&](const TextItem* text) { return columns.isColumn(text->rect); });
    const auto inColumn = [&](const TextItem* text) {
        return columns.isColumn(text->rect) && (headRow || text->value.isValid());
    };
    std::vector<Cell> cells;
    for (size_t i = 0; i < texts.size(); ++i) {
        const TextItem& text = *texts[i];
        Cell cell;
        cell.text = &text;
        cell.first = cells.empty() ? natural[i] : std::max(natural[i], cells.back().last + 1);
        const int spanned = std::min(columns.lastColumnOf(text.rect.right()), columns.count() - 1);
        if (texts.size() == 1 || text.role == TextRole::Data || inColumn(&text)) {
            cell.last = std::max(cell.first, spanned);
        } else if (text.value.isValid()) {
            cell.last = cell.first;
        } else {
            // As far as the column before the next text standing over columns of the data (a
            // head, a total), keeping one column for each text before it.
            int limit = std::numeric_limits<int>::max();
            for (size_t j = i + 1; j < texts.size(); ++j)
                if (inColumn(texts[j])) {
                    limit = natural[j] - int(j - i);
                    break;
                }
            const double needed = charactersNeeded(text);
            cell.last = cell.first;
            while (columns.width(cell.first, cell.last) < needed && cell.last < limit)
                ++cell.last;
            // Beyond what it needs, it keeps the columns under it that no other text starts in.
            if (i + 1 < texts.size())
                cell.last = std::max(cell.last, std::min(spanned, natural[i + 1] - 1));
        }
        cells.push_back(cell);
    }
    return cells;
}

void writeRow(lxw_worksheet* sheet, Formats& formats, const PreparedReport& report, SheetColumns& columns,
              lxw_row_t row, const std::vector<const TextItem*>& texts) {
    double height = 0;
    for (const Cell& cell : placeCells(columns, texts)) {
        const TextItem& text = *cell.text;
        const lxw_col_t first = lxw_col_t(cell.first), last = lxw_col_t(cell.last);
        height = std::max(height, text.rect.height());
        const bool bold = report.fonts.value(text.font).bold;
        const lxw_format_alignments align = alignmentOf(text);
        const bool typed = text.value.isValid();
        // A number or a date is shown whole in its column, never as "###", and so is a head of it.
        if (first == last && (typed || (text.role != TextRole::Data && columns.isColumn(text.rect))))
            columns.widen(int(first), charactersNeeded(text));
        lxw_format* format = nullptr;
        if (typed) {
            format = isNumber(text.value)
                         ? formats.get(spreadsheetNumberFormat(text.format), bold, false, align)
                         : formats.get(QStringLiteral("dd/mm/yyyy"), bold, false, align);
        } else {
            format = formats.get({}, bold, text.lines.size() > 1, align);
        }
        const QByteArray shown = shownText(text).toUtf8();
        if (last > first)
            worksheet_merge_range(sheet, row, first, row, last, typed ? "" : shown.constData(), format);
        if (typed && isNumber(text.value)) {
            // The amount as printed: the stored 5800.205 is written 5800.21, as the page shows it.
            const int decimals = numberFormatDecimals(text.format);
            const double number = toNumber(text.value);
            worksheet_write_number(sheet, row, first,
                                   decimals >= 0 ? kit::roundedValue(number, decimals) : number, format);
        } else if (typed) {
            const QDate date = text.value.toDate();
            lxw_datetime when = {date.year(), date.month(), date.day(), 0, 0, 0};
            worksheet_write_datetime(sheet, row, first, &when, format);
        } else if (last == first) {
            worksheet_write_string(sheet, row, first, shown.constData(), format);
        }
    }
    worksheet_set_row(sheet, row, std::max(12.0, height * 72.0 / 25.4), nullptr);
}

} // namespace

bool exportXlsx(const PreparedReport& report, const QString& path, QString* error, const Progress& progress) {
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Impossible d'exporter vers Excel « %1 » : %2").arg(path, reason);
        return false;
    };
    if (error)
        error->clear();
    // Written beside the target under another name and put in its place only when complete.
    sheets::PendingFile partial(path);
    QString reason;
    if (!partial.reserve(&reason))
        return fail(reason);
    const QByteArray file = QFile::encodeName(partial.path());
    lxw_workbook* workbook = workbook_new(file.constData());
    if (!workbook)
        return fail(QStringLiteral("création du fichier impossible"));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Etat");
    Formats formats(workbook);
    SheetColumns columns(report);

    lxw_row_t row = 0;
    const int pageCount = int(report.pages.size());
    bool cancelled = false;
    for (int pageIndex = 0; pageIndex < pageCount; ++pageIndex) {
        if (progress && !progress(pageIndex, pageCount)) {
            cancelled = true;
            break;
        }
        const Page& page = report.pages[pageIndex];
        // Texts whose tops are within a millimetre of a row's first text share that row.
        std::vector<TextItem> pageTexts;
        page.forEachItem([&](const Item& item) {
            if (const auto* text = std::get_if<TextItem>(&item); text && exported(*text))
                pageTexts.push_back(*text);
        });
        std::vector<const TextItem*> texts;
        for (const auto& text : pageTexts)
            texts.push_back(&text);
        std::stable_sort(texts.begin(), texts.end(),
                         [](const TextItem* a, const TextItem* b) { return a->rect.top() < b->rect.top(); });
        size_t first = 0;
        while (first < texts.size()) {
            size_t last = first;
            while (last < texts.size() &&
                   texts[last]->rect.top() - texts[first]->rect.top() <= kEdgeTolerance)
                ++last;
            writeRow(sheet, formats, report, columns, row, {texts.begin() + first, texts.begin() + last});
            ++row;
            first = last;
        }
    }
    // One sheet of rows: pages leave no trace in it.
    columns.apply(sheet);
    const lxw_error result = workbook_close(workbook);
    if (cancelled)
        return false;
    if (result != LXW_NO_ERROR)
        return fail(QStringLiteral("l'écriture a échoué, le disque est peut-être plein"));
    if (!partial.commit(&reason))
        return fail(reason);
    if (progress)
        progress(pageCount, pageCount);
    return true;
}

} // namespace report
