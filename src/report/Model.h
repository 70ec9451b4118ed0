#pragma once

// The editable description of a report: page setup, bands, objects. Plain value types, so a
// designer can add, remove, move and edit everything and take snapshots through the XML
// serializer (TemplateXml.h) for undo and redo. Geometry is in millimetres, relative to the
// band for objects; fonts are in points.

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

namespace report {

struct PageSetup {
    enum class Orientation { Portrait, Landscape };
    // "A4", "A3", "A5", "Letter", "Legal" or "Custom" (then width and height are free).
    QString paper = QStringLiteral("A4");
    double paperWidth = 210;  // portrait width, mm
    double paperHeight = 297; // portrait height, mm
    Orientation orientation = Orientation::Portrait;
    double leftMargin = 10;
    double topMargin = 10;
    double rightMargin = 10;
    double bottomMargin = 10;

    // The page as printed (orientation applied), mm.
    QSizeF pageSize() const;
    double printableWidth() const { return pageSize().width() - leftMargin - rightMargin; }
    double printableHeight() const { return pageSize().height() - topMargin - bottomMargin; }
    // Sets paper and its portrait size from a known name; false (and nothing changed) when unknown.
    bool setNamedPaper(const QString& name);
    static QSizeF namedPaperSize(const QString& name); // empty when unknown
};

struct FontSpec {
    QString family = QStringLiteral("Carlito");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

// Which sides of an object's rectangle carry a line.
struct Frame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2; // mm
    QColor color = Qt::black;

    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
    bool operator==(const Frame&) const = default;
};

struct ReportObject {
    enum class Kind { Text, RichText, Picture, Line, Rect };
    enum class HAlign { Left, Center, Right, Justify };
    enum class VAlign { Top, Center, Bottom };

    Kind kind = Kind::Text;
    QString name;
    double left = 0, top = 0, width = 20, height = 5; // mm, relative to the band

    // Text: literal text with [expressions]; RichText: HTML with [expressions];
    // Picture: an expression giving image bytes (a BLOB field), e.g. [entete1."LOGO"].
    QString text;
    QString file;          // Picture: an image file, relative to the template's folder
    QString displayFormat; // "0.00", "#,##0.00", "dd/mm/yyyy": applied to each value shown
    FontSpec font;
    QColor textColor = Qt::black;
    QColor fill; // invalid: no fill
    Frame frame;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    bool visible = true;
    bool canGrow = false;             // the object (and its band) grows to show all of its text; the
                                      // objects below it move down as much
    bool shrinkToFit = false;         // Text: a text too long for the object is printed smaller (down
                                      // to half its size), so that it is never cut
    bool stretch = false;             // the object's height follows its band's final height
    bool shiftWhenOverlapped = false; // pushed down only by a growing object it lies under (that
                                      // overlaps it across), so side-by-side columns grow apart
    bool keepAspect = true;           // Picture
    double lineWidth = 0.2;           // Line, mm
    QColor lineColor = Qt::black;
};

struct Band {
    enum class Type {
        ReportTitle,
        PageHeader,
        GroupHeader,
        MasterData,
        GroupFooter,
        ReportSummary,
        PageFooter
    };

    Type type = Type::MasterData;
    QString name;
    double height = 10; // mm
    QString dataset;    // MasterData: the dataset whose rows it runs over
    QString filter;     // MasterData: an expression; rows where it is false are skipped
    QString condition;  // GroupHeader: a new group starts whenever its value changes
    bool canGrow = false;
    bool keepTogether = false;      // GroupHeader: never alone at the bottom of a page
    bool startNewPage = false;      // begins on a fresh page (except at the very start)
    bool repeatOnEveryPage = false; // GroupHeader, ReportTitle: printed again at the top of each page
    bool allowSplit = false;        // a band that does not fit is cut across two pages
    bool sortGroups = false;        // MasterData: rows ordered by their group values first (stable),
                                    // so that each group prints once
    std::vector<ReportObject> objects;

    ReportObject* findObject(const QString& name); // case-insensitive
};

// A whole template. Bands are kept in the order a reader expects: each data band is preceded
// by its group headers (outermost first) and followed by its group footers (innermost first).
struct ReportTemplate {
    static constexpr int kFormatVersion = 1;

    QString name;
    PageSetup page;
    QString script;
    std::vector<Band> bands;

    void clear() { *this = ReportTemplate(); }
    bool isEmpty() const { return bands.empty(); }
    // Case-insensitive, over every band.
    ReportObject* findObject(const QString& name);
    Band* findBand(const QString& name);
    QStringList objectNames() const;
};

QString bandTypeName(Band::Type type);
bool bandTypeFromName(const QString& name, Band::Type& type);
QString objectKindName(ReportObject::Kind kind);
bool objectKindFromName(const QString& name, ReportObject::Kind& kind);

} // namespace report
