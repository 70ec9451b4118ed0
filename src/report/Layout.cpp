/*
 * Turns a report template and its bound datasets into the pages of a PreparedReport.
 * Engine::compile parses every band's texts, filters and group conditions, and groups each data
 * band with its group headers, footers and trailing summaries into a section within a sequence of
 * steps. It then binds each field reference to a dataset column and each aggregate to its own
 * accumulator. Engine::run walks the steps: each band is laid out into items relative to its
 * corner, then placed at a cursor on the current page, moved to a new page or split across pages,
 * with page headers, footers and repeated bands drawn by startPage and finishPage. The Engine is
 * also the EvalContext, so fields read the row their dataset is on, variables the line and page
 * counters, and aggregates their accumulators. Layout::prepare runs one pass, or two when some
 * text reads TotalPages#, the first counting pages for the second.
 */
#include "report/Layout.h"

#include "dataaccess/Dataset.h"
#include "kit/Money.h"
#include "report/Expression.h"
#include "report/Format.h"
#include "report/TextMeasurer.h"

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>
#include <numeric>
#include <optional>

namespace report {

namespace {

constexpr double kPadX = 0.6; // mm between a text and its frame
constexpr double kPadY = 0.3;
// Tolerance, in mm, for every comparison of heights and positions.
constexpr double kEpsilon = 0.001;
constexpr double kPictureDpi = 300;       // pictures are scaled down to this before drawing
constexpr double kSmallestShrunkSize = 8; // points: a text shrunk to fit stays readable

// One visible object of a band with its parsed text and its font index in the output.
struct CompiledObject {
    const ReportObject* object = nullptr;
    CompiledText text;
    int font = 0;
    // Filled by textContent for texts without expressions that do not shrink to fit, so they are
    // measured once per Engine.
    std::optional<TextMeasurer::Result> constantLines; // measured once for fixed texts
};

// index is the band's position in the template, which is also its position in bands_, because
// compileBand appends bands in template order.
struct CompiledBand {
    const Band* band = nullptr;
    int index = 0;
    std::vector<CompiledObject> objects;
    ExprPtr filter;    // MasterData
    ExprPtr condition; // GroupHeader
    int source = -1;   // MasterData: bound dataset index
    TextRole role = TextRole::Content;
};

// A data band with its groups: headers outermost first, footers by group level.
struct Section {
    // headers and groupFooters run in parallel: groupFooters[l] closes the group opened by
    // headers[l]. The trailing bands also have steps of their own and are printed by run after the
    // section; runSection only adds their heights to the last row's block.
    std::vector<int> headers;
    int data = -1;
    std::vector<int> groupFooters; // per header level, -1 when none
    std::vector<int> dataFooters;  // footers beyond the groups: after all rows
    std::vector<int> trailing;     // the summaries that follow the rows (they keep the last row)
};

// The rows a section prints, in order, with the value of each of its group conditions.
struct SectionRows {
    // keys is indexed by position in rows: the key of level l for rows[i] is keys[i * levels + l],
    // not the dataset row.
    std::vector<int> rows;
    std::vector<QVariant> keys; // levels per row, row after row
};

// Exactly one of the two is set, as buildSequence creates them.
struct Step {
    int band = -1;    // a single band
    int section = -1; // or a section
};

// A band as laid out for one instance; its height may exceed the designed one when objects grow.
struct LaidBand {
    double height = 0;
    std::vector<Item> items; // relative to the band's top-left corner
    bool allowSplit = false;
};

// Used to tag a band's texts with their role; startPage also tags repeated copies as page content.
void markRole(LaidBand& band, TextRole role) {
    for (auto& item : band.items)
        if (auto* text = std::get_if<TextItem>(&item))
            text->role = role;
}

struct Source {
    da::Dataset* dataset = nullptr;
    // Field names are upper-cased on both sides, so lookups ignore case.
    QHash<QString, int> fields; // upper-case name -> index
    int iterationRow = -1;      // the row a data band is on; -1: none
    // Until the first data band over the dataset runs, its first row: the bands before it
    // (title, page header) show the first listed row, as a report that starts on the dataset's
    // first record does, whatever the band's sorting and filter. -1: the dataset's current row.
    int leadRow = -1;
};

// Accumulates one aggregate node from the rows of dataBand. A dataBand of -1 matches no band, so
// such an accumulator is never fed. Report accumulators are never reset, Page ones are reset by
// each new page, and Group ones when their section opens a group at their level or above.
struct Accumulator {
    enum class Scope { Report, Page, Group };
    const AggregateExpr* node = nullptr;
    int dataBand = -1;
    int section = -1;
    Scope scope = Scope::Report;
    int level = 0;
    // A total shown with decimals adds each value rounded to them, in whole units, so that it
    // is the sum of the values as printed; -1: the values are added as they are.
    int decimals = -1;
    // sum keeps the raw values; units keeps each value rounded to decimals in whole units. Three
    // values of 0.004 with two decimals give units 0, so the total is 0.00 as the rows print,
    // while sum would show 0.01.
    double sum = 0;
    qint64 units = 0;
    bool unitsValid = true;
    qlonglong count = 0;
    QVariant min, max;
    void reset() {
        sum = 0;
        units = 0;
        unitsValid = true;
        count = 0;
        min = max = QVariant();
    }
    void add(double value) {
        sum += value;
        if (decimals < 0)
            return;
        const std::optional<qint64> rounded = kit::roundedUnits(value, decimals);
        // Once a value cannot be rounded or the unit sum overflows, the total stays invalid until
        // reset, and total() returns null, which shows as nothing.
        unitsValid = unitsValid && rounded && !__builtin_add_overflow(units, *rounded, &units);
    }
    QVariant total() const {
        if (decimals < 0)
            return sum;
        return unitsValid ? QVariant(double(units) / std::pow(10.0, decimals)) : QVariant();
    }
};

class Engine : public EvalContext {
public:
    // totalPages is 0 when the page count is not known yet; TotalPages# then reads the current
    // page number.
    Engine(const ReportTemplate& report, const DataBindings& data, const QString& folder, QStringList& errors,
           int totalPages)
        : report_(report), data_(data), folder_(folder), errors_(errors), totalPages_(totalPages) {}

    bool compile();
    void run();
    // Moves the pages out; meant for after run.
    PreparedReport take() { return std::move(output_); }
    bool usesTotalPages() const { return usesTotalPages_; }
    // Data rows the run goes through.
    int rowCount() const;
    // Reports progress every few rows, from `done` rows on out of `total`.
    void setProgress(const Progress& progress, int done, int total) {
        progress_ = progress;
        rowsDone_ = done;
        rowsTotal_ = total;
    }
    bool cancelled() const { return cancelled_; }
    // A run that only counts pages draws nothing on them.
    void setCountOnly(bool countOnly) { countOnly_ = countOnly; }

    // EvalContext
    QVariant field(const FieldExpr& field) override;
    QVariant variable(Variable variable) override;
    QVariant aggregate(const AggregateExpr& aggregate) override;

private:
    // Each message is recorded once, however many objects hit it.
    void error(const QString& message) {
        if (!errors_.contains(message))
            errors_ << message;
    }
    ExprPtr compileExpression(const QString& text, const QString& where);
    void compileBand(const Band& band, int index);
    void buildSequence();
    void resolveFields();
    int sourceFor(const QString& name);
    void bindAggregates();
    int dataBandForAggregate(const AggregateExpr& node, int hostBand, int& section, Accumulator::Scope& scope,
                             int& level);
    int sectionOf(int band, int* level, bool* isHeader) const;

    // evaluation
    QVariant evaluate(const ExprPtr& expr);
    QString evaluateText(const CompiledObject& object, QVariant* soleValue, bool html);

    // layout of one band instance
    LaidBand layoutBand(const CompiledBand& band);
    struct TextContent {
        TextMeasurer::Result measured;
        std::optional<int> font; // a smaller font than the object's, to fit
        QVariant value;          // the typed value when the text is one expression
        double height = 0;       // with its padding, mm
        bool grows = false;      // too long to fit even shrunk: wrapped, its object grows
    };
    TextContent textContent(const CompiledObject& object);
    void shrinkToFit(const CompiledObject& object, const QString& text, double available,
                     TextContent& content);
    void layoutText(const CompiledObject& object, const TextContent& content, double height,
                    std::vector<Item>& items);
    void layoutRichText(const CompiledObject& object, double height, std::vector<Item>& items,
                        double* needed);
    void layoutPicture(const CompiledObject& object, std::vector<Item>& items);
    QImage scaledPicture(const QImage& image, const QRectF& rect) const;

    // pages
    void startPage();
    void finishPage();
    void newPage() {
        finishPage();
        startPage();
    }
    // True while nothing has been placed under the page headers and the bands repeated there.
    bool pageFresh() const { return cursor_ <= contentTop_ + kEpsilon; }
    void put(const LaidBand& band, double y);
    void place(LaidBand band, const std::function<void()>& onPlaced = {});
    void placeBand(int band, const std::function<void()>& onPlaced = {});
    std::pair<LaidBand, LaidBand> split(const LaidBand& band, double cut);
    double findCut(const LaidBand& band, double available);

    // data
    void runSection(const Section& section, int sectionIndex);
    // The rows a section prints, in order (grouped when the data band asks for it), once worked out.
    const SectionRows& sectionRows(int sectionIndex);
    // Whether a block of `height` would be alone on the rest of this page while it fits on a
    // fresh one: then the page is ended before it.
    bool breakBefore(double height) const;
    double bandsHeight(const std::vector<int>& bands);
    // The height of a section's first row with the heads that open it: a column-head title keeps it.
    double firstRowHeight(int sectionIndex);
    void accumulate(int dataBand);
    void resetAccumulators(Accumulator::Scope scope, int section = -1, int fromLevel = 0);

    const ReportTemplate& report_;
    const DataBindings& data_;
    QString folder_;
    QStringList& errors_;
    int totalPages_;
    bool usesTotalPages_ = false;

    PreparedReport output_;
    TextMeasurer measurer_;
    std::vector<CompiledBand> bands_;
    std::vector<Section> sections_;
    std::vector<Step> steps_;
    std::vector<int> pageHeaders_, pageFooters_;
    std::vector<Source> sources_;
    std::vector<Accumulator> accumulators_;
    QHash<QString, QImage> pictureCache_;

    Page* page_ = nullptr;
    int pageNumber_ = 0;
    // Positions in mm from the page's top edge: cursor_ is where the next band goes, contentTop_
    // lies under the headers and repeated bands, and bottomLimit_ and footerTop_ are both the top
    // of the page footers.
    double cursor_ = 0, contentTop_ = 0, bottomLimit_ = 0, footerTop_ = 0;
    // Where the content of the next page will start: under its page headers and the bands
    // printed again there.
    double freshTop_ = 0;
    // Line#: counts the printed rows of the running section, restarting when a group opens.
    qlonglong line_ = 0;
    const Section* activeSection_ = nullptr;
    std::vector<Step> leadingTitles_;
    std::vector<int> activeHeaders_;    // per level of the active section: a header to repeat, or -1
    std::vector<double> activeHeights_; // per level: the height that header takes when repeated
    std::vector<int> repeatedTitles_;   // report titles printed again at the top of each later page
    std::vector<std::optional<SectionRows>> sectionRows_; // per section, once worked out
    QHash<int, int> titleSections_;                       // a repeated report title -> the section it heads
    // Read by Continued# while a band is laid out for repetition at the top of a page.
    bool continued_ = false; // laying out a band printed again at the top of a page

    Progress progress_;
    int rowsDone_ = 0, rowsTotal_ = 0;
    bool cancelled_ = false;
    bool countOnly_ = false;
    // Whether the work goes on; asks the progress every few rows only.
    bool rowDone() {
        ++rowsDone_;
        if (progress_ && rowsDone_ % 50 == 0 && !progress_(rowsDone_, rowsTotal_))
            cancelled_ = true;
        return !cancelled_;
    }
};

// Counts every row of each data band's dataset before filtering, so the progress total matches
// runSection, which also counts filtered rows as done.
int Engine::rowCount() const {
    int rows = 0;
    for (const auto& section : sections_) {
        const CompiledBand& data = bands_[section.data];
        if (data.source >= 0)
            rows += sources_[data.source].dataset->count();
    }
    return rows;
}

// ---------------------------------------------------------------- compiling

ExprPtr Engine::compileExpression(const QString& text, const QString& where) {
    // A blank expression gives null with no error. A parse error is recorded with the place it
    // came from, and also gives null, so a bad filter passes every row.
    if (text.trimmed().isEmpty())
        return nullptr;
    try {
        return parseExpression(text);
    } catch (const ParseError& e) {
        error(QStringLiteral("%1 : %2").arg(where, QString::fromStdString(e.what())));
        return nullptr;
    }
}

// Invisible objects are left out entirely and never laid out. The texts of text, rich text and
// picture objects are parsed; a text that fails to parse is kept as one literal segment, so it
// prints as written. Every band is appended, so bands_ indexes match the template.
void Engine::compileBand(const Band& band, int index) {
    CompiledBand compiled;
    compiled.band = &band;
    compiled.index = index;
    const QString bandLabel = QStringLiteral("Bande « %1 »").arg(band.name);
    if (band.type == Band::Type::MasterData)
        compiled.filter = compileExpression(band.filter, bandLabel);
    if (band.type == Band::Type::GroupHeader) {
        compiled.condition = compileExpression(band.condition, bandLabel);
        if (!compiled.condition)
            error(QStringLiteral("%1 : la condition du groupe est vide.").arg(bandLabel));
    }
    for (const auto& object : band.objects) {
        if (!object.visible)
            continue;
        CompiledObject co;
        co.object = &object;
        co.font = output_.fontIndex(object.font);
        if (object.kind == ReportObject::Kind::Text || object.kind == ReportObject::Kind::RichText ||
            object.kind == ReportObject::Kind::Picture) {
            try {
                co.text = compileText(object.text);
            } catch (const ParseError& e) {
                error(QStringLiteral("Objet « %1 » : %2").arg(object.name, QString::fromStdString(e.what())));
                co.text.segments = {{object.text, nullptr}};
            }
        }
        // Any object reading TotalPages# makes prepare lay the report out twice.
        usesTotalPages_ = usesTotalPages_ || usesVariable(co.text, Variable::TotalPages);
        compiled.objects.push_back(std::move(co));
    }
    bands_.push_back(std::move(compiled));
}

// Walks the bands in template order. Group headers gather until a data band, which takes them as
// its section's headers. Footers that follow fill the group levels from the innermost out, and
// extra ones become data footers: with headers A and B, footers F1, F2 and F3 go to B, A and the
// data footers. A footer with no open section is a step of its own, like titles and summaries.
void Engine::buildSequence() {
    std::vector<int> pendingHeaders;
    int openSection = -1;  // the section whose footers may follow
    int lastSection = -1;  // the section whose summaries may follow
    int pendingTitle = -1; // a repeated report title waiting for the data it heads
    for (const auto& band : bands_) {
        const int i = band.index;
        // A band trails the last section unless it starts a new page; trailing lets the section's
        // last row stay with it.
        const bool trails = lastSection >= 0 && !band.band->startNewPage;
        switch (band.band->type) {
        case Band::Type::PageHeader:
            pageHeaders_.push_back(i);
            break;
        case Band::Type::PageFooter:
            pageFooters_.push_back(i);
            break;
        case Band::Type::GroupHeader:
            pendingHeaders.push_back(i);
            // A group header closes the open section, so later footers belong to the next data
            // band.
            openSection = -1;
            break;
        case Band::Type::MasterData: {
            Section section;
            section.headers = pendingHeaders;
            section.data = i;
            section.groupFooters.assign(pendingHeaders.size(), -1);
            pendingHeaders.clear();
            sections_.push_back(section);
            openSection = lastSection = int(sections_.size()) - 1;
            // A repeated title heads the next section unless a summary or another title comes in
            // between.
            if (pendingTitle >= 0)
                titleSections_.insert(pendingTitle, openSection);
            pendingTitle = -1;
            steps_.push_back({-1, openSection});
            break;
        }
        case Band::Type::GroupFooter:
            if (openSection >= 0) {
                Section& section = sections_[openSection];
                int level = int(section.headers.size()) - 1;
                while (level >= 0 && section.groupFooters[level] >= 0)
                    --level;
                if (level >= 0)
                    section.groupFooters[level] = i;
                else
                    section.dataFooters.push_back(i);
            } else {
                steps_.push_back({i, -1});
                if (trails)
                    sections_[lastSection].trailing.push_back(i);
                else
                    lastSection = -1;
            }
            break;
        case Band::Type::ReportTitle:
            openSection = lastSection = -1;
            pendingTitle = band.band->repeatOnEveryPage ? i : -1;
            steps_.push_back({i, -1});
            break;
        case Band::Type::ReportSummary:
            openSection = -1;
            if (trails)
                sections_[lastSection].trailing.push_back(i);
            else
                lastSection = -1;
            pendingTitle = -1;
            steps_.push_back({i, -1});
            break;
        }
    }
}

// An existing Source is reused when its dataset has the name, ignoring case, or when the bindings
// map the name to that same dataset, so two names of one dataset share its iteration row. Unknown
// names give -1.
int Engine::sourceFor(const QString& name) {
    for (int i = 0; i < int(sources_.size()); ++i)
        if (sources_[i].dataset->name().compare(name, Qt::CaseInsensitive) == 0 ||
            data_.find(name) == sources_[i].dataset)
            return i;
    da::Dataset* dataset = data_.find(name);
    if (!dataset)
        return -1;
    // A dataset with a connection and SQL that is still closed is opened here. A failure is
    // recorded, and the Source is still created.
    if (!dataset->isOpen() && dataset->connection() && !dataset->sql().isEmpty()) {
        try {
            dataset->open(); // a set the window leaves to the report, e.g. the company identity
        } catch (const std::exception& e) {
            error(QStringLiteral("Le jeu de données « %1 » n'a pas pu être ouvert : %2")
                      .arg(name, QString::fromUtf8(e.what())));
        }
    }
    Source source;
    source.dataset = dataset;
    const QStringList fields = dataset->fieldNames();
    for (int f = 0; f < fields.size(); ++f)
        source.fields.insert(fields[f].toUpper(), f);
    sources_.push_back(source);
    return int(sources_.size()) - 1;
}

// Gives every field reference in filters, conditions and object texts, including aggregate
// arguments, its source and column. An unknown field stays at column -1 and evaluates to null.
// "RecId" becomes the record number only when the dataset has no field of that name.
void Engine::resolveFields() {
    auto resolve = [this](const Expr& node) {
        const auto* field = dynamic_cast<const FieldExpr*>(&node);
        if (!field)
            return;
        field->source = sourceFor(field->dataset);
        if (field->source < 0) {
            error(QStringLiteral("Le jeu de données « %1 » utilisé par l'état n'est pas fourni.")
                      .arg(field->dataset));
            return;
        }
        const Source& source = sources_[field->source];
        field->column = source.fields.value(field->fieldName.toUpper(), -1);
        if (field->column < 0 && field->fieldName.compare(QLatin1String("RecId"), Qt::CaseInsensitive) == 0)
            field->column = FieldExpr::kRecId;
        if (field->column == -1)
            error(QStringLiteral("Le champ « %1 » est introuvable dans le jeu de données « %2 ».")
                      .arg(field->fieldName, field->dataset));
    };
    for (auto& band : bands_) {
        if (band.band->type == Band::Type::MasterData) {
            // A data band without a dataset name gets no source and an error, and runSection then
            // prints nothing for it.
            band.source = band.band->dataset.isEmpty() ? -1 : sourceFor(band.band->dataset);
            if (band.source < 0)
                error(QStringLiteral("Le jeu de données « %1 » de la bande « %2 » n'est pas fourni.")
                          .arg(band.band->dataset, band.band->name));
        }
        if (band.filter)
            band.filter->visit(resolve);
        if (band.condition)
            band.condition->visit(resolve);
        for (auto& object : band.objects)
            object.text.visit(resolve);
    }
}

// For a group header or group footer, gives its section and level with isHeader true. For a data
// band or data footer, gives its section with level -1 and isHeader false. Any other band,
// trailing summaries included, gives -1.
int Engine::sectionOf(int band, int* level, bool* isHeader) const {
    for (int s = 0; s < int(sections_.size()); ++s) {
        const Section& section = sections_[s];
        for (int l = 0; l < int(section.headers.size()); ++l)
            if (section.headers[l] == band || section.groupFooters[l] == band) {
                *level = l;
                *isHeader = true;
                return s;
            }
        *level = -1;
        *isHeader = false;
        if (section.data == band)
            return s;
        for (int footer : section.dataFooters)
            if (footer == band)
                return s;
    }
    return -1;
}

// Scope: Page for page bands, Group for a group header or footer, Report otherwise. A named band
// is looked up among the data bands, ignoring case; a group band totalling another section's data
// falls back to Report scope, since that section's groups do not reset it. An unknown name is
// recorded and gives -1, so the total stays empty.
int Engine::dataBandForAggregate(const AggregateExpr& node, int hostBand, int& section,
                                 Accumulator::Scope& scope, int& level) {
    const Band::Type hostType = bands_[hostBand].band->type;
    scope = (hostType == Band::Type::PageFooter || hostType == Band::Type::PageHeader)
                ? Accumulator::Scope::Page
                : Accumulator::Scope::Report;
    bool grouped = false;
    section = sectionOf(hostBand, &level, &grouped);
    if (grouped)
        scope = Accumulator::Scope::Group;
    if (!node.bandName.isEmpty()) {
        for (int s = 0; s < int(sections_.size()); ++s)
            if (bands_[sections_[s].data].band->name.compare(node.bandName, Qt::CaseInsensitive) == 0) {
                if (section != s)
                    scope = scope == Accumulator::Scope::Group ? Accumulator::Scope::Report : scope;
                section = s;
                return sections_[s].data;
            }
        error(QStringLiteral("Bande de données inconnue dans un total : « %1 ».").arg(node.bandName));
        return -1;
    }
    if (section >= 0)
        return sections_[section].data;
    if (sections_.empty())
        return -1;
    // A summary counts the nearest data band above it; page bands the first one.
    section = 0;
    if (scope == Accumulator::Scope::Report)
        for (int s = 0; s < int(sections_.size()); ++s)
            if (sections_[s].data < hostBand)
                section = s;
    return sections_[section].data;
}

// Each aggregate node in object texts gets its own accumulator, so two SUM in one text add
// separately. Aggregates in filters or conditions get no slot and evaluate to null.
void Engine::bindAggregates() {
    for (auto& band : bands_)
        for (auto& object : band.objects)
            object.text.visit([&](const Expr& node) {
                const auto* aggregate = dynamic_cast<const AggregateExpr*>(&node);
                if (!aggregate)
                    return;
                Accumulator accumulator;
                accumulator.node = aggregate;
                accumulator.dataBand = dataBandForAggregate(*aggregate, band.index, accumulator.section,
                                                            accumulator.scope, accumulator.level);
                // A total printed with decimals is the sum of the values as the rows print them.
                if (aggregate->kind == AggregateExpr::Kind::Sum)
                    accumulator.decimals = numberFormatDecimals(object.object->displayFormat);
                aggregate->slot = int(accumulators_.size());
                accumulators_.push_back(accumulator);
            });
}

// Sections must exist before roles are given, and fields are resolved before any run. Problems go
// to the error list and the result is true either way.
bool Engine::compile() {
    for (int i = 0; i < int(report_.bands.size()); ++i)
        compileBand(report_.bands[i], i);
    buildSequence();
    for (auto& band : bands_)
        if (band.band->type == Band::Type::PageHeader || band.band->type == Band::Type::PageFooter)
            band.role = TextRole::Page;
    for (const auto& section : sections_) {
        bands_[section.data].role = TextRole::Data;
        for (int header : section.headers)
            bands_[header].role = TextRole::Group;
        for (int footer : section.groupFooters)
            if (footer >= 0)
                bands_[footer].role = TextRole::Group;
    }
    resolveFields();
    bindAggregates();
    return true;
}

// ---------------------------------------------------------------- evaluation

QVariant Engine::field(const FieldExpr& field) {
    if (field.source < 0 || field.column == -1)
        return {};
    const Source& source = sources_[field.source];
    int row = source.iterationRow;
    if (row < 0)
        row = source.leadRow;
    if (row < 0)
        row = source.dataset->currentRow();
    if (row < 0 && source.dataset->count() > 0)
        row = 0;
    if (row < 0 || row >= source.dataset->count())
        return {};
    if (field.column == FieldExpr::kRecId)
        return row + 1;
    return source.dataset->value(row, field.column);
}

QVariant Engine::variable(Variable variable) {
    switch (variable) {
    case Variable::Line:
        return line_;
    case Variable::Page:
        return pageNumber_;
    case Variable::TotalPages:
        // In the first of two passes, and in a single pass, the current page number stands in for
        // the count.
        return totalPages_ > 0 ? totalPages_ : pageNumber_;
    case Variable::Date:
        return QDate::currentDate();
    case Variable::Time:
        return QTime::currentTime();
    case Variable::Continued:
        return continued_;
    }
    return {};
}

// AVG divides the raw sum, not the rounded units, by count, which accumulate raises for every row
// placed, including rows whose value is null.
QVariant Engine::aggregate(const AggregateExpr& node) {
    if (node.slot < 0 || node.slot >= int(accumulators_.size()))
        return {};
    const Accumulator& a = accumulators_[node.slot];
    switch (node.kind) {
    case AggregateExpr::Kind::Sum:
        return a.total();
    case AggregateExpr::Kind::Count:
        return a.count;
    case AggregateExpr::Kind::Avg:
        return a.count ? QVariant(a.sum / double(a.count)) : QVariant();
    case AggregateExpr::Kind::Min:
        return a.min;
    case AggregateExpr::Kind::Max:
        return a.max;
    }
    return {};
}

QVariant Engine::evaluate(const ExprPtr& expr) {
    return expr ? expr->eval(*this) : QVariant();
}

// Literal segments are copied as they are, so in rich text they remain HTML. Only the evaluated
// values are formatted with the object's display format and, for HTML, escaped. soleValue is set
// only when the text is exactly one expression.
QString Engine::evaluateText(const CompiledObject& object, QVariant* soleValue, bool html) {
    QString text;
    const QString& format = object.object->displayFormat;
    for (const auto& segment : object.text.segments) {
        if (!segment.expr) {
            text += segment.literal;
            continue;
        }
        const QVariant value = segment.expr->eval(*this);
        if (soleValue && object.text.segments.size() == 1)
            *soleValue = value;
        const QString shown = formatValue(value, format);
        text += html ? shown.toHtmlEscaped() : shown;
    }
    return text;
}

// ---------------------------------------------------------------- band layout

Engine::TextContent Engine::textContent(const CompiledObject& compiled) {
    const ReportObject& object = *compiled.object;
    TextContent content;
    if (compiled.constantLines) {
        content.measured = *compiled.constantLines;
    } else {
        QString text = evaluateText(compiled, &content.value, false);
        while (!text.isEmpty() && std::as_const(text).back().isSpace()) // an empty last line takes no room
            text.chop(1);
        const double available = std::max(0.0, object.width - 2 * kPadX);
        content.measured = measurer_.measure(text, compiled.font, object.font, available, object.wordWrap);
        if (object.shrinkToFit)
            shrinkToFit(compiled, text, available, content);
        else if (compiled.text.constant())
            const_cast<CompiledObject&>(compiled).constantLines = content.measured;
    }
    if (!content.font)
        content.font = compiled.font;
    content.height = content.measured.height() + 2 * kPadY;
    return content;
}

// Fits means the padded height is within the object's height and every line is within the width.
// The font goes down by 0.5 pt to the smaller of its size and 8: an 11 pt text tries 10.5 down to
// 8, while an 8 pt or smaller one is not shrunk.
void Engine::shrinkToFit(const CompiledObject& compiled, const QString& text, double available,
                         TextContent& content) {
    const ReportObject& object = *compiled.object;
    auto fits = [&](const TextMeasurer::Result& measured) {
        if (measured.height() + 2 * kPadY > object.height + kEpsilon)
            return false;
        for (const auto& line : measured.lines)
            if (line.width > available + kEpsilon)
                return false;
        return true;
    };
    if (fits(content.measured))
        return;
    FontSpec smaller = object.font;
    const double smallest = std::min(object.font.size, kSmallestShrunkSize);
    while (smaller.size - 0.5 >= smallest - kEpsilon) {
        smaller.size -= 0.5;
        const int font = output_.fontIndex(smaller);
        content.measured = measurer_.measure(text, font, smaller, available, object.wordWrap);
        content.font = font;
        if (fits(content.measured))
            return;
    }
    // Still too long at the smallest readable size: it wraps there, and its object grows.
    content.measured =
        measurer_.measure(text, content.font.value_or(compiled.font), smaller, available, true);
    content.grows = true;
}

// The item's frame is the object at its laid-out height. Lines are placed by alignment within the
// padded width and by vertical alignment against the padded content height, each at its baseline.
// Empty lines move y but add no entry. The text is clipped when it is taller than the box or a
// line is more than 0.2 mm too wide.
void Engine::layoutText(const CompiledObject& compiled, const TextContent& content, double height,
                        std::vector<Item>& items) {
    const ReportObject& object = *compiled.object;
    const double available = std::max(0.0, object.width - 2 * kPadX);
    const TextMeasurer::Result& measured = content.measured;
    const double contentHeight = content.height;
    TextItem item;
    item.rect = QRectF(object.left, object.top, object.width, height);
    item.font = content.font.value_or(compiled.font);
    item.color = object.textColor;
    const QVariant& value = content.value;
    // Numbers and dates keep their typed value and format alongside the text.
    if (isNumber(value) || value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
        item.value = value;
        item.format = object.displayFormat;
    }
    double y = object.top + kPadY;
    if (object.vAlign == ReportObject::VAlign::Center)
        y += (height - contentHeight) / 2;
    else if (object.vAlign == ReportObject::VAlign::Bottom)
        y += height - contentHeight;
    item.clip = contentHeight > height + kEpsilon;
    item.lines.reserve(measured.lines.size());
    for (const auto& line : measured.lines) {
        double x = object.left + kPadX;
        if (object.hAlign == ReportObject::HAlign::Center)
            x += (available - line.width) / 2;
        else if (object.hAlign == ReportObject::HAlign::Right)
            x += available - line.width;
        item.clip = item.clip || line.width > available + 0.2;
        if (!line.text.isEmpty())
            item.lines.append({QPointF(x, y + measured.ascent), line.text, line.width});
        y += measured.lineHeight;
    }
    items.push_back(std::move(item));
}

// Reads a rich-text fragment's font over the object's font, so fields QFont does not give keep the
// object's values. Pixel sizes become points through the measurer's resolution.
FontSpec fontSpecOf(const QFont& font, const FontSpec& fallback) {
    FontSpec fontSpec = fallback;
    fontSpec.family = font.families().value(0, font.family());
    if (font.pointSizeF() > 0)
        fontSpec.size = font.pointSizeF();
    else if (font.pixelSize() > 0)
        fontSpec.size = font.pixelSize() * 72.0 / TextMeasurer::kDotsPerInch;
    fontSpec.bold = font.bold();
    fontSpec.italic = font.italic();
    fontSpec.underline = font.underline();
    return fontSpec;
}

// Lays out the HTML in a QTextDocument on a 1x1 image at the measurer's resolution, so sizes match
// plain texts. With needed set, it only gives the height: the larger of object and content when
// the object can grow, else the object's. Otherwise each piece of a fragment on each line becomes
// its own item at its baseline, blank pieces skipped; every piece carries its whole line's width.
void Engine::layoutRichText(const CompiledObject& compiled, double height, std::vector<Item>& items,
                            double* needed) {
    const ReportObject& object = *compiled.object;
    const double available = std::max(0.0, object.width - 2 * kPadX);
    // A document lives only while this object is laid out; only the lines are kept.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    // The resolution in dots per metre: the measurer's dots per inch divided by 0.0254 metres per
    // inch.
    const int dotsPerMeter = qRound(TextMeasurer::kDotsPerInch / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    QTextDocument document;
    document.documentLayout()->setPaintDevice(&device);
    document.setDocumentMargin(0);
    document.setDefaultFont(QFont(makeFont(object.font), &device));
    document.setHtml(evaluateText(compiled, nullptr, true));
    document.setTextWidth(available * TextMeasurer::kDotsPerMm);
    const double contentHeight = document.size().height() / TextMeasurer::kDotsPerMm + 2 * kPadY;
    if (needed) {
        *needed = object.canGrow ? std::max(object.height, contentHeight) : object.height;
        return;
    }
    const double k = TextMeasurer::kDotsPerMm;
    const QPointF origin(object.left + kPadX, object.top + kPadY);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF blockTop = document.documentLayout()->blockBoundingRect(block).topLeft() / k;
        for (int l = 0; l < layout->lineCount(); ++l) {
            const QTextLine line = layout->lineAt(l);
            const int lineStart = line.textStart(), lineEnd = line.textStart() + line.textLength();
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int start = std::max(fragment.position() - block.position(), lineStart);
                const int end = std::min(fragment.position() - block.position() + fragment.length(), lineEnd);
                if (start >= end)
                    continue;
                const QString text = block.text().mid(start, end - start);
                if (text.trimmed().isEmpty())
                    continue;
                const QTextCharFormat format = fragment.charFormat();
                TextItem item;
                item.rect = QRectF(object.left, object.top, object.width, height);
                item.font = output_.fontIndex(fontSpecOf(format.font(), object.font));
                item.color = format.foreground().style() == Qt::NoBrush ? object.textColor
                                                                        : format.foreground().color();
                item.clip = contentHeight > height + kEpsilon;
                const double x = line.cursorToX(start) / k;
                const double y = (line.y() + line.ascent()) / k;
                item.lines.append({origin + blockTop + QPointF(x, y), text, line.naturalTextWidth() / k});
                items.push_back(std::move(item));
            }
        }
    }
}

// The target is the frame at 300 dpi: 50 mm gives 50 / 25.4 * 300, about 591 pixels. Images
// already within it are kept; larger ones are scaled down inside it, keeping their proportions.
QImage Engine::scaledPicture(const QImage& image, const QRectF& rect) const {
    const QSize target(qMax(1, qRound(rect.width() / 25.4 * kPictureDpi)),
                       qMax(1, qRound(rect.height() / 25.4 * kPictureDpi)));
    if (image.width() <= target.width() && image.height() <= target.height())
        return image;
    return image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// With a text, the picture is the byte array its single expression gives; an empty one draws
// nothing, and the file is then not used. Otherwise the file is read, relative to the template
// folder unless absolute. Decoded images and their scaled copies are cached per Engine, keyed by
// content or path, and by size for the scaled ones.
void Engine::layoutPicture(const CompiledObject& compiled, std::vector<Item>& items) {
    const ReportObject& object = *compiled.object;
    QString key;
    QImage image;
    if (!compiled.text.segments.isEmpty()) {
        QVariant value;
        const QString text = evaluateText(compiled, &value, false);
        const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
        if (bytes.isEmpty())
            return;
        key = QString::number(qHash(bytes)) + QLatin1Char(':') + QString::number(bytes.size());
        if (!pictureCache_.contains(key))
            pictureCache_.insert(key, QImage::fromData(bytes));
        image = pictureCache_.value(key);
    } else if (!object.file.isEmpty()) {
        key = QFileInfo(object.file).isAbsolute() ? object.file : QDir(folder_).filePath(object.file);
        if (!pictureCache_.contains(key))
            pictureCache_.insert(key, QImage(key));
        image = pictureCache_.value(key);
    }
    if (image.isNull())
        return;
    QRectF rect(object.left, object.top, object.width, object.height);
    // The image is fitted inside the frame and centred on both axes.
    if (object.keepAspect) {
        const QSizeF fitted = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
        rect = QRectF(rect.left() + (rect.width() - fitted.width()) / 2,
                      rect.top() + (rect.height() - fitted.height()) / 2, fitted.width(), fitted.height());
    }
    const QString scaledKey = key + QStringLiteral("@%1x%2").arg(rect.width()).arg(rect.height());
    if (!pictureCache_.contains(scaledKey))
        pictureCache_.insert(scaledKey, scaledPicture(image, rect));
    items.push_back(ImageItem{rect, pictureCache_.value(scaledKey)});
}

// Three passes: the height each object needs, then how far objects below grown ones move and the
// band's height, then the items at their final places.
LaidBand Engine::layoutBand(const CompiledBand& band) {
    LaidBand laid;
    laid.allowSplit = band.band->allowSplit;
    laid.height = band.band->height;
    // First the heights objects need, then the band's height, then the items at final size.
    std::vector<double> heights(band.objects.size());
    std::vector<TextContent> texts(band.objects.size());
    laid.items.reserve(band.objects.size() * 2); // a frame and its text
    for (size_t i = 0; i < band.objects.size(); ++i) {
        const CompiledObject& compiled = band.objects[i];
        const ReportObject& object = *compiled.object;
        heights[i] = object.height;
        if (object.kind == ReportObject::Kind::Text) {
            texts[i] = textContent(compiled);
            if (object.canGrow || texts[i].grows)
                heights[i] = std::max(object.height, texts[i].height);
        } else if (object.canGrow && object.kind == ReportObject::Kind::RichText) {
            std::vector<Item> none;
            layoutRichText(compiled, object.height, none, &heights[i]);
        }
    }
    // An object that grew pushes down every object that starts below its designed bottom (those
    // asking for it, only when they lie under it).
    auto pushes = [](const ReportObject& above, const ReportObject& below) {
        if (below.top < above.top + above.height - kEpsilon)
            return false;
        return !below.shiftWhenOverlapped || (below.left < above.left + above.width - kEpsilon &&
                                              above.left < below.left + below.width - kEpsilon);
    };
    // Each object first moves down by the largest growth of any object above it.
    std::vector<double> shifts(band.objects.size(), 0.0);
    for (size_t i = 0; i < band.objects.size(); ++i) {
        const ReportObject& grown = *band.objects[i].object;
        if (heights[i] <= grown.height + kEpsilon)
            continue;
        for (size_t j = 0; j < band.objects.size(); ++j)
            if (pushes(grown, *band.objects[j].object))
                shifts[j] = std::max(shifts[j], heights[i] - grown.height);
    }
    // Pushes add up along a column of growing objects.
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < band.objects.size(); ++i) {
            const ReportObject& above = *band.objects[i].object;
            if (shifts[i] <= kEpsilon)
                continue;
            const double grew = std::max(0.0, heights[i] - above.height);
            for (size_t j = 0; j < band.objects.size(); ++j)
                if (j != i && pushes(above, *band.objects[j].object) &&
                    shifts[j] + kEpsilon < shifts[i] + grew) {
                    shifts[j] = shifts[i] + grew;
                    moved = true;
                }
        }
    }
    // The band keeps at least its designed height and reaches down to objects that grew or moved,
    // or to every object when the band itself can grow.
    for (size_t i = 0; i < band.objects.size(); ++i) {
        const ReportObject& object = *band.objects[i].object;
        if (heights[i] > object.height + kEpsilon || shifts[i] > kEpsilon || band.band->canGrow)
            laid.height = std::max(laid.height, object.top + shifts[i] + heights[i]);
    }
    for (size_t i = 0; i < band.objects.size(); ++i) {
        const CompiledObject& compiled = band.objects[i];
        const ReportObject& object = *compiled.object;
        const double top = object.top + shifts[i];
        // A stretching object reaches the band's bottom.
        const double height = object.stretch ? std::max(heights[i], laid.height - top) : heights[i];
        const QRectF rect(object.left, top, object.width, height);
        if (object.kind == ReportObject::Kind::Line) {
            laid.items.push_back(
                LineItem{rect.topLeft(), rect.bottomRight(), object.lineWidth, object.lineColor});
            continue;
        }
        // The frame goes first, so it lies under the content.
        if (object.fill.isValid() || object.frame.any())
            laid.items.push_back(BoxItem{rect, object.fill, object.frame});
        const size_t first = laid.items.size();
        switch (object.kind) {
        case ReportObject::Kind::Text:
            layoutText(compiled, texts[i], height, laid.items);
            break;
        case ReportObject::Kind::RichText:
            layoutRichText(compiled, height, laid.items, nullptr);
            break;
        case ReportObject::Kind::Picture:
            layoutPicture(compiled, laid.items);
            break;
        case ReportObject::Kind::Line:
        case ReportObject::Kind::Rect:
            break;
        }
        // Only the items added after the frame are moved: the frame was built from the shifted top
        // already, and the content was laid out at the designed top.
        if (shifts[i] > kEpsilon)
            for (size_t k = first; k < laid.items.size(); ++k)
                translateItem(laid.items[k], 0, shifts[i]);
    }
    markRole(laid, band.role);
    return laid;
}

// ---------------------------------------------------------------- pages

void Engine::startPage() {
    // Page accumulators restart with each page. The footer area is reserved from the footers'
    // designed heights. The leading titles come first, on the first page only, then the page
    // headers, cut to the room left, then the bands repeated at the top of the page, laid out with
    // Continued# true.
    if (page_)
        page_->squeeze();
    output_.pages.emplace_back(report_.page.pageSize());
    page_ = &output_.pages.back();
    ++pageNumber_;
    resetAccumulators(Accumulator::Scope::Page);
    double footerHeight = 0;
    for (int footer : pageFooters_)
        footerHeight += bands_[footer].band->height;
    footerTop_ = page_->size.height() - report_.page.bottomMargin - footerHeight;
    bottomLimit_ = footerTop_;
    cursor_ = report_.page.topMargin;
    // The cursor sits at contentTop_, so the page counts as fresh while the titles are placed and
    // a title starting a new page does not break it.
    contentTop_ = cursor_;
    // Copied before the titles are placed, because placeBand registers repeated titles and they
    // must not be printed twice here.
    const std::vector<int> repeatedTitles = repeatedTitles_;
    double leading = 0; // what the first page holds and the next ones do not
    for (const Step& title : leadingTitles_) {
        const double before = cursor_;
        placeBand(title.band);
        if (!bands_[title.band].band->repeatOnEveryPage)
            leading += cursor_ - before;
    }
    for (int header : pageHeaders_) {
        LaidBand laid = layoutBand(bands_[header]);
        const double room = bottomLimit_ - cursor_;
        if (laid.height > room)
            laid = split(laid, std::max(0.0, room)).first;
        put(laid, cursor_);
        cursor_ += laid.height;
    }
    contentTop_ = cursor_;
    // Bands printed again at the top of each page: titles asking for it (an order's identity
    // and its column heads), then the headers of the groups under way.
    std::vector<int> repeated = repeatedTitles;
    if (activeSection_)
        for (int header : activeHeaders_)
            if (header >= 0)
                repeated.push_back(header);
    for (int band : repeated) {
        continued_ = true;
        LaidBand laid = layoutBand(bands_[band]);
        continued_ = false;
        // The first repeated band that does not fit ends the repetition; those after it are
        // dropped too.
        if (laid.height > bottomLimit_ - cursor_)
            break;
        markRole(laid, TextRole::Page); // a copy: the spreadsheet has it once
        put(laid, cursor_);
        cursor_ += laid.height;
    }
    contentTop_ = cursor_;
    // Later pages show only the repeated titles above their content, so the first page's
    // non-repeating titles are left out of where a fresh page starts.
    freshTop_ = contentTop_ - leading;
}

void Engine::finishPage() {
    // Footers are laid out when the page ends, so page totals and Page# cover the whole page; each
    // takes its designed height.
    double y = footerTop_;
    for (int footer : pageFooters_) {
        const double designed = bands_[footer].band->height;
        LaidBand laid = layoutBand(bands_[footer]);
        if (laid.height > designed)
            laid = split(laid, designed).first; // never over the page's content
        put(laid, y);
        y += designed;
    }
}

// A count-only pass puts nothing, leaving empty pages that are only counted. Items move by the
// left margin and y.
void Engine::put(const LaidBand& band, double y) {
    if (countOnly_)
        return;
    page_->add(band.items.data(), band.items.size(), QPointF(report_.page.leftMargin, y));
}

// Moves the cut up to the top of any text line it goes through, repeating because the new cut may
// cross a line of another item. The result never exceeds available and is 0 when even the first
// line is crossed.
double Engine::findCut(const LaidBand& band, double available) {
    // Cut above any text line the cut would go through.
    double cut = available;
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& item : band.items)
            if (const auto* text = std::get_if<TextItem>(&item))
                for (const auto& line : text->lines) {
                    const auto [ascent, descent] =
                        measurer_.verticalMetrics(text->font, output_.fonts[text->font]);
                    const double top = line.baseline.y() - ascent;
                    const double bottom = line.baseline.y() + descent;
                    if (top < cut - kEpsilon && bottom > cut + kEpsilon) {
                        cut = top;
                        moved = true;
                    }
                }
    }
    return cut;
}

// Each text line goes to the part where its descent ends, and both parts are clipped to their
// side; a part left with no lines is dropped. Boxes are cut into an upper and a lower piece. Other
// items go whole to the part they lie in. The rest is moved up by the cut, so its items start from
// its own top.
std::pair<LaidBand, LaidBand> Engine::split(const LaidBand& band, double cut) {
    LaidBand first, rest;
    first.height = cut;
    rest.height = std::max(0.0, band.height - cut);
    first.allowSplit = rest.allowSplit = band.allowSplit;
    for (const auto& item : band.items) {
        if (const auto* text = std::get_if<TextItem>(&item)) {
            TextItem upper = *text, lower = *text;
            upper.lines.clear();
            lower.lines.clear();
            const double descent = measurer_.verticalMetrics(text->font, output_.fonts[text->font]).second;
            for (const auto& line : text->lines)
                (line.baseline.y() + descent <= cut + kEpsilon ? upper : lower).lines.append(line);
            upper.rect.setBottom(std::min(upper.rect.bottom(), cut));
            upper.clip = true;
            lower.rect.setTop(std::max(lower.rect.top(), cut));
            lower.clip = true;
            if (!upper.lines.isEmpty())
                first.items.push_back(std::move(upper));
            if (!lower.lines.isEmpty()) {
                Item moved = std::move(lower);
                translateItem(moved, 0, -cut);
                rest.items.push_back(std::move(moved));
            }
            continue;
        }
        if (const auto* box = std::get_if<BoxItem>(&item)) {
            if (box->rect.top() < cut) {
                BoxItem upper = *box;
                upper.rect.setBottom(std::min(upper.rect.bottom(), cut));
                first.items.push_back(upper);
            }
            if (box->rect.bottom() > cut) {
                Item lower = *box;
                std::get<BoxItem>(lower).rect.setTop(std::max(box->rect.top(), cut));
                translateItem(lower, 0, -cut);
                rest.items.push_back(std::move(lower));
            }
            continue;
        }
        if (itemTop(item) < cut) {
            if (itemBottom(item) <= cut + kEpsilon)
                first.items.push_back(item);
            // a picture or line crossing the cut is dropped rather than drawn over the footer
        } else {
            Item lower = item;
            translateItem(lower, 0, -cut);
            rest.items.push_back(std::move(lower));
        }
    }
    return {std::move(first), std::move(rest)};
}

// Three cases: the band fits; it may not split, and it goes whole to a fresh page, clipped there
// if taller than the page; or it is cut at text lines across as many pages as it needs. onPlaced
// runs once, when the first part is put, so a row spanning pages is counted once, on the page
// where it starts.
void Engine::place(LaidBand band, const std::function<void()>& onPlaced) {
    auto placed = [&] {
        if (onPlaced)
            onPlaced();
    };
    if (band.height <= bottomLimit_ - cursor_ + kEpsilon) {
        put(band, cursor_);
        cursor_ += band.height;
        placed();
        return;
    }
    if (!band.allowSplit) {
        if (!pageFresh())
            newPage();
        if (band.height > bottomLimit_ - cursor_ + kEpsilon)
            band = split(band, std::max(0.0, bottomLimit_ - cursor_)).first; // taller than a page: clipped
        put(band, cursor_);
        cursor_ += band.height;
        placed();
        return;
    }
    bool counted = false;
    while (band.height > bottomLimit_ - cursor_ + kEpsilon) {
        const double available = std::max(0.0, bottomLimit_ - cursor_);
        double cut = findCut(band, available);
        // No line fits above the cut: a used page is ended first, and only on a fresh page is a
        // line cut through.
        if (cut <= kEpsilon) {
            if (!pageFresh()) {
                newPage();
                continue;
            }
            cut = available; // nothing fits whole even on an empty page: cut through
        }
        // The rest is dropped without calling onPlaced when nothing was put.
        if (cut <= kEpsilon) // a page with no room at all: give up on the rest
            return;
        auto [first, rest] = split(band, cut);
        put(first, cursor_);
        cursor_ += first.height;
        if (!counted) {
            placed();
            counted = true;
        }
        newPage();
        band = std::move(rest);
    }
    put(band, cursor_);
    cursor_ += band.height;
    if (!counted)
        placed();
}

// A band that starts a new page ends the current one unless it is still fresh. A repeated report
// title is registered after its first placement, and once only; freshTop_ grows by its height,
// since later pages print it above their content.
void Engine::placeBand(int band, const std::function<void()>& onPlaced) {
    const CompiledBand& compiled = bands_[band];
    if (compiled.band->startNewPage && !pageFresh())
        newPage();
    LaidBand laid = layoutBand(compiled);
    const double height = laid.height;
    place(std::move(laid), onPlaced);
    if (compiled.band->type == Band::Type::ReportTitle && compiled.band->repeatOnEveryPage &&
        std::find(repeatedTitles_.begin(), repeatedTitles_.end(), band) == repeatedTitles_.end()) {
        repeatedTitles_.push_back(band);
        freshTop_ += height;
    }
}

// ---------------------------------------------------------------- data

void Engine::resetAccumulators(Accumulator::Scope scope, int section, int fromLevel) {
    for (auto& accumulator : accumulators_)
        if (accumulator.scope == scope &&
            (scope != Accumulator::Scope::Group ||
             (accumulator.section == section && accumulator.level >= fromLevel)))
            accumulator.reset();
}

// Every accumulator fed by this data band counts the row, even COUNT() with no argument. The
// argument is evaluated on the current row, and null values add nothing more. Minimum and maximum
// compare as numbers and keep the value as read.
void Engine::accumulate(int dataBand) {
    for (auto& a : accumulators_) {
        if (a.dataBand != dataBand)
            continue;
        ++a.count;
        if (!a.node->argument)
            continue;
        const QVariant value = a.node->argument->eval(*this);
        if (value.isNull() && a.node->kind != AggregateExpr::Kind::Count)
            continue;
        a.add(toNumber(value));
        if (a.min.isNull() || toNumber(value) < toNumber(a.min))
            a.min = value;
        if (a.max.isNull() || toNumber(value) > toNumber(a.max))
            a.max = value;
    }
}

// Worked out once per section and cached, because firstRowHeight may need the rows before
// runSection does. Group keys are evaluated row by row with the iteration row set, the rows are
// sorted stably by them when the data band asks, then filtered in that order; the iteration row is
// restored afterwards.
const SectionRows& Engine::sectionRows(int sectionIndex) {
    if (sectionRows_.size() < sections_.size())
        sectionRows_.resize(sections_.size());
    std::optional<SectionRows>& known = sectionRows_[sectionIndex];
    if (known)
        return *known;
    known.emplace();
    const Section& section = sections_[sectionIndex];
    const CompiledBand& data = bands_[section.data];
    if (data.source < 0)
        return *known;
    Source& source = sources_[data.source];
    const int savedRow = source.iterationRow;
    const size_t levels = section.headers.size();
    const int count = source.dataset->count();
    std::vector<QVariant> keys(size_t(count) * levels);
    for (int row = 0; row < count && levels > 0; ++row) {
        source.iterationRow = row;
        for (size_t level = 0; level < levels; ++level)
            keys[row * levels + level] = evaluate(bands_[section.headers[level]].condition);
    }
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // Rows ordered by their group values (stably), so that each group prints once.
    if (data.band->sortGroups && levels > 0)
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (size_t level = 0; level < levels; ++level)
                if (const int order = compareValues(keys[a * levels + level], keys[b * levels + level]);
                    order != 0)
                    return order < 0;
            return false;
        });
    for (int row : order) {
        source.iterationRow = row;
        if (data.filter && !toBool(evaluate(data.filter)))
            continue;
        known->rows.push_back(row);
        known->keys.insert(known->keys.end(), keys.begin() + row * levels, keys.begin() + (row + 1) * levels);
    }
    source.iterationRow = savedRow;
    return *known;
}

// Breaks only when the page already holds content under where a fresh page starts, the block does
// not fit the room left, and it fits a fresh page. With the limit at 280, a fresh top at 40 and
// the cursor at 250, a 50 mm block breaks; a 300 mm one does not fit any page and is split where
// it is.
bool Engine::breakBefore(double height) const {
    // The first page's titles do not make it fresh: the block may leave them alone there.
    return cursor_ > freshTop_ + kEpsilon && height > bottomLimit_ - cursor_ + kEpsilon &&
           height <= bottomLimit_ - freshTop_ + kEpsilon;
}

// Each band is laid out on the current rows only to measure it. Entries of -1, for group levels
// without a footer, are skipped.
double Engine::bandsHeight(const std::vector<int>& bands) {
    double height = 0;
    for (int band : bands)
        if (band >= 0)
            height += layoutBand(bands_[band]).height;
    return height;
}

// Measured on the first printed row, with the iteration row restored afterwards; 0 when the
// section prints nothing.
double Engine::firstRowHeight(int sectionIndex) {
    const SectionRows& rows = sectionRows(sectionIndex);
    const Section& section = sections_[sectionIndex];
    const CompiledBand& data = bands_[section.data];
    if (rows.rows.empty() || data.source < 0)
        return 0;
    Source& source = sources_[data.source];
    const int savedRow = source.iterationRow;
    source.iterationRow = rows.rows.front();
    double height = layoutBand(data).height;
    for (int header : section.headers)
        if (bands_[header].band->keepTogether)
            height += layoutBand(bands_[header]).height;
    source.iterationRow = savedRow;
    return height;
}

void Engine::runSection(const Section& section, int sectionIndex) {
    const CompiledBand& data = bands_[section.data];
    if (data.source < 0)
        return;
    Source& source = sources_[data.source];
    // From here on, bands outside the rows no longer read the lead row.
    source.leadRow = -1;
    const int levels = int(section.headers.size());
    const SectionRows& sequence = sectionRows(sectionIndex);
    const std::vector<int>& rows = sequence.rows;
    // Filtered rows count as done at once.
    for (size_t skipped = rows.size(); skipped < size_t(source.dataset->count()) && !cancelled_; ++skipped)
        rowDone();
    auto key = [&](size_t row, int level) -> const QVariant& { return sequence.keys[row * levels + level]; };
    // The first group level whose value differs between two printed rows; `levels` when none.
    auto firstChange = [&](size_t a, size_t b) {
        for (int level = 0; level < levels; ++level)
            if (key(a, level) != key(b, level))
                return level;
        return levels;
    };
    activeSection_ = &section;
    activeHeaders_.assign(levels, -1);
    activeHeights_.assign(levels, 0);
    line_ = 0;

    // Closes the groups from the innermost level out to downTo, placing their footers, and stops
    // repeating their headers at the top of pages, taking their height back out of freshTop_.
    auto printFooters = [&](int downTo) {
        for (int level = levels - 1; level >= downTo; --level) {
            // A footer pushed to the next page comes under its group's head printed again.
            if (section.groupFooters[level] >= 0)
                placeBand(section.groupFooters[level]);
            if (activeHeaders_[level] >= 0)
                freshTop_ -= activeHeights_[level];
            activeHeaders_[level] = -1;
        }
    };

    for (size_t i = 0; i < rows.size() && !cancelled_; ++i) {
        const int row = rows[i];
        // The first row opens every level; a later row opens the levels from the first one whose
        // key changed.
        const int changed = i == 0 ? 0 : firstChange(i - 1, i);
        if (i > 0 && changed < levels) {
            source.iterationRow = rows[i - 1]; // footers show the group's last row
            printFooters(changed);
        }
        source.iterationRow = row;
        // Each group that opens restarts its group totals and Line#.
        for (int level = changed; level < levels; ++level) {
            resetAccumulators(Accumulator::Scope::Group, sectionIndex, level);
            line_ = 0;
        }
        ++line_;
        LaidBand laidRow = layoutBand(data);

        // What must stay on one page with this row: the heads it opens that keep with their
        // first row, and when it is the last row of groups, their footers, and after the last
        // row, the summaries. Neither a head nor a total is ever left alone on a page.
        const bool last = i + 1 == rows.size();
        // The levels this row closes; the last row closes them all.
        const int closing = last ? 0 : firstChange(i, i + 1);
        double block = laidRow.height;
        for (int level = changed; level < levels; ++level)
            if (bands_[section.headers[level]].band->keepTogether)
                block += layoutBand(bands_[section.headers[level]]).height;
        std::vector<int> tail;
        for (int level = levels - 1; level >= closing; --level)
            tail.push_back(section.groupFooters[level]);
        if (last) {
            tail.insert(tail.end(), section.dataFooters.begin(), section.dataFooters.end());
            tail.insert(tail.end(), section.trailing.begin(), section.trailing.end());
        }
        if (!tail.empty()) {
            const double withTail = block + bandsHeight(tail);
            // A summary too tall to share a page with the row still keeps the group footers.
            const double withFooters =
                block + bandsHeight(std::vector<int>(tail.begin(), tail.begin() + (levels - closing)));
            // The summaries count only when the whole block still fits a fresh page.
            block = withTail <= bottomLimit_ - freshTop_ + kEpsilon ? withTail : withFooters;
        }
        if (breakBefore(block))
            newPage();

        for (int level = changed; level < levels; ++level) {
            const CompiledBand& header = bands_[section.headers[level]];
            if (header.band->startNewPage && !pageFresh())
                newPage();
            LaidBand laidHeader = layoutBand(header);
            // A header that keeps with its row goes to the next page when both do not fit the room
            // left.
            if (header.band->keepTogether && !pageFresh() &&
                laidHeader.height + laidRow.height > bottomLimit_ - cursor_ + kEpsilon)
                newPage();
            const double height = laidHeader.height;
            place(std::move(laidHeader));
            // The header is printed again at the top of each page while its group lasts, so a
            // fresh page starts lower by its height.
            if (header.band->repeatOnEveryPage) {
                activeHeaders_[level] = section.headers[level];
                activeHeights_[level] = height;
                freshTop_ += height;
            }
        }
        // A data band that starts a new page breaks before each row but the first.
        if (data.band->startNewPage && !pageFresh() && i > 0)
            newPage();
        // Accumulated after the row is laid out, so totals shown in the row itself leave it out.
        place(std::move(laidRow), [&] { accumulate(section.data); });
        rowDone();
    }
    if (!rows.empty() && !cancelled_) {
        source.iterationRow = rows.back();
        printFooters(0);
        for (int footer : section.dataFooters)
            placeBand(footer);
    }
    // On a cancelled run, headers still repeating are taken out of freshTop_ here.
    source.iterationRow = -1;
    for (size_t level = 0; level < activeHeaders_.size(); ++level)
        if (activeHeaders_[level] >= 0)
            freshTop_ -= activeHeights_[level];
    activeSection_ = nullptr;
    activeHeaders_.clear();
}

// The report titles that open the template, except those heading a section, go on the first page
// before its page headers. Every data band's nonempty dataset starts at its first row for the
// bands before it. Titles heading columns break the page when they would not fit with the first
// row they head.
void Engine::run() {
    if (bands_.empty())
        return;
    // Report titles that open the template come before the first page header; column heads
    // stay with their rows.
    size_t first = 0;
    while (first < steps_.size() && steps_[first].band >= 0 &&
           bands_[steps_[first].band].band->type == Band::Type::ReportTitle &&
           !titleSections_.contains(steps_[first].band))
        ++first;
    leadingTitles_.assign(steps_.begin(), steps_.begin() + first);
    for (const auto& section : sections_)
        if (const int source = bands_[section.data].source;
            source >= 0 && sources_[source].dataset->count() > 0)
            sources_[source].leadRow = 0;
    startPage();
    // Cleared after the first page, so later pages do not print the titles again.
    leadingTitles_.clear();
    for (size_t i = first; i < steps_.size() && !cancelled_; ++i) {
        const Step& step = steps_[i];
        if (step.section >= 0) {
            runSection(sections_[step.section], step.section);
            continue;
        }
        // Column heads never end a page: they go where the first row they head goes.
        if (const auto heads = titleSections_.constFind(step.band); heads != titleSections_.cend())
            if (breakBefore(layoutBand(bands_[step.band]).height + firstRowHeight(*heads)))
                newPage();
        placeBand(step.band);
    }
    finishPage();
    page_->squeeze();
}

} // namespace

// The first Engine keeps its own error list. When TotalPages# is used, that pass only counts pages
// and its errors are dropped, since the second pass, with the page count known, records them again
// into the caller's list. Progress counts rows over both passes, and cancelling either one gives
// an empty report with cancelled set.
PreparedReport Layout::prepare(const ReportTemplate& report, const DataBindings& data,
                               const QString& templateFolder, QStringList& errors, const Progress& progress,
                               bool* cancelled) {
    if (cancelled)
        *cancelled = false;
    QStringList firstErrors;
    Engine first(report, data, templateFolder, firstErrors, 0);
    first.compile();
    const int passes = first.usesTotalPages() ? 2 : 1;
    const int rows = first.rowCount();
    first.setProgress(progress, 0, rows * passes);
    first.setCountOnly(passes == 2);
    first.run();
    if (first.cancelled()) {
        if (cancelled)
            *cancelled = true;
        return {};
    }
    if (passes == 1) {
        errors << firstErrors;
        if (progress)
            progress(rows, rows);
        return first.take();
    }
    // The page count is known only once every page is laid out: lay out again with it.
    const int pageCount = int(first.take().pages.size());
    Engine second(report, data, templateFolder, errors, pageCount);
    second.compile();
    second.setProgress(progress, rows, rows * passes);
    second.run();
    if (second.cancelled()) {
        if (cancelled)
            *cancelled = true;
        return {};
    }
    if (progress)
        progress(rows * passes, rows * passes);
    return second.take();
}

} // namespace report
