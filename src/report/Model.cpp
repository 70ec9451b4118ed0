/*
 * Lookups behind the template model: the portrait sizes of the named papers, orientation applied
 * to them, case-insensitive searches for bands and objects by name, and conversions between band
 * types or object kinds and the names they are written under. Each conversion reads one small
 * fixed table in both directions, so a name and its enum value always pair the same way.
 */
#include "report/Model.h"

#include <QHash>

namespace report {

namespace {

struct NamedPaper {
    const char* name;
    double width;
    double height;
};

// Portrait width and height in millimetres; names are matched without regard to case, and the
// first matching entry wins.
constexpr NamedPaper kPapers[] = {
    {"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
};

const QList<QPair<Band::Type, QString>>& bandTypeNames() {
    static const QList<QPair<Band::Type, QString>> names = {
        {Band::Type::ReportTitle, QStringLiteral("ReportTitle")},
        {Band::Type::PageHeader, QStringLiteral("PageHeader")},
        {Band::Type::GroupHeader, QStringLiteral("GroupHeader")},
        {Band::Type::MasterData, QStringLiteral("MasterData")},
        {Band::Type::GroupFooter, QStringLiteral("GroupFooter")},
        {Band::Type::ReportSummary, QStringLiteral("ReportSummary")},
        {Band::Type::PageFooter, QStringLiteral("PageFooter")},
    };
    return names;
}

const QList<QPair<ReportObject::Kind, QString>>& kindNames() {
    static const QList<QPair<ReportObject::Kind, QString>> names = {
        {ReportObject::Kind::Text, QStringLiteral("text")},
        {ReportObject::Kind::RichText, QStringLiteral("richtext")},
        {ReportObject::Kind::Picture, QStringLiteral("picture")},
        {ReportObject::Kind::Line, QStringLiteral("line")},
        {ReportObject::Kind::Rect, QStringLiteral("rect")},
    };
    return names;
}

} // namespace

// Landscape swaps the two sides: A4 gives 297 × 210, so with 10 mm margins the printable width is
// 277.
QSizeF PageSetup::pageSize() const {
    return orientation == Orientation::Portrait ? QSizeF(paperWidth, paperHeight)
                                                : QSizeF(paperHeight, paperWidth);
}

QSizeF PageSetup::namedPaperSize(const QString& name) {
    for (const auto& paper : kPapers)
        if (name.compare(QLatin1String(paper.name), Qt::CaseInsensitive) == 0)
            return {paper.width, paper.height};
    return {};
}

bool PageSetup::setNamedPaper(const QString& name) {
    // An unknown name yields an empty size, which is the signal to leave every field as it was.
    const QSizeF size = namedPaperSize(name);
    if (size.isEmpty())
        return false;
    // Stores the table's spelling rather than the caller's, so "letter" is kept as "Letter".
    for (const auto& known : kPapers)
        if (name.compare(QLatin1String(known.name), Qt::CaseInsensitive) == 0)
            paper = QLatin1String(known.name);
    paperWidth = size.width();
    paperHeight = size.height();
    return true;
}

// Returns the first match in the band's object vector; the pointer stays valid only while that
// vector is not resized.
ReportObject* Band::findObject(const QString& objectName) {
    for (auto& object : objects)
        if (object.name.compare(objectName, Qt::CaseInsensitive) == 0)
            return &object;
    return nullptr;
}

// Bands are searched in template order, so when names repeat, an object in an earlier band hides
// the later ones.
ReportObject* ReportTemplate::findObject(const QString& objectName) {
    for (auto& band : bands)
        if (auto* object = band.findObject(objectName))
            return object;
    return nullptr;
}

Band* ReportTemplate::findBand(const QString& bandName) {
    for (auto& band : bands)
        if (band.name.compare(bandName, Qt::CaseInsensitive) == 0)
            return &band;
    return nullptr;
}

// Repeated names are kept, in band order and then object order.
QStringList ReportTemplate::objectNames() const {
    QStringList names;
    for (const auto& band : bands)
        for (const auto& object : band.objects)
            names << object.name;
    return names;
}

// Every enumerator has a table entry, so the empty string comes back only for a value outside the
// enum.
QString bandTypeName(Band::Type type) {
    for (const auto& [known, name] : bandTypeNames())
        if (known == type)
            return name;
    return {};
}

// On false the type is left untouched, so the caller's prior value stays.
bool bandTypeFromName(const QString& name, Band::Type& type) {
    for (const auto& [known, knownName] : bandTypeNames())
        if (knownName.compare(name, Qt::CaseInsensitive) == 0) {
            type = known;
            return true;
        }
    return false;
}

QString objectKindName(ReportObject::Kind kind) {
    for (const auto& [known, name] : kindNames())
        if (known == kind)
            return name;
    return {};
}

// Same contract as bandTypeFromName, over lower-case names such as "rect": kind is untouched when
// nothing matches.
bool objectKindFromName(const QString& name, ReportObject::Kind& kind) {
    for (const auto& [known, knownName] : kindNames())
        if (knownName.compare(name, Qt::CaseInsensitive) == 0) {
            kind = known;
            return true;
        }
    return false;
}

} // namespace report
