/*
 * Converts a report template to and from XML: a report element with a format version, one page
 * element, an optional script element, and band elements whose objects are empty child elements
 * named by kind. Writing omits most attributes whose value equals that of a default-constructed
 * object, and reading falls back to defaults for missing ones. Reading fills a local template and
 * stops at the first problem, so the caller's template changes only on success. Loading and saving
 * wrap these with file access, saving through QSaveFile.
 */
#include "report/TemplateXml.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

namespace {

// Twelve significant digits with trailing zeros dropped: 12.5 is written "12.5", and 0.1 stays
// "0.1" rather than showing its binary rounding.
QString number(double value) {
    return QString::number(value, 'g', 12);
}

// Opaque colours become #rrggbb and translucent ones #aarrggbb, so alpha is written only where it
// is needed; both forms read back through QColor::fromString.
QString colorText(const QColor& color) {
    return color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

// One letter per drawn side in the order l, t, r, b, e.g. left and bottom give "lb"; no side gives
// an empty string, which is then omitted.
QString frameSides(const Frame& frame) {
    QString sides;
    if (frame.left)
        sides += QLatin1Char('l');
    if (frame.top)
        sides += QLatin1Char('t');
    if (frame.right)
        sides += QLatin1Char('r');
    if (frame.bottom)
        sides += QLatin1Char('b');
    return sides;
}

// These names are also what readObject matches against, so changing one makes files already
// written fall back to the default alignment; any other value is written as left.
const char* hAlignName(ReportObject::HAlign align) {
    switch (align) {
    case ReportObject::HAlign::Left:
        return "left";
    case ReportObject::HAlign::Center:
        return "center";
    case ReportObject::HAlign::Right:
        return "right";
    case ReportObject::HAlign::Justify:
        return "justify";
    }
    return "left";
}

const char* vAlignName(ReportObject::VAlign align) {
    switch (align) {
    case ReportObject::VAlign::Top:
        return "top";
    case ReportObject::VAlign::Center:
        return "center";
    case ReportObject::VAlign::Bottom:
        return "bottom";
    }
    return "top";
}

// Writes attributes that differ from a default-constructed value of the same type.
class AttributeWriter {
public:
    explicit AttributeWriter(QXmlStreamWriter& xml) : xml_(xml) {}
    // Each helper writes its attribute only when the value differs from `def`; the reader must
    // then fall back to that same default for the value to survive.
    void text(const char* name, const QString& value, const QString& def = {}) {
        if (value != def)
            xml_.writeAttribute(QLatin1String(name), value);
    }
    void num(const char* name, double value, double def) {
        if (value != def)
            xml_.writeAttribute(QLatin1String(name), number(value));
    }
    void flag(const char* name, bool value, bool def) {
        if (value != def)
            xml_.writeAttribute(QLatin1String(name),
                                value ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // An invalid colour is never written, so it reads back as the default.
    void color(const char* name, const QColor& value, const QColor& def) {
        if (value != def && value.isValid())
            xml_.writeAttribute(QLatin1String(name), colorText(value));
    }

private:
    QXmlStreamWriter& xml_;
};

// Position and size are always written, even when zero; everything else only when it differs from
// a default object. Bold, italic and underline compare with false, the same fallback readObject
// uses, rather than with the default font.
void writeObject(QXmlStreamWriter& xml, const ReportObject& object) {
    static const ReportObject def;
    xml.writeEmptyElement(objectKindName(object.kind));
    AttributeWriter a(xml);
    a.text("name", object.name);
    xml.writeAttribute(QStringLiteral("left"), number(object.left));
    xml.writeAttribute(QStringLiteral("top"), number(object.top));
    xml.writeAttribute(QStringLiteral("width"), number(object.width));
    xml.writeAttribute(QStringLiteral("height"), number(object.height));
    a.text("text", object.text);
    a.text("file", object.file);
    a.text("format", object.displayFormat);
    a.text("font", object.font.family, def.font.family);
    a.num("size", object.font.size, def.font.size);
    a.flag("bold", object.font.bold, false);
    a.flag("italic", object.font.italic, false);
    a.flag("underline", object.font.underline, false);
    a.color("color", object.textColor, def.textColor);
    a.color("fill", object.fill, def.fill);
    a.text("frame", frameSides(object.frame));
    a.num("frame-width", object.frame.width, def.frame.width);
    a.color("frame-color", object.frame.color, def.frame.color);
    // Alignments compare by name, so the default alignment leaves no attribute.
    a.text("halign", QLatin1String(hAlignName(object.hAlign)), QLatin1String(hAlignName(def.hAlign)));
    a.text("valign", QLatin1String(vAlignName(object.vAlign)), QLatin1String(vAlignName(def.vAlign)));
    a.flag("wrap", object.wordWrap, def.wordWrap);
    a.flag("visible", object.visible, def.visible);
    a.flag("can-grow", object.canGrow, def.canGrow);
    a.flag("shrink", object.shrinkToFit, def.shrinkToFit);
    a.flag("stretch", object.stretch, def.stretch);
    // The flag is stored as a word: "overlap" when set, nothing when clear, since "always" is the
    // default the reader assumes.
    a.text("shift", object.shiftWhenOverlapped ? QStringLiteral("overlap") : QStringLiteral("always"),
           QStringLiteral("always"));
    a.flag("keep-aspect", object.keepAspect, def.keepAspect);
    a.num("line-width", object.lineWidth, def.lineWidth);
    a.color("line-color", object.lineColor, def.lineColor);
}

// A band without objects is written as an empty element, which needs no end element; a band with
// objects is opened, its objects written as children, then closed. Attributes come right after the
// start in both cases, before any child, as QXmlStreamWriter requires.
void writeBand(QXmlStreamWriter& xml, const Band& band) {
    static const Band def;
    if (band.objects.empty())
        xml.writeEmptyElement(QStringLiteral("band"));
    else
        xml.writeStartElement(QStringLiteral("band"));
    AttributeWriter a(xml);
    xml.writeAttribute(QStringLiteral("type"), bandTypeName(band.type));
    a.text("name", band.name);
    xml.writeAttribute(QStringLiteral("height"), number(band.height));
    a.text("dataset", band.dataset);
    a.text("filter", band.filter);
    a.text("condition", band.condition);
    a.flag("can-grow", band.canGrow, def.canGrow);
    a.flag("keep-together", band.keepTogether, def.keepTogether);
    a.flag("start-new-page", band.startNewPage, def.startNewPage);
    a.flag("repeat", band.repeatOnEveryPage, def.repeatOnEveryPage);
    a.flag("split", band.allowSplit, def.allowSplit);
    a.flag("sort-groups", band.sortGroups, def.sortGroups);
    // An empty element is already closed, so writing an end element here would close the report
    // element instead.
    if (band.objects.empty())
        return;
    for (const auto& object : band.objects)
        writeObject(xml, object);
    xml.writeEndElement();
}

// Reads typed attributes, collecting the first problem met.
class AttributeReader {
public:
    // Bad values fall back to their default and reading goes on; only the first failing attribute
    // is named in `error`, so the message points at the earliest problem.
    AttributeReader(const QXmlStreamAttributes& attributes, QString& error)
        : attrs_(attributes), error_(error) {}
    bool has(const char* name) const { return attrs_.hasAttribute(QLatin1String(name)); }
    QString text(const char* name, const QString& def = {}) const {
        return has(name) ? attrs_.value(QLatin1String(name)).toString() : def;
    }
    double num(const char* name, double def) {
        if (!has(name))
            return def;
        bool ok = false;
        const double value = attrs_.value(QLatin1String(name)).toDouble(&ok);
        if (!ok)
            fail(name);
        return ok ? value : def;
    }
    // Only lowercase "true" and "false" are accepted; "True" or "1" records a failure.
    bool flag(const char* name, bool def) {
        if (!has(name))
            return def;
        const auto value = attrs_.value(QLatin1String(name));
        if (value == QLatin1String("true"))
            return true;
        if (value == QLatin1String("false"))
            return false;
        fail(name);
        return def;
    }
    // Accepts whatever QColor::fromString parses, such as #rrggbb, #aarrggbb or a colour name.
    QColor color(const char* name, const QColor& def) {
        if (!has(name))
            return def;
        QColor color = QColor::fromString(attrs_.value(QLatin1String(name)));
        if (!color.isValid())
            fail(name);
        return color.isValid() ? color : def;
    }

private:
    void fail(const char* name) {
        if (error_.isEmpty())
            error_ = QStringLiteral("Valeur incorrecte pour l'attribut « %1 ».").arg(QLatin1String(name));
    }
    const QXmlStreamAttributes& attrs_;
    QString& error_;
};

// Every field starts from a default-constructed object and is replaced only by a present
// attribute; a bad value keeps the default and records the problem without stopping this function.
ReportObject readObject(ReportObject::Kind kind, const QXmlStreamAttributes& attributes, QString& error) {
    ReportObject object;
    object.kind = kind;
    AttributeReader a(attributes, error);
    object.name = a.text("name");
    object.left = a.num("left", object.left);
    object.top = a.num("top", object.top);
    object.width = a.num("width", object.width);
    object.height = a.num("height", object.height);
    object.text = a.text("text");
    object.file = a.text("file");
    object.displayFormat = a.text("format");
    object.font.family = a.text("font", object.font.family);
    object.font.size = a.num("size", object.font.size);
    object.font.bold = a.flag("bold", false);
    object.font.italic = a.flag("italic", false);
    object.font.underline = a.flag("underline", false);
    object.textColor = a.color("color", object.textColor);
    object.fill = a.color("fill", object.fill);
    // Letters may come in any order and others are ignored; an absent attribute turns every side
    // off.
    const QString sides = a.text("frame");
    object.frame.left = sides.contains(QLatin1Char('l'));
    object.frame.top = sides.contains(QLatin1Char('t'));
    object.frame.right = sides.contains(QLatin1Char('r'));
    object.frame.bottom = sides.contains(QLatin1Char('b'));
    object.frame.width = a.num("frame-width", object.frame.width);
    object.frame.color = a.color("frame-color", object.frame.color);
    // An unknown alignment name matches no value and leaves the default alignment.
    const QString halign = a.text("halign", QStringLiteral("left"));
    for (auto align : {ReportObject::HAlign::Left, ReportObject::HAlign::Center, ReportObject::HAlign::Right,
                       ReportObject::HAlign::Justify})
        if (halign == QLatin1String(hAlignName(align)))
            object.hAlign = align;
    const QString valign = a.text("valign", QStringLiteral("top"));
    for (auto align : {ReportObject::VAlign::Top, ReportObject::VAlign::Center, ReportObject::VAlign::Bottom})
        if (valign == QLatin1String(vAlignName(align)))
            object.vAlign = align;
    object.wordWrap = a.flag("wrap", object.wordWrap);
    object.visible = a.flag("visible", object.visible);
    object.canGrow = a.flag("can-grow", object.canGrow);
    object.shrinkToFit = a.flag("shrink", object.shrinkToFit);
    object.stretch = a.flag("stretch", object.stretch);
    // Only "overlap" sets the flag; any other word clears it.
    object.shiftWhenOverlapped = a.text("shift", QStringLiteral("always")) == QLatin1String("overlap");
    object.keepAspect = a.flag("keep-aspect", object.keepAspect);
    object.lineWidth = a.num("line-width", object.lineWidth);
    object.lineColor = a.color("line-color", object.lineColor);
    return object;
}

Band readBandAttributes(const QXmlStreamAttributes& attributes, QString& error) {
    Band band;
    AttributeReader a(attributes, error);
    // An unknown type is named only when no earlier problem was recorded; the band is still
    // returned with its other attributes read, and read() then stops.
    if (!bandTypeFromName(a.text("type"), band.type) && error.isEmpty())
        error = QStringLiteral("Type de bande inconnu : « %1 ».").arg(a.text("type"));
    band.name = a.text("name");
    band.height = a.num("height", band.height);
    band.dataset = a.text("dataset");
    band.filter = a.text("filter");
    band.condition = a.text("condition");
    band.canGrow = a.flag("can-grow", false);
    band.keepTogether = a.flag("keep-together", false);
    band.startNewPage = a.flag("start-new-page", false);
    band.repeatOnEveryPage = a.flag("repeat", false);
    band.allowSplit = a.flag("split", false);
    band.sortGroups = a.flag("sort-groups", false);
    return band;
}

void readPage(const QXmlStreamAttributes& attributes, PageSetup& page, QString& error) {
    AttributeReader a(attributes, error);
    // A paper name setNamedPaper accepts sets the size from the name and any width and height are
    // ignored; any other name is kept as it is, with the size from width and height or the current
    // values.
    const QString paper = a.text("paper", page.paper);
    if (!page.setNamedPaper(paper)) {
        page.paper = paper;
        page.paperWidth = a.num("width", page.paperWidth);
        page.paperHeight = a.num("height", page.paperHeight);
    }
    // Anything but "landscape", including no attribute, means portrait.
    page.orientation = a.text("orientation") == QLatin1String("landscape") ? PageSetup::Orientation::Landscape
                                                                           : PageSetup::Orientation::Portrait;
    page.leftMargin = a.num("left", page.leftMargin);
    page.topMargin = a.num("top", page.topMargin);
    page.rightMargin = a.num("right", page.rightMargin);
    page.bottomMargin = a.num("bottom", page.bottomMargin);
}

void writePage(QXmlStreamWriter& xml, const PageSetup& page) {
    static const PageSetup def;
    xml.writeEmptyElement(QStringLiteral("page"));
    AttributeWriter a(xml);
    a.text("paper", page.paper, def.paper);
    // Only a paper without a named size writes its width and height, mirroring readPage, which
    // reads them only when the name is not recognised.
    if (PageSetup::namedPaperSize(page.paper).isEmpty()) {
        xml.writeAttribute(QStringLiteral("width"), number(page.paperWidth));
        xml.writeAttribute(QStringLiteral("height"), number(page.paperHeight));
    }
    if (page.orientation == PageSetup::Orientation::Landscape)
        xml.writeAttribute(QStringLiteral("orientation"), QStringLiteral("landscape"));
    a.num("left", page.leftMargin, def.leftMargin);
    a.num("top", page.topMargin, def.topMargin);
    a.num("right", page.rightMargin, def.rightMargin);
    a.num("bottom", page.bottomMargin, def.bottomMargin);
}

} // namespace

// One-space auto-formatting keeps the file readable by hand; the version attribute lets read()
// refuse files of a newer format than this code knows.
QByteArray TemplateXml::write(const ReportTemplate& report) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("report"));
    xml.writeAttribute(QStringLiteral("version"), QString::number(ReportTemplate::kFormatVersion));
    if (!report.name.isEmpty())
        xml.writeAttribute(QStringLiteral("name"), report.name);
    writePage(xml, report.page);
    if (!report.script.isEmpty())
        xml.writeTextElement(QStringLiteral("script"), report.script);
    for (const auto& band : report.bands)
        writeBand(xml, band);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

// `band` points at the band being filled from its start element to its end element, so an object
// element outside any band is an error. Any problem ends the loop, and the caller's template is
// untouched unless everything succeeds.
bool TemplateXml::read(const QByteArray& data, ReportTemplate& result, QString* errorOut) {
    ReportTemplate report;
    QString error;
    QXmlStreamReader xml(data);
    Band* band = nullptr;
    bool sawReport = false;
    while (!xml.atEnd() && error.isEmpty()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("band")) {
            band = nullptr;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        const auto attributes = xml.attributes();
        ReportObject::Kind kind;
        if (name == QLatin1String("report")) {
            sawReport = true;
            // A missing or non-numeric version reads as 0 and is refused like a too recent one.
            const int version = attributes.value(QLatin1String("version")).toInt();
            if (version < 1 || version > ReportTemplate::kFormatVersion)
                error = QStringLiteral("Version de modèle non prise en charge : « %1 ».")
                            .arg(attributes.value(QLatin1String("version")).toString());
            report.name = attributes.value(QLatin1String("name")).toString();
        } else if (name == QLatin1String("page")) {
            readPage(attributes, report.page, error);
        } else if (name == QLatin1String("script")) {
            // readElementText consumes the script up to its end element, so its text never reaches
            // this loop.
            report.script = xml.readElementText();
        } else if (name == QLatin1String("band")) {
            report.bands.push_back(readBandAttributes(attributes, error));
            band = &report.bands.back();
        } else if (objectKindFromName(name.toString(), kind)) {
            if (!band) {
                error = QStringLiteral("L'objet « %1 » est placé hors d'une bande.")
                            .arg(attributes.value(QLatin1String("name")).toString());
                break;
            }
            band->objects.push_back(readObject(kind, attributes, error));
        } else {
            // Any other element name, including a misspelt one, stops the read with its name.
            error = QStringLiteral("Élément inconnu dans le modèle : « %1 ».").arg(name.toString());
        }
    }
    // The parser's own error is reported, with its line, only when no content problem came first.
    if (error.isEmpty() && xml.hasError())
        error =
            QStringLiteral("Modèle illisible (ligne %1) : %2").arg(xml.lineNumber()).arg(xml.errorString());
    // A well-formed file without a report element is refused.
    if (error.isEmpty() && !sawReport)
        error = QStringLiteral("Ce fichier n'est pas un modèle d'état.");
    if (!error.isEmpty()) {
        if (errorOut)
            *errorOut = error;
        return false;
    }
    result = std::move(report);
    return true;
}

bool TemplateXml::load(const QString& path, ReportTemplate& report, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Impossible d'ouvrir le modèle « %1 ».").arg(path);
        return false;
    }
    // read() replaces `report` only on success, so a bad file leaves it as it was.
    return read(file.readAll(), report, error);
}

bool TemplateXml::save(const QString& path, const ReportTemplate& report, QString* error) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces `path` only at commit, so any failure here
    // leaves an existing template as it was; the message carries the file's reason.
    if (!file.open(QIODevice::WriteOnly) || file.write(write(report)) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("Impossible d'enregistrer le modèle « %1 » : %2")
                         .arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace report
