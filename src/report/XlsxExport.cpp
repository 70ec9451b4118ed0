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
#include <xlsxwriter.h>

namespace report {

namespace {

constexpr double kEdgeTolerance = 1.0; // mm: edges closer than this make one column border
constexpr double kMmPerCharacter = 1.85;
constexpr double kMaxColumnCharacters = 60;

bool exported(const TextItem& text) {
    return text.role != TextRole::Page && !text.lines.isEmpty();
}

// Column borders from the left and right edges of the data rows' texts (titles and totals
// are placed over those columns and make none of their own). A report without data rows
// (or read from an older prepared file) takes every text's edges.
std::vector<double> columnEdges(const PreparedReport& report) {
    std::vector<double> edges, allEdges;
    for (const auto& page : report.pages)
        page.forEachItem([&](const Item& item) {
            if (const auto* text = std::get_if<TextItem>(&item); text && exported(*text)) {
                auto& target = text->role == TextRole::Data ? edges : allEdges;
                target.push_back(text->rect.left());
                target.push_back(text->rect.right());
            }
        });
    if (edges.empty())
        edges = std::move(allEdges);
    std::sort(edges.begin(), edges.end());
    std::vector<double> merged;
    for (double edge : edges)
        if (merged.empty() || edge - merged.back() > kEdgeTolerance)
            merged.push_back(edge);
    return merged;
}

int columnOf(const std::vector<double>& edges, double left) {
    const auto it = std::upper_bound(edges.begin(), edges.end(), left + kEdgeTolerance);
    return std::max(0, int(it - edges.begin()) - 1);
}

class Formats {
public:
    explicit Formats(lxw_workbook* workbook) : workbook_(workbook) {}
    lxw_format* get(const QString& numberFormat, bool bold, bool wrap) {
        const QString key =
            numberFormat + QLatin1Char('|') + QLatin1Char(bold ? '1' : '0') + QLatin1Char(wrap ? '1' : '0');
        if (lxw_format* known = formats_.value(key))
            return known;
        lxw_format* format = workbook_add_format(workbook_);
        if (!numberFormat.isEmpty())
            format_set_num_format(format, numberFormat.toUtf8().constData());
        if (bold)
            format_set_bold(format);
        if (wrap)
            format_set_text_wrap(format);
        format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        formats_.insert(key, format);
        return format;
    }

private:
    lxw_workbook* workbook_;
    QHash<QString, lxw_format*> formats_;
};

// Characters a cell needs to show its value whole: numbers and dates must never turn into
// "###"; the longest line of a data text sets its column too.
double charactersNeeded(const TextItem& text) {
    double longest = 0;
    for (const auto& line : text.lines)
        longest = std::max(longest, double(line.text.size()));
    return longest + 1.5;
}

void writeRow(lxw_worksheet* sheet, Formats& formats, const PreparedReport& report,
              const std::vector<double>& edges, lxw_row_t row, const std::vector<const TextItem*>& cells,
              std::vector<double>& widths) {
    double height = 0;
    QHash<int, QString> taken;
    for (const TextItem* text : cells) {
        const lxw_col_t col = lxw_col_t(columnOf(edges, text->rect.left()));
        if (col < widths.size() && (text->role == TextRole::Data || text->value.isValid()))
            widths[col] = std::max(widths[col], std::min(kMaxColumnCharacters, charactersNeeded(*text)));
        height = std::max(height, text->rect.height());
        const bool bold = report.fonts.value(text->font).bold;
        QStringList lines;
        for (const auto& line : text->lines)
            lines << line.text;
        QString shown = lines.join(QLatin1Char('\n'));
        if (taken.contains(int(col))) { // two texts in one cell: keep both, as text
            shown = taken.value(int(col)) + QLatin1Char(' ') + shown;
            taken.insert(int(col), shown);
            worksheet_write_string(sheet, row, col, shown.toUtf8().constData(), formats.get({}, bold, false));
            continue;
        }
        taken.insert(int(col), shown);
        if (isNumber(text->value)) {
            worksheet_write_number(sheet, row, col, text->value.toDouble(),
                                   formats.get(spreadsheetNumberFormat(text->format), bold, false));
        } else if (text->value.typeId() == QMetaType::QDate || text->value.typeId() == QMetaType::QDateTime) {
            const QDate date = text->value.toDate();
            lxw_datetime when = {date.year(), date.month(), date.day(), 0, 0, 0};
            worksheet_write_datetime(sheet, row, col, &when,
                                     formats.get(QStringLiteral("dd/mm/yyyy"), bold, false));
        } else {
            worksheet_write_string(sheet, row, col, shown.toUtf8().constData(),
                                   formats.get({}, bold, lines.size() > 1));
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
    const std::vector<double> edges = columnEdges(report);
    std::vector<double> widths(edges.size());
    for (size_t c = 0; c + 1 < edges.size(); ++c)
        widths[c] = (edges[c + 1] - edges[c]) / kMmPerCharacter;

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
            writeRow(sheet, formats, report, edges, row, {texts.begin() + first, texts.begin() + last},
                     widths);
            ++row;
            first = last;
        }
    }
    // One sheet of rows: pages leave no trace in it.
    for (size_t c = 0; c < widths.size(); ++c)
        if (widths[c] > 0)
            worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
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
