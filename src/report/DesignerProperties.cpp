/*
 * Shows the properties of the current selection (page, band or object) as a form of editors, one
 * form per selection. Each editor is tied to an accessor that reads and writes one field of the
 * template. User edits go through apply() into DesignerDocument::change with a key per property
 * and selection, so typing merges into one undo step. A refresher per editor copies the document's
 * value back without firing the editor's signals. refresh() runs those on every document change
 * and rebuilds the whole form when the selection or band type no longer matches the one it was
 * built for.
 */
#include "report/DesignerProperties.h"

#include "kit/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace report {

namespace {

// Maps a template to the struct that owns a field, so one path serves both the getter and the
// setter.
template <typename Owner> using OwnerOf = std::function<Owner&(ReportTemplate&)>;

// The getter casts away const only to reuse the owner function, and reads through it.
template <typename Owner, typename T> DesignerAccessor<T> member(OwnerOf<Owner> owner, T Owner::*field) {
    return {[owner, field](const ReportTemplate& r) { return owner(const_cast<ReportTemplate&>(r)).*field; },
            [owner, field](ReportTemplate& r, const T& v) { owner(r).*field = v; }};
}

// Stores an enum as an int so combo boxes can carry it as item data. The setter casts the int back
// to E.
template <typename Owner, typename E>
DesignerAccessor<int> enumMember(OwnerOf<Owner> owner, E Owner::*field) {
    return {
        [owner, field](const ReportTemplate& r) { return int(owner(const_cast<ReportTemplate&>(r)).*field); },
        [owner, field](ReportTemplate& r, const int& v) { owner(r).*field = E(v); }};
}

// An invalid colour shows as empty text, which leaves the editor's placeholder visible.
QString colourText(const QColor& colour) {
    return colour.isValid() ? colour.name() : QString();
}

// A dashed, transparent box shows that there is no colour.
void showSwatch(QLabel* swatch, const QColor& colour) {
    swatch->setStyleSheet(colour.isValid()
                              ? QStringLiteral("background:%1; border:1px solid #808080;").arg(colour.name())
                              : QStringLiteral("background:transparent; border:1px dashed #a0a0a0;"));
}

const QStringList& displayFormats() {
    // The empty first entry lets the format be cleared.
    static const QStringList formats = {QString(), QStringLiteral("0.00"), QStringLiteral("#,##0.00"),
                                        QStringLiteral("0"), QStringLiteral("dd/mm/yyyy")};
    return formats;
}

} // namespace

DesignerProperties::DesignerProperties(DesignerDocument* document, QWidget* parent)
    : QScrollArea(parent), document_(document) {
    setObjectName(QStringLiteral("DesignerProperties"));
    setAccessibleName(QStringLiteral("Propriétés"));
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A new selection needs different editors, so the form is rebuilt. A document change keeps the
    // editors and only refreshes their values.
    connect(document_, &DesignerDocument::selectionChanged, this, &DesignerProperties::rebuild);
    connect(document_, &DesignerDocument::changed, this, &DesignerProperties::refresh);
    rebuild();
}

void DesignerProperties::setDatasetNames(const QStringList& names) {
    datasetNames_ = names;
    rebuild();
}

void DesignerProperties::focusProperty(const QString& key) {
    if (!panel_)
        return;
    // Editors are named prop_ followed by their key, which is how a key finds its editor. An
    // unknown key does nothing.
    if (auto* editor = panel_->findChild<QWidget*>(QStringLiteral("prop_") + key))
        editor->setFocus(Qt::OtherFocusReason);
}

// The set of editors depends on what is selected and, for a band, on its type.
QString DesignerProperties::shapeOfSelection() const {
    // The result is "band/object", plus the band type name when a band is selected. Band 2 gives
    // "2/-1/" followed by its type name. A band whose type is changed therefore yields a different
    // shape and gets a new form.
    const DesignerSelection s = document_->selection();
    QString shape = QStringLiteral("%1/%2").arg(s.band).arg(s.object);
    if (const Band* band = document_->selectedBand())
        shape += QLatin1Char('/') + bandTypeName(band->type);
    return shape;
}

void DesignerProperties::rebuild() {
    // The refreshers capture editors of the old panel, which setWidget deletes below, so they must
    // go first.
    refreshers_.clear();
    panel_ = new QWidget;
    panel_->setObjectName(QStringLiteral("DesignerPropertyPanel"));
    auto* column = new QVBoxLayout(panel_);
    column->setContentsMargins(0, 0, 0, 0);
    form_ = new QFormLayout;
    column->addLayout(form_);
    column->addStretch(1); // rows stay together at the top
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form_->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form_->setContentsMargins(8, 6, 8, 8);
    const DesignerSelection s = document_->selection();
    if (s.isObject())
        buildObject(s.band, s.object);
    else if (s.isBand())
        buildBand(s.band);
    else
        buildPage();
    // Recorded before refresh() so that the refresh sees a matching shape and does not rebuild
    // again.
    builtShape_ = shapeOfSelection();
    setWidget(panel_); // deletes the previous panel
    refresh();
}

void DesignerProperties::refresh() {
    // An empty shape is set when a rebuild has been queued or the form is not built yet.
    if (builtShape_.isEmpty())
        return; // a rebuild is on its way
    if (shapeOfSelection() != builtShape_) {
        // Outside an editor's own edit (undo, a canvas drag), the form is rebuilt at once.
        if (!applying_) {
            rebuild();
            return;
        }
        // The edit came from one of the editors about to be replaced: rebuild once it is done.
        QMetaObject::invokeMethod(this, &DesignerProperties::rebuild, Qt::QueuedConnection);
        // Until the queued rebuild runs, further refreshes return early.
        builtShape_.clear();
        return;
    }
    for (const auto& refresher : refreshers_)
        refresher();
}

// Writes one value as an undo step. The merge key holds the property and the selection, so typing
// "abc" into the name of object 0 of band 1 sends three changes keyed prop:name:1:0, which make
// one step. applying_ tells refresh() that the change came from an editor.
template <typename T>
void DesignerProperties::apply(const QString& key, const Accessor<T>& value, const T& newValue) {
    const DesignerSelection s = document_->selection();
    applying_ = true;
    document_->change([&](ReportTemplate& report) { value.set(report, newValue); },
                      QStringLiteral("prop:%1:%2:%3").arg(key).arg(s.band).arg(s.object));
    applying_ = false;
}

// ---------------------------------------------------------------- rows

void DesignerProperties::addHeading(const QString& text) {
    auto* heading = new QLabel(text, panel_);
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    heading->setStyleSheet(QStringLiteral("padding-top:6px; color:#1f3b5c;"));
    form_->addRow(heading);
}

void DesignerProperties::addRow(const QString& label, QWidget* editor, QWidget* buddy) {
    auto* caption = new QLabel(label, panel_);
    caption->setBuddy(buddy ? buddy : editor);
    (buddy ? buddy : editor)->setAccessibleName(QString(label).remove(QLatin1Char('&')));
    form_->addRow(caption, editor);
}

void DesignerProperties::addText(const QString& key, const QString& label, Accessor<QString> value) {
    auto* edit = new QLineEdit(panel_);
    edit->setObjectName(QStringLiteral("prop_") + key);
    // textEdited fires only for user typing, not for setText in the refresher.
    connect(edit, &QLineEdit::textEdited, this,
            [this, key, value](const QString& text) { apply(key, value, text); });
    refreshers_.append([this, edit, value] {
        const QString text = value.get(document_->report());
        // The text is set only when it differs, so the cursor of the line being typed in is left
        // alone.
        if (edit->text() != text) {
            const QSignalBlocker block(edit);
            edit->setText(text);
        }
    });
    addRow(label, edit);
}

void DesignerProperties::addMultiline(const QString& key, const QString& label, Accessor<QString> value) {
    auto* edit = new QPlainTextEdit(panel_);
    edit->setObjectName(QStringLiteral("prop_") + key);
    // Tab leaves the box instead of inserting a tab character.
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 4 + 10);
    // textChanged also fires on setPlainText, which is why the refresher blocks signals.
    connect(edit, &QPlainTextEdit::textChanged, this,
            [this, key, value, edit] { apply(key, value, edit->toPlainText()); });
    refreshers_.append([this, edit, value] {
        const QString text = value.get(document_->report());
        if (edit->toPlainText() != text) {
            const QSignalBlocker block(edit);
            edit->setPlainText(text);
        }
    });
    addRow(label, edit);
}

void DesignerProperties::addEditableChoice(const QString& key, const QString& label, const QStringList& items,
                                           Accessor<QString> value) {
    auto* box = new QComboBox(panel_);
    box->setObjectName(QStringLiteral("prop_") + key);
    box->setEditable(true);
    // Typed text is applied to the template but never added to the drop-down list.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    box->addItems(items);
    connect(box, &QComboBox::currentTextChanged, this,
            [this, key, value](const QString& text) { apply(key, value, text); });
    refreshers_.append([this, box, value] {
        const QString text = value.get(document_->report());
        if (box->currentText() != text) {
            const QSignalBlocker block(box);
            // Selects the matching item, or none when the value is not listed, and then shows the
            // actual value as text.
            box->setCurrentIndex(box->findText(text));
            box->setEditText(text);
        }
    });
    addRow(label, box);
}

void DesignerProperties::addNumber(const QString& key, const QString& label, Accessor<double> value,
                                   double minimum, double maximum, const QString& suffix) {
    auto* spin = new QDoubleSpinBox(panel_);
    spin->setObjectName(QStringLiteral("prop_") + key);
    spin->setRange(minimum, maximum);
    spin->setDecimals(2);
    spin->setSingleStep(0.5);
    spin->setSuffix(suffix);
    // Each step of the arrows or each typed change is applied and merged into one undo step by its
    // key.
    connect(spin, &QDoubleSpinBox::valueChanged, this,
            [this, key, value](double v) { apply(key, value, v); });
    refreshers_.append([this, spin, value] {
        const double v = value.get(document_->report());
        // Adding 1 to both sides keeps the comparison meaningful near zero, where qFuzzyCompare
        // cannot judge a value against 0.
        if (!qFuzzyCompare(spin->value() + 1, v + 1)) {
            const QSignalBlocker block(spin);
            spin->setValue(v);
        }
    });
    addRow(label, spin);
}

void DesignerProperties::addBool(const QString& key, const QString& label, Accessor<bool> value) {
    auto* check = new QCheckBox(label, panel_);
    check->setObjectName(QStringLiteral("prop_") + key);
    connect(check, &QCheckBox::toggled, this, [this, key, value](bool on) { apply(key, value, on); });
    // The check box is always reset, under a signal blocker so that toggled does not write back.
    refreshers_.append([this, check, value] {
        const QSignalBlocker block(check);
        check->setChecked(value.get(document_->report()));
    });
    // The check box shows its own label, so the form caption stays empty.
    form_->addRow(QString(), check);
}

void DesignerProperties::addChoice(const QString& key, const QString& label, const Choices& choices,
                                   Accessor<int> value) {
    auto* box = new QComboBox(panel_);
    box->setObjectName(QStringLiteral("prop_") + key);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    for (const auto& [text, data] : choices)
        box->addItem(text, data);
    // activated fires only on a user choice, so setting the index in the refresher writes nothing
    // back.
    connect(box, &QComboBox::activated, this,
            [this, key, value, box](int index) { apply(key, value, box->itemData(index).toInt()); });
    refreshers_.append([this, box, value] {
        const QSignalBlocker block(box);
        // A value with no matching item, such as a paper that is not in the list (-1), leaves the
        // box with no selection.
        box->setCurrentIndex(box->findData(value.get(document_->report())));
    });
    addRow(label, box);
}

void DesignerProperties::addColour(const QString& key, const QString& label, Accessor<QColor> value,
                                   bool optional) {
    auto* row = new QWidget(panel_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* swatch = new QLabel(row);
    swatch->setFixedSize(18, 18);
    auto* edit = new QLineEdit(row);
    edit->setObjectName(QStringLiteral("prop_") + key);
    edit->setPlaceholderText(optional ? QStringLiteral("aucune") : QStringLiteral("#000000"));
    edit->setToolTip(QStringLiteral("Nom ou code de couleur, par exemple #d9d9d9 ou navy"));
    layout->addWidget(swatch);
    layout->addWidget(edit, 1);
    // An invalid name is ignored until it becomes valid. Empty text clears the colour only where a
    // colour is optional.
    connect(edit, &QLineEdit::textEdited, this, [this, key, value, optional](const QString& text) {
        const QString typed = text.trimmed();
        if (typed.isEmpty() && optional)
            apply(key, value, QColor());
        else if (QColor::isValidColorName(typed))
            apply(key, value, QColor::fromString(typed));
    });
    refreshers_.append([this, edit, swatch, value] {
        const QColor colour = value.get(document_->report());
        showSwatch(swatch, colour);
        // The typed text is compared as a colour, so a name such as navy is kept as typed rather
        // than rewritten to its #rrggbb form.
        const QColor shown = QColor::isValidColorName(edit->text().trimmed())
                                 ? QColor::fromString(edit->text().trimmed())
                                 : QColor();
        if (shown != colour) {
            const QSignalBlocker block(edit);
            edit->setText(colourText(colour));
        }
    });
    addRow(label, row, edit);
}

void DesignerProperties::addPictureFile(const QString& key, const QString& label, Accessor<QString> value) {
    auto* row = new QWidget(panel_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* edit = new QLineEdit(row);
    edit->setObjectName(QStringLiteral("prop_") + key);
    auto* browse = new QToolButton(row);
    browse->setObjectName(QStringLiteral("prop_") + key + QStringLiteral("_choose"));
    browse->setText(QStringLiteral("…"));
    browse->setToolTip(QStringLiteral("Choisir le fichier image"));
    browse->setAccessibleName(browse->toolTip());
    layout->addWidget(edit, 1);
    layout->addWidget(browse);
    connect(edit, &QLineEdit::textEdited, this,
            [this, key, value](const QString& text) { apply(key, value, text); });
    connect(browse, &QToolButton::clicked, this, [this, key, value] {
        const QString chosen =
            kit::dialogs().openFile(this, QStringLiteral("Choisir une image"), templateFolder_,
                                    QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif)"));
        if (chosen.isEmpty())
            return;
        // Kept relative to the template, so the folder can move with its pictures.
        const QString relative =
            templateFolder_.isEmpty()
                ? chosen
                : QDir(templateFolder_).relativeFilePath(QFileInfo(chosen).absoluteFilePath());
        apply(key, value, relative);
        // A picked file stands as its own undo step, apart from any typing that follows in the
        // path box.
        document_->endMerge();
    });
    refreshers_.append([this, edit, value] {
        const QString text = value.get(document_->report());
        if (edit->text() != text) {
            const QSignalBlocker block(edit);
            edit->setText(text);
        }
    });
    addRow(label, row, edit);
}

// ---------------------------------------------------------------- what each selection shows

void DesignerProperties::buildPage() {
    const OwnerOf<PageSetup> page = [](ReportTemplate& r) -> PageSetup& { return r.page; };
    const OwnerOf<ReportTemplate> report = [](ReportTemplate& r) -> ReportTemplate& { return r; };

    addHeading(QStringLiteral("Page"));
    const QStringList papers = {QStringLiteral("A4"),     QStringLiteral("A3"),    QStringLiteral("A5"),
                                QStringLiteral("Letter"), QStringLiteral("Legal"), QStringLiteral("Custom")};
    Choices paperChoices;
    for (int i = 0; i < papers.size(); ++i)
        paperChoices.append({i == papers.size() - 1 ? QStringLiteral("Personnalisé") : papers[i], i});
    addChoice(QStringLiteral("paper"), QStringLiteral("Papier"), paperChoices,
              {[papers](const ReportTemplate& r) { return int(papers.indexOf(r.page.paper)); },
               [papers](ReportTemplate& r, const int& i) {
                   // Whenever setNamedPaper rejects the name, the paper is recorded as Custom.
                   if (!r.page.setNamedPaper(papers.value(i)))
                       r.page.paper = QStringLiteral("Custom");
               }});
    // Typing a size makes the paper a custom one.
    const auto sizeAccessor = [](double PageSetup::*field) -> DesignerAccessor<double> {
        return {[field](const ReportTemplate& r) { return r.page.*field; },
                [field](ReportTemplate& r, const double& v) {
                    r.page.*field = v;
                    if (r.page.namedPaperSize(r.page.paper) != QSizeF(r.page.paperWidth, r.page.paperHeight))
                        r.page.paper = QStringLiteral("Custom");
                }};
    };
    addNumber(QStringLiteral("paperWidth"), QStringLiteral("Largeur du papier"),
              sizeAccessor(&PageSetup::paperWidth), 10, 2000);
    addNumber(QStringLiteral("paperHeight"), QStringLiteral("Hauteur du papier"),
              sizeAccessor(&PageSetup::paperHeight), 10, 2000);
    addChoice(QStringLiteral("orientation"), QStringLiteral("Orientation"),
              {{QStringLiteral("Portrait"), int(PageSetup::Orientation::Portrait)},
               {QStringLiteral("Paysage"), int(PageSetup::Orientation::Landscape)}},
              enumMember(page, &PageSetup::orientation));
    addNumber(QStringLiteral("leftMargin"), QStringLiteral("Marge gauche"),
              member(page, &PageSetup::leftMargin), 0, 200);
    addNumber(QStringLiteral("topMargin"), QStringLiteral("Marge haute"), member(page, &PageSetup::topMargin),
              0, 200);
    addNumber(QStringLiteral("rightMargin"), QStringLiteral("Marge droite"),
              member(page, &PageSetup::rightMargin), 0, 200);
    addNumber(QStringLiteral("bottomMargin"), QStringLiteral("Marge basse"),
              member(page, &PageSetup::bottomMargin), 0, 200);

    addHeading(QStringLiteral("Rapport"));
    addText(QStringLiteral("reportName"), QStringLiteral("Nom"), member(report, &ReportTemplate::name));
    addMultiline(QStringLiteral("script"), QStringLiteral("Script"), member(report, &ReportTemplate::script));
}

void DesignerProperties::buildBand(int index) {
    const OwnerOf<Band> band = [index](ReportTemplate& r) -> Band& { return r.bands[index]; };
    // The type is read once. Changing it through the Type box changes shapeOfSelection, and the
    // rebuild then adds or drops the dataset, filter and condition rows.
    const Band::Type type = document_->report().bands[index].type;

    addHeading(QStringLiteral("Bande"));
    Choices types;
    for (Band::Type t : designerBandTypes())
        types.append({bandTypeCaption(t), int(t)});
    addChoice(QStringLiteral("type"), QStringLiteral("Type"), types, enumMember(band, &Band::type));
    addText(QStringLiteral("name"), QStringLiteral("Nom"), member(band, &Band::name));
    addNumber(QStringLiteral("height"), QStringLiteral("Hauteur"), member(band, &Band::height), 0, 2000);
    if (type == Band::Type::MasterData) {
        QStringList names = datasetNames_;
        // The empty first entry lets a data band be left without a dataset.
        names.prepend(QString());
        addEditableChoice(QStringLiteral("dataset"), QStringLiteral("Jeu de données"), names,
                          member(band, &Band::dataset));
        addText(QStringLiteral("filter"), QStringLiteral("Filtre"), member(band, &Band::filter));
    }
    if (type == Band::Type::GroupHeader)
        addText(QStringLiteral("condition"), QStringLiteral("Expression du groupe"),
                member(band, &Band::condition));

    addHeading(QStringLiteral("Impression"));
    addBool(QStringLiteral("canGrow"), QStringLiteral("Peut grandir"), member(band, &Band::canGrow));
    addBool(QStringLiteral("keepTogether"), QStringLiteral("Garder ensemble"),
            member(band, &Band::keepTogether));
    addBool(QStringLiteral("startNewPage"), QStringLiteral("Commencer une nouvelle page"),
            member(band, &Band::startNewPage));
    addBool(QStringLiteral("repeatOnEveryPage"), QStringLiteral("Répéter sur chaque page"),
            member(band, &Band::repeatOnEveryPage));
    addBool(QStringLiteral("allowSplit"), QStringLiteral("Autoriser la coupure"),
            member(band, &Band::allowSplit));
}

void DesignerProperties::buildObject(int bandIndex, int objectIndex) {
    // The indices are fixed when the form is built, and each selection change rebuilds the form
    // before they can go stale.
    const OwnerOf<ReportObject> object = [bandIndex, objectIndex](ReportTemplate& r) -> ReportObject& {
        return r.bands[bandIndex].objects[objectIndex];
    };
    const OwnerOf<FontSpec> font = [object](ReportTemplate& r) -> FontSpec& { return object(r).font; };
    const OwnerOf<Frame> frame = [object](ReportTemplate& r) -> Frame& { return object(r).frame; };
    const ReportObject::Kind kind = document_->report().bands[bandIndex].objects[objectIndex].kind;
    // Both plain and rich text get the text, format, alignment and font rows.
    const bool textual = kind == ReportObject::Kind::Text || kind == ReportObject::Kind::RichText;

    addHeading(QStringLiteral("Général"));
    addText(QStringLiteral("name"), QStringLiteral("Nom"), member(object, &ReportObject::name));
    addNumber(QStringLiteral("left"), QStringLiteral("Gauche"), member(object, &ReportObject::left));
    addNumber(QStringLiteral("top"), QStringLiteral("Haut"), member(object, &ReportObject::top));
    addNumber(QStringLiteral("width"), QStringLiteral("Largeur"), member(object, &ReportObject::width));
    addNumber(QStringLiteral("height"), QStringLiteral("Hauteur"), member(object, &ReportObject::height));
    addBool(QStringLiteral("visible"), QStringLiteral("Visible"), member(object, &ReportObject::visible));

    if (textual) {
        addHeading(QStringLiteral("Texte"));
        addMultiline(QStringLiteral("text"),
                     kind == ReportObject::Kind::RichText ? QStringLiteral("Texte (HTML)")
                                                          : QStringLiteral("Texte"),
                     member(object, &ReportObject::text));
        addEditableChoice(QStringLiteral("displayFormat"), QStringLiteral("Format d'affichage"),
                          displayFormats(), member(object, &ReportObject::displayFormat));
        addChoice(QStringLiteral("hAlign"), QStringLiteral("Alignement horizontal"),
                  {{QStringLiteral("Gauche"), int(ReportObject::HAlign::Left)},
                   {QStringLiteral("Centré"), int(ReportObject::HAlign::Center)},
                   {QStringLiteral("Droite"), int(ReportObject::HAlign::Right)},
                   {QStringLiteral("Justifié"), int(ReportObject::HAlign::Justify)}},
                  enumMember(object, &ReportObject::hAlign));
        addChoice(QStringLiteral("vAlign"), QStringLiteral("Alignement vertical"),
                  {{QStringLiteral("Haut"), int(ReportObject::VAlign::Top)},
                   {QStringLiteral("Milieu"), int(ReportObject::VAlign::Center)},
                   {QStringLiteral("Bas"), int(ReportObject::VAlign::Bottom)}},
                  enumMember(object, &ReportObject::vAlign));
        addBool(QStringLiteral("wordWrap"), QStringLiteral("Retour à la ligne"),
                member(object, &ReportObject::wordWrap));
        addBool(QStringLiteral("canGrow"), QStringLiteral("Peut grandir"),
                member(object, &ReportObject::canGrow));
        addBool(QStringLiteral("shrinkToFit"), QStringLiteral("Réduire pour tenir"),
                member(object, &ReportObject::shrinkToFit));

        addHeading(QStringLiteral("Police"));
        addEditableChoice(QStringLiteral("fontFamily"), QStringLiteral("Famille"), QFontDatabase::families(),
                          member(font, &FontSpec::family));
        addNumber(QStringLiteral("fontSize"), QStringLiteral("Taille"), member(font, &FontSpec::size), 1, 200,
                  QStringLiteral(" pt"));
        addBool(QStringLiteral("bold"), QStringLiteral("Gras"), member(font, &FontSpec::bold));
        addBool(QStringLiteral("italic"), QStringLiteral("Italique"), member(font, &FontSpec::italic));
        addBool(QStringLiteral("underline"), QStringLiteral("Souligné"), member(font, &FontSpec::underline));
        addColour(QStringLiteral("textColor"), QStringLiteral("Couleur du texte"),
                  member(object, &ReportObject::textColor), false);
    }
    if (kind == ReportObject::Kind::Picture) {
        addHeading(QStringLiteral("Image"));
        // For a picture, the text field holds the expression of the image field.
        addText(QStringLiteral("text"), QStringLiteral("Champ image"), member(object, &ReportObject::text));
        addPictureFile(QStringLiteral("file"), QStringLiteral("Fichier"),
                       member(object, &ReportObject::file));
        addBool(QStringLiteral("keepAspect"), QStringLiteral("Conserver les proportions"),
                member(object, &ReportObject::keepAspect));
    }
    if (kind == ReportObject::Kind::Line) {
        addHeading(QStringLiteral("Trait"));
        addNumber(QStringLiteral("lineWidth"), QStringLiteral("Épaisseur"),
                  member(object, &ReportObject::lineWidth), 0, 20);
        addColour(QStringLiteral("lineColor"), QStringLiteral("Couleur"),
                  member(object, &ReportObject::lineColor), false);
        // Lines stop here, without the stretch, shift, fill or frame rows that the other kinds
        // get.
        return;
    }
    addBool(QStringLiteral("stretch"), QStringLiteral("Étirer à la bande"),
            member(object, &ReportObject::stretch));
    addBool(QStringLiteral("shiftWhenOverlapped"), QStringLiteral("Descendre seulement sous ce qui grandit"),
            member(object, &ReportObject::shiftWhenOverlapped));

    addHeading(QStringLiteral("Fond et cadre"));
    addColour(QStringLiteral("fill"), QStringLiteral("Fond"), member(object, &ReportObject::fill), true);
    addBool(QStringLiteral("frameLeft"), QStringLiteral("Cadre à gauche"), member(frame, &Frame::left));
    addBool(QStringLiteral("frameTop"), QStringLiteral("Cadre en haut"), member(frame, &Frame::top));
    addBool(QStringLiteral("frameRight"), QStringLiteral("Cadre à droite"), member(frame, &Frame::right));
    addBool(QStringLiteral("frameBottom"), QStringLiteral("Cadre en bas"), member(frame, &Frame::bottom));
    addNumber(QStringLiteral("frameWidth"), QStringLiteral("Épaisseur du cadre"),
              member(frame, &Frame::width), 0, 20);
    addColour(QStringLiteral("frameColor"), QStringLiteral("Couleur du cadre"), member(frame, &Frame::color),
              false);
}

} // namespace report
