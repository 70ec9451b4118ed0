/*
 * Keeps the template being designed, its selection and its undo and redo history, and supplies the
 * French captions, default sizes and names for new bands and objects. Every edit runs through
 * change(), which writes the template to XML after the edit and stores the previous XML with the
 * previous selection as one undo step. undo(), redo() and restore() swap those snapshots back in,
 * and clampSelection() keeps the selection pointing at a band and object that exist. addBand,
 * addObject, deleteSelection and nudgeSelection are built on change() and select(), so each of
 * them is one undo step.
 */
#include "report/DesignerDocument.h"

#include "report/TemplateXml.h"

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Millimetres kept to a hundredth, so sums of moves never write 10.499999999 to the file.
double tidy(double mm) {
    // Rounds to the nearest hundredth: 10.499999999 gives round(1049.9999999) = 1050, then 1050 /
    // 100 = 10.5.
    return std::round(mm * 100) / 100;
}

// Position in designerBandTypes(), which is the reading order that insertionIndex compares. A type
// missing from that list ranks -1.
int rank(Band::Type type) {
    return int(designerBandTypes().indexOf(type));
}

double defaultBandHeight(Band::Type type) {
    switch (type) {
    case Band::Type::ReportTitle:
        return 20;
    case Band::Type::MasterData:
        return 6;
    case Band::Type::PageHeader:
    case Band::Type::ReportSummary:
        return 10;
    default:
        return 8;
    }
}

// The prefix is followed by a number in uniqueObjectName, so a new text object is named Memo1,
// then Memo2, and so on.
QString objectPrefix(ReportObject::Kind kind) {
    switch (kind) {
    case ReportObject::Kind::Text:
        return QStringLiteral("Memo");
    case ReportObject::Kind::RichText:
        return QStringLiteral("Rich");
    case ReportObject::Kind::Picture:
        return QStringLiteral("Picture");
    case ReportObject::Kind::Line:
        return QStringLiteral("Line");
    case ReportObject::Kind::Rect:
        return QStringLiteral("Shape");
    }
    return QStringLiteral("Objet");
}

// Each kind gets a starting size in mm. A rectangle starts with all four frame sides on.
ReportObject newObject(ReportObject::Kind kind) {
    ReportObject object;
    object.kind = kind;
    switch (kind) {
    case ReportObject::Kind::Text:
        object.width = 30;
        object.height = 5;
        break;
    case ReportObject::Kind::RichText:
        object.width = 60;
        object.height = 10;
        break;
    case ReportObject::Kind::Picture:
        object.width = 30;
        object.height = 20;
        break;
    case ReportObject::Kind::Line:
        object.width = 50;
        object.height = 0;
        break;
    case ReportObject::Kind::Rect:
        object.width = 40;
        object.height = 10;
        object.frame.setAll(true);
        break;
    }
    return object;
}

// Beside the objects already on the band's first row, or below them when the row is full.
QPointF freeSpot(const Band& band, const ReportObject& object, double printableWidth) {
    // Only objects whose top is under 1 mm count as the first row. Every object counts toward the
    // bottom.
    double right = 0;
    double bottom = 0;
    for (const auto& other : band.objects) {
        if (other.top < 1)
            right = std::max(right, other.left + other.width);
        bottom = std::max(bottom, other.top + other.height);
    }
    // The 0.01 absorbs rounding. With a printable width of 190, objects ending at 170 and a new
    // object 30 wide, 200 > 190.01, so the new object goes to {0, bottom} under everything on the
    // band.
    if (right + object.width <= printableWidth + 0.01)
        return {right, 0};
    return {0, bottom};
}

} // namespace

// The order of this list sets rank(), and so where insertionIndex puts a new band.
const QList<Band::Type>& designerBandTypes() {
    static const QList<Band::Type> types = {
        Band::Type::ReportTitle, Band::Type::PageHeader,    Band::Type::GroupHeader, Band::Type::MasterData,
        Band::Type::GroupFooter, Band::Type::ReportSummary, Band::Type::PageFooter};
    return types;
}

const QList<ReportObject::Kind>& designerObjectKinds() {
    static const QList<ReportObject::Kind> kinds = {ReportObject::Kind::Text, ReportObject::Kind::RichText,
                                                    ReportObject::Kind::Picture, ReportObject::Kind::Line,
                                                    ReportObject::Kind::Rect};
    return kinds;
}

QString bandTypeCaption(Band::Type type) {
    switch (type) {
    case Band::Type::ReportTitle:
        return QStringLiteral("Titre du rapport");
    case Band::Type::PageHeader:
        return QStringLiteral("En-tête de page");
    case Band::Type::GroupHeader:
        return QStringLiteral("En-tête de groupe");
    case Band::Type::MasterData:
        return QStringLiteral("Données");
    case Band::Type::GroupFooter:
        return QStringLiteral("Pied de groupe");
    case Band::Type::ReportSummary:
        return QStringLiteral("Résumé");
    case Band::Type::PageFooter:
        return QStringLiteral("Pied de page");
    }
    return {};
}

QString objectKindCaption(ReportObject::Kind kind) {
    switch (kind) {
    case ReportObject::Kind::Text:
        return QStringLiteral("Texte");
    case ReportObject::Kind::RichText:
        return QStringLiteral("Texte enrichi");
    case ReportObject::Kind::Picture:
        return QStringLiteral("Image");
    case ReportObject::Kind::Line:
        return QStringLiteral("Ligne");
    case ReportObject::Kind::Rect:
        return QStringLiteral("Rectangle");
    }
    return {};
}

DesignerDocument::DesignerDocument(QObject* parent) : QObject(parent) {
    // Starts from an empty template, so the document has an XML snapshot and an unmodified state
    // from the beginning.
    reset(ReportTemplate());
}

void DesignerDocument::reset(const ReportTemplate& report) {
    report_ = report;
    // The saved snapshot equals the current one, so isModified() is false until the next edit.
    current_ = TemplateXml::write(report_);
    saved_ = current_;
    undo_.clear();
    redo_.clear();
    mergeKey_.clear();
    selection_ = {};
    emit changed();
    emit selectionChanged();
    emit modifiedChanged(false);
    emit historyChanged();
}

// Shared path for every edit. It applies the edit and compares the XML before and after. If they
// match it returns without an undo step or any signal.
void DesignerDocument::change(const std::function<void(ReportTemplate&)>& edit, const QString& mergeKey) {
    const bool wasModified = isModified();
    // The snapshot is taken before the edit runs, so undo gives back this exact XML and selection.
    const Step before{current_, selection_};
    edit(report_);
    const QByteArray after = TemplateXml::write(report_);
    if (after == current_)
        return;
    // A step merges only with an earlier edit that used the same non-empty key. select(),
    // endMerge() and restore() clear the key and so start a new step.
    const bool merged = !mergeKey.isEmpty() && mergeKey == mergeKey_ && !undo_.isEmpty();
    if (!merged)
        undo_.append(before);
    // Any new edit makes the redone future unreachable.
    redo_.clear();
    mergeKey_ = mergeKey;
    current_ = after;
    clampSelection();
    emit changed();
    emit historyChanged();
    // Emits only when the modified state flips. For example, an edit that returns the XML to the
    // saved snapshot emits false.
    if (wasModified != isModified())
        emit modifiedChanged(isModified());
}

void DesignerDocument::undo() {
    if (undo_.isEmpty())
        return;
    // The current state goes on the redo stack before the undo snapshot replaces it. redo()
    // mirrors this.
    redo_.append({current_, selection_});
    restore(undo_.takeLast());
}

void DesignerDocument::redo() {
    if (redo_.isEmpty())
        return;
    undo_.append({current_, selection_});
    restore(redo_.takeLast());
}

void DesignerDocument::restore(const Step& step) {
    const bool wasModified = isModified();
    ReportTemplate restored;
    // Parses the stored XML into a fresh template, so the model is rebuilt from the same bytes
    // that were written.
    if (TemplateXml::read(step.xml, restored))
        report_ = std::move(restored);
    current_ = step.xml;
    // A restored state never merges with the edit that follows it.
    mergeKey_.clear();
    const DesignerSelection before = selection_;
    selection_ = step.selection;
    // The stored selection may name a band or object that the restored template no longer has.
    clampSelection();
    emit changed();
    if (!(before == selection_))
        emit selectionChanged();
    emit historyChanged();
    if (wasModified != isModified())
        emit modifiedChanged(isModified());
}

void DesignerDocument::clampSelection() {
    const DesignerSelection before = selection_;
    // A band past the end clears the whole selection. An object past the end of a valid band falls
    // back to selecting that band.
    if (selection_.band >= int(report_.bands.size()))
        selection_ = {};
    else if (selection_.band >= 0 && selection_.object >= int(report_.bands[selection_.band].objects.size()))
        selection_.object = -1;
    if (!(before == selection_))
        emit selectionChanged();
}

void DesignerDocument::select(DesignerSelection selection) {
    if (selection == selection_)
        return;
    selection_ = selection;
    // Changing the selection ends any merge, so the next edit starts a new undo step.
    mergeKey_.clear();
    clampSelection();
    emit selectionChanged();
}

const Band* DesignerDocument::selectedBand() const {
    // Relies on clampSelection keeping the band index in range.
    return selection_.band >= 0 ? &report_.bands[selection_.band] : nullptr;
}

const ReportObject* DesignerDocument::selectedObject() const {
    return selection_.isObject() ? &report_.bands[selection_.band].objects[selection_.object] : nullptr;
}

QString DesignerDocument::uniqueObjectName(const QString& prefix) const {
    // Names are compared without case. If Memo1 and memo2 exist, the prefix Memo gives Memo3.
    const QStringList names = report_.objectNames();
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!names.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

QString DesignerDocument::uniqueBandName(const QString& prefix) const {
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!const_cast<ReportTemplate&>(report_).findBand(name))
            return name;
    }
}

// Picks the insertion index from the band type and the currently selected band.
int DesignerDocument::insertionIndex(Band::Type type) const {
    const auto& bands = report_.bands;
    const int count = int(bands.size());
    const int selected = selection_.band;
    const auto selectedIs = [&](std::initializer_list<Band::Type> types) {
        return selected >= 0 && std::find(types.begin(), types.end(), bands[selected].type) != types.end();
    };
    // Group headers go right above the chosen data band (innermost), group footers right below.
    if (type == Band::Type::GroupHeader && selectedIs({Band::Type::MasterData, Band::Type::GroupHeader}))
        return selected + (bands[selected].type == Band::Type::GroupHeader ? 1 : 0);
    if (type == Band::Type::GroupFooter && selectedIs({Band::Type::MasterData, Band::Type::GroupFooter}))
        return selected + 1;
    // With no suitable selection, a group header goes before the first data band and a group
    // footer after the last one.
    if (type == Band::Type::GroupHeader)
        for (int i = 0; i < count; ++i)
            if (bands[i].type == Band::Type::MasterData)
                return i;
    if (type == Band::Type::GroupFooter)
        for (int i = count - 1; i >= 0; --i)
            if (bands[i].type == Band::Type::MasterData)
                return i + 1;
    // Otherwise after every band that reads before it.
    int index = 0;
    // Example: with bands [ReportTitle, PageHeader, MasterData, PageFooter], adding a
    // ReportSummary (rank 5) gives index 3, just before PageFooter (rank 6).
    for (int i = 0; i < count; ++i)
        if (rank(bands[i].type) <= rank(type))
            index = i + 1;
    return index;
}

int DesignerDocument::addBand(Band::Type type) {
    // The index and the name are worked out against the template as it is before the insert.
    const int index = insertionIndex(type);
    Band band;
    band.type = type;
    band.name = uniqueBandName(bandTypeName(type));
    band.height = defaultBandHeight(type);
    change([&](ReportTemplate& report) { report.bands.insert(report.bands.begin() + index, band); });
    select({index, -1});
    return index;
}

// Returns the new object's index in the band, or -1 for a band out of range. A negative x in
// position means no spot was given, so freeSpot chooses one.
int DesignerDocument::addObject(ReportObject::Kind kind, int band, QPointF position, const QString& text) {
    if (band < 0 || band >= int(report_.bands.size()))
        return -1;
    ReportObject object = newObject(kind);
    object.name = uniqueObjectName(objectPrefix(kind));
    object.text = text;
    const QPointF spot =
        position.x() >= 0 ? position : freeSpot(report_.bands[band], object, report_.page.printableWidth());
    object.left = tidy(std::max(0.0, spot.x()));
    object.top = tidy(std::max(0.0, spot.y()));
    // The object is appended, so its index is the current object count.
    const int index = int(report_.bands[band].objects.size());
    change([&](ReportTemplate& report) {
        Band& target = report.bands[band];
        target.objects.push_back(object);
        // The band grows so the object's bottom fits, and it never shrinks here.
        target.height = std::max(target.height, tidy(object.top + object.height));
    });
    select({band, index});
    return index;
}

void DesignerDocument::deleteSelection() {
    const DesignerSelection selected = selection_;
    if (selected.isPage())
        return;
    if (selected.isObject()) {
        // The selection moves to the band before the erase, so it never points at the erased
        // index, and the undo step records the band as selected.
        select({selected.band, -1});
        change([&](ReportTemplate& report) {
            auto& objects = report.bands[selected.band].objects;
            objects.erase(objects.begin() + selected.object);
        });
        return;
    }
    // The selection is cleared first for the same reason. Undo then restores the XML with nothing
    // selected.
    select({});
    change([&](ReportTemplate& report) { report.bands.erase(report.bands.begin() + selected.band); });
}

void DesignerDocument::nudgeSelection(double dx, double dy, double dw, double dh) {
    const DesignerSelection selected = selection_;
    if (!selected.isObject())
        return;
    // Arrow presses carry the key "nudge", so a run of them on one selection becomes a single undo
    // step. Position and size are clamped at 0 mm.
    change(
        [&](ReportTemplate& report) {
            ReportObject& object = report.bands[selected.band].objects[selected.object];
            object.left = tidy(std::max(0.0, object.left + dx));
            object.top = tidy(std::max(0.0, object.top + dy));
            object.width = tidy(std::max(0.0, object.width + dw));
            object.height = tidy(std::max(0.0, object.height + dh));
        },
        QStringLiteral("nudge"));
}

} // namespace report
