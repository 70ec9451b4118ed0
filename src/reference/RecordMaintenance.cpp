#include "reference/RecordMaintenance.h"

#include "core/DeletionPassword.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/StoredProc.h"
#include "dataaccess/Transaction.h"
#include "journal/HistoryButton.h"
#include "kit/ChoiceBox.h"
#include "kit/DialogService.h"
#include "kit/EnterChain.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/ImportDialog.h"
#include "kit/LookupCombo.h"
#include "kit/TextBox.h"
#include "reference/RecordImport.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

namespace reference {

namespace {

const QColor buttonBarColour(13, 51, 89);
const QColor entryPanelColour(201, 215, 222);
// Past this many imported rows one re-read of the list costs less than a read per row.
constexpr int kRowsAddedOneByOne = 50;

QPushButton* barButton(const QString& caption, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    // Enter belongs to the entry boxes: no button of these screens is a default button.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumWidth(96);
    return button;
}

QFrame* colouredFrame(const QString& objectName, const QColor& colour, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, colour);
    frame->setPalette(palette);
    return frame;
}

} // namespace

// One place of the button bar shared by two buttons, of which at most one is shown.
class SharedPlace : public QWidget {
public:
    SharedPlace(QPushButton* first, QPushButton* second, QWidget* parent)
        : QWidget(parent), layout_(new QStackedLayout(this)), empty_(new QWidget(this)) {
        layout_->addWidget(empty_);
        layout_->addWidget(first);
        layout_->addWidget(second);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void show(QPushButton* button) { layout_->setCurrentWidget(button); }
    void showNone() { layout_->setCurrentWidget(empty_); }

private:
    QStackedLayout* layout_;
    QWidget* empty_;
};

RecordMaintenanceScreen::RecordMaintenanceScreen(da::Connection& connection, ScreenDescription description,
                                                 QWidget* parent)
    : QDialog(parent), description_(std::move(description)), connection_(connection) {
    setObjectName(description_.className);
    setWindowTitle(description_.windowCaption);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(description_.size);
    setFont(QFont(QStringLiteral("Carlito"), 11));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildButtonBar(layout);
    buildEntryPanel(layout);
    buildList(layout);
    buildBottomBar(layout);

    editId_ = new QLineEdit(this);
    editId_->setObjectName(QStringLiteral("EditId"));
    editId_->hide();

    entry_ = new kit::EntryController(
        this, {.canModify = [this] { return !editId_->text().isEmpty(); },
               .prepareNew = [this] { prepareNew(); },
               .prepareModify = [this] { test_ = 1; },
               .check = [this] { return checkRequiredLookups(); },
               .write = [this] { return write(); },
               .afterSave =
                   [this] {
                       endEntry();
                       showSavedRow(savedKey_);
                   },
               .afterCancel = [this] { endEntry(); },
               .showState = [this](auto state, auto previous) { showState(state, previous); }});
    entry_->showState();
    openData();
    grid_->view()->setFocus(Qt::OtherFocusReason);
}

RecordMaintenanceScreen::~RecordMaintenanceScreen() = default;

void RecordMaintenanceScreen::buildButtonBar(QLayout* into) {
    QFrame* bar = colouredFrame(QStringLiteral("buttonBar"), buttonBarColour, this);
    bar->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background-color: rgb(29, 78, 128); border: 1px solid rgb(88, 128, 168);"
        " border-radius: 3px; padding: 6px 14px; font-weight: bold; }"
        "QPushButton:hover { background-color: rgb(45, 104, 163); }"
        "QPushButton:pressed { background-color: rgb(20, 60, 100); }"
        "QPushButton:focus { border: 2px solid rgb(255, 214, 90); }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 8, 10, 8);

    auto* header = new QLabel(description_.headerCaption, bar);
    header->setObjectName(QStringLiteral("headerLabel"));
    QFont headerFont(QStringLiteral("Carlito"), 18, QFont::Bold);
    header->setFont(headerFont);
    header->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(header);
    row->addStretch(1);

    newButton_ = barButton(tr("Nouveau"), QStringLiteral("cxButtonNouveau"), bar);
    modifyButton_ = barButton(tr("Modifier"), QStringLiteral("cxButtonModifier"), bar);
    saveButton_ = barButton(tr("Valider"), QStringLiteral("cxButtonValider"), bar);
    cancelButton_ = barButton(tr("Annuler"), QStringLiteral("cxButtonAnnuler"), bar);
    closeButton_ = barButton(tr("Fermer"), QStringLiteral("cxButtonFermer"), bar);
    modifyOrSave_ = new SharedPlace(modifyButton_, saveButton_, bar);
    cancelOrClose_ = new SharedPlace(cancelButton_, closeButton_, bar);
    row->addWidget(newButton_);
    row->addWidget(modifyOrSave_);
    row->addWidget(cancelOrClose_);

    connect(newButton_, &QPushButton::clicked, this, &RecordMaintenanceScreen::newRecord);
    connect(modifyButton_, &QPushButton::clicked, this, &RecordMaintenanceScreen::modifyRecord);
    connect(saveButton_, &QPushButton::clicked, this, &RecordMaintenanceScreen::saveRecord);
    connect(cancelButton_, &QPushButton::clicked, this, &RecordMaintenanceScreen::cancelEntry);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
    into->addWidget(bar);
}

void RecordMaintenanceScreen::buildEntryPanel(QLayout* into) {
    entryPanel_ = colouredFrame(QStringLiteral("entryPanel"), entryPanelColour, this);
    // A disabled panel still shows its values plainly: they are the selected record.
    QPalette readable = entryPanel_->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        readable.setColor(QPalette::Disabled, role, readable.color(QPalette::Active, role));
    entryPanel_->setPalette(readable);
    auto* grid = new QGridLayout(entryPanel_);
    grid->setContentsMargins(14, 10, 14, 12);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(description_.captions == CaptionPlacement::Above ? 2 : 6);
    const bool above = description_.captions == CaptionPlacement::Above;

    for (const EntryField& field : std::as_const(description_.fields))
        createBox(field);

    for (const EntryField& field : std::as_const(description_.fields)) {
        if (!field.inCaptionOf.isEmpty())
            continue;
        QWidget* box = fields_.box(field.column);
        QWidget* caption = nullptr;
        // A box standing in this field's caption place takes the label's place.
        for (const EntryField& other : std::as_const(description_.fields))
            if (other.inCaptionOf == field.column)
                caption = fields_.box(other.column);
        if (!caption && !field.caption.isEmpty()) {
            auto* label = new QLabel(field.caption, entryPanel_);
            label->setObjectName(QStringLiteral("Label_") + field.column);
            label->setBuddy(box);
            caption = label;
        }
        auto* cell = new QHBoxLayout;
        cell->setSpacing(4);
        cell->addWidget(box, 1);
        cells_.insert(field.column, cell);
        if (above) {
            if (caption)
                grid->addWidget(caption, 2 * field.row, field.col, 1, field.span,
                                Qt::AlignLeft | Qt::AlignBottom);
            grid->addLayout(cell, 2 * field.row + 1, field.col, 1, field.span);
        } else {
            if (caption)
                grid->addWidget(caption, field.row, 2 * field.col, Qt::AlignRight | Qt::AlignVCenter);
            grid->addLayout(cell, field.row, 2 * field.col + 1, 1, 2 * field.span - 1);
        }
    }
    for (int c = 0; c < description_.panelColumns; ++c)
        grid->setColumnStretch(above ? c : 2 * c + 1, 1);

    QList<QWidget*> order;
    for (const QString& column : std::as_const(description_.enterOrder))
        order << fields_.box(column);
    enterChain_ = new kit::EnterChain(order, this);
    into->addWidget(entryPanel_);
}

QWidget* RecordMaintenanceScreen::createBox(const EntryField& field) {
    QWidget* box = nullptr;
    kit::FieldBinder::Binding* binding = nullptr;
    // Every text is held to its column's width, so no save is refused for its length.
    switch (field.kind) {
    case FieldKind::Text: {
        auto* text = new kit::TextBox(entryPanel_);
        text->setCapitals(field.capitals);
        kit::limitToColumn(text, connection_, description_.table, field.column);
        binding = &fields_.bindText(field.column, text);
        box = text;
        break;
    }
    case FieldKind::Choice: {
        auto* choice = new kit::ChoiceBox(field.choices, entryPanel_);
        kit::limitToColumn(choice->lineEdit(), connection_, description_.table, field.column);
        choice->setText(field.initialText);
        binding = &fields_.bindChoice(field.column, choice);
        box = choice;
        break;
    }
    case FieldKind::Lookup: {
        auto* lookupList =
            new da::Dataset(&connection_, QStringLiteral("lookup_") + field.column, field.lookup.sql, this);
        lookupList->setKeyFields({field.lookup.keyField});
        lookupLists_.insert(field.column, lookupList);
        auto* combo = new kit::LookupCombo(entryPanel_);
        combo->setDataset(lookupList, field.lookup.displayField, field.lookup.keyField);
        lookups_.insert(field.column, combo);
        binding = &fields_.bindLookup(field.column, combo);
        box = combo;
        break;
    }
    }
    binding->keepOnNew(field.kept);
    if (field.textOnNew)
        binding->onNew(*field.textOnNew);
    box->setObjectName(field.column);
    box->setAccessibleName(field.accessibleName.isEmpty() ? field.caption : field.accessibleName);
    return box;
}

void RecordMaintenanceScreen::buildList(QLayout* into) {
    list_ = new da::Dataset(&connection_, description_.table, description_.listSql, this);
    list_->setKeyFields({description_.keyColumn});
    grid_ = new kit::Grid(this);
    grid_->setObjectName(QStringLiteral("cxGrid1"));
    grid_->setDataset(list_);
    grid_->setColumns(description_.listColumns);
    grid_->setAutoWidth(true);
    grid_->setFilterRowVisible(description_.filterRow);
    grid_->setFilterPrompt(tr("Recherche ici ..."));
    if (description_.rowCount)
        grid_->setSummaries({{description_.keyColumn, kit::GridSummary::Count, {}}});
    connect(list_, &da::Dataset::currentRowChanged, this, &RecordMaintenanceScreen::showSelectedRow);
    connect(grid_, &kit::Grid::rowClicked, this, &RecordMaintenanceScreen::showSelectedRow);

    auto* holder = new QWidget(this);
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(6, 6, 6, 6);
    margins->addWidget(grid_);
    into->addWidget(holder);
    static_cast<QVBoxLayout*>(into)->setStretchFactor(holder, 1);
}

void RecordMaintenanceScreen::buildBottomBar(QLayout* into) {
    QFrame* bar = colouredFrame(QStringLiteral("bottomBar"), buttonBarColour, this);
    bar->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background-color: rgb(29, 78, 128); border: 1px solid rgb(88, 128, 168);"
        " border-radius: 3px; padding: 5px 14px; font-weight: bold; }"
        "QPushButton:hover { background-color: rgb(45, 104, 163); }"
        "QPushButton:focus { border: 2px solid rgb(255, 214, 90); }"));
    bottomLayout_ = new QHBoxLayout(bar);
    bottomLayout_->setContentsMargins(8, 6, 8, 6);
    deleteButton_ = barButton(description_.deleteButtonCaption, QStringLiteral("cxButtonSupprimer"), bar);
    connect(deleteButton_, &QPushButton::clicked, this, &RecordMaintenanceScreen::deleteRecord);
    bottomLayout_->addWidget(deleteButton_);
    bottomLayout_->addStretch();
    importButton_ = barButton(tr("Importer…"), QStringLiteral("importButton"), bar);
    importButton_->setToolTip(
        tr("Ajouter les enregistrements d'un classeur (XLSX, ODS, XLS) ou d'un fichier CSV"));
    connect(importButton_, &QPushButton::clicked, this, &RecordMaintenanceScreen::importRecords);
    bottomLayout_->addWidget(importButton_);
    auto* history = new journal::HistoryButton(
        connection_, description_.table, [this] { return list_->field(description_.keyColumn); }, bar);
    history->setMinimumWidth(96);
    connect(list_, &da::Dataset::currentRowChanged, history, &journal::HistoryButton::refresh);
    bottomLayout_->addWidget(history);
    into->addWidget(bar);
}

void RecordMaintenanceScreen::placeBeside(const QString& column, QWidget* widget) {
    if (QHBoxLayout* cell = cells_.value(column))
        cell->addWidget(widget);
}

QPushButton* RecordMaintenanceScreen::addBottomButton(const QString& caption, const QString& objectName) {
    QPushButton* button = barButton(caption, objectName, deleteButton_->parentWidget());
    bottomLayout_->insertWidget(bottomLayout_->indexOf(deleteButton_) + 1, button);
    return button;
}

void RecordMaintenanceScreen::openData() {
    kit::ErrorDisplay::run(
        [this] {
            // The lookups show nothing until a record is shown or a choice is made.
            for (da::Dataset* lookupList : std::as_const(lookupLists_))
                lookupList->open();
            list_->open();
        },
        this);
}

QString RecordMaintenanceScreen::hiddenId() const {
    return editId_->text();
}

RecordMaintenanceScreen::Mode RecordMaintenanceScreen::mode() const {
    switch (entry_->entryKind()) {
    case kit::EntryController::State::New:
        return Mode::Entering;
    case kit::EntryController::State::Modify:
        return Mode::Modifying;
    default:
        return Mode::Browsing;
    }
}

// Selecting a row: the entry panel shows the row and "Modifier" is offered.
void RecordMaintenanceScreen::showSelectedRow() {
    // While a new record is typed the list is locked; a re-read (after a deletion) must not
    // overwrite what was typed.
    if (mode() == Mode::Entering)
        return;
    const bool browsing = mode() == Mode::Browsing;
    const int row = list_->currentRow();
    if (row < 0) {
        if (browsing) {
            modifyOrSave_->showNone();
            editId_->clear();
        }
        return;
    }
    if (browsing)
        modifyOrSave_->show(modifyButton_);
    editId_->setText(list_->text(description_.keyColumn));
    fields_.load(*list_);
}

void RecordMaintenanceScreen::showState(kit::EntryController::State state,
                                        kit::EntryController::State previous) {
    using State = kit::EntryController::State;
    // An import adds records beside the list: not while one is being typed.
    importButton_->setEnabled(state == State::Browsing);
    switch (state) {
    case State::Browsing:
        newButton_->show();
        modifyOrSave_->showNone();
        cancelOrClose_->show(closeButton_);
        entryPanel_->setEnabled(false);
        grid_->setLocked(false);
        break;
    case State::New:
    case State::Modify:
        // A new record locks the list; the selected record's may move along it.
        if (state == State::New)
            grid_->setLocked(true);
        newButton_->hide();
        modifyOrSave_->show(saveButton_);
        cancelOrClose_->show(cancelButton_);
        entryPanel_->setEnabled(true);
        if (previous == State::Browsing) {
            const QString& first =
                state == State::New ? description_.firstFieldOnNew : description_.firstFieldOnModify;
            if (QWidget* box = field(first))
                box->setFocus(Qt::OtherFocusReason);
        }
        break;
    case State::Saving:
        break;
    }
}

// The fields that "Nouveau" keeps keep what the user saw, not what the last row holds.
void RecordMaintenanceScreen::prepareNew() {
    const QVariantHash kept = fields_.keptValues();
    if (description_.newMovesToLastRow && grid_->visibleRowCount() > 0) {
        list_->setCurrentRow(grid_->model()->sourceRow(grid_->visibleRowCount() - 1));
        showSelectedRow();
    }
    fields_.show(kept);
    test_ = 0;
    editId_->clear();
    fields_.clearForNew();
}

void RecordMaintenanceScreen::endEntry() {
    grid_->view()->setFocus(Qt::OtherFocusReason);
    editId_->clear();
    fields_.clearUnkept();
}

void RecordMaintenanceScreen::newRecord() {
    entry_->newRecord();
}

void RecordMaintenanceScreen::modifyRecord() {
    entry_->modify();
}

bool RecordMaintenanceScreen::checkRequiredLookups() {
    for (const EntryField& field : std::as_const(description_.fields)) {
        if (field.kind != FieldKind::Lookup || field.lookup.requiredMessage.isEmpty())
            continue;
        if (lookup(field.column)->isEmpty()) {
            QWidget* box = this->field(field.column);
            box->setFocus(Qt::OtherFocusReason);
            kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(),
                                   field.lookup.requiredMessage);
            box->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

bool RecordMaintenanceScreen::write() {
    const bool inserting = test_ == 0;
    da::StoredProc procedure(connection_,
                             inserting ? description_.insertProcedure() : description_.updateProcedure());
    fields_.applyTo(procedure);
    QVariant key;
    if (!inserting) {
        bool numeric = false;
        const int id = editId_->text().toInt(&numeric);
        key = numeric ? QVariant(id) : QVariant(QMetaType::fromType<int>());
        procedure.set(description_.keyColumn, key);
    }
    const QVariantHash outputs = procedure.execute();
    savedKey_ = inserting ? outputs.value(QStringLiteral("NOUVELLE_CLE")) : key;
    return true;
}

void RecordMaintenanceScreen::saveRecord() {
    entry_->save();
}

// The list is read again and shows the saved record: the row of the key the insert returned
// or of the key that was updated (never "the last row", which the database does not promise).
void RecordMaintenanceScreen::showSavedRow(const QVariant& key) {
    if (!kit::ErrorDisplay::run([this] { list_->refresh(); }, this))
        return;
    const int row = list_->find({{description_.keyColumn, key}});
    if (row < 0)
        return;
    if (grid_->model()->rowOf(row) < 0)
        grid_->setFilterText(QString()); // the filter must not hide what was just saved
    list_->setCurrentRow(row);
    showSelectedRow();
}

void RecordMaintenanceScreen::cancelEntry() {
    entry_->cancel();
}

void RecordMaintenanceScreen::deleteRecord() {
    const int row = grid_->selectedSourceRow();
    if (row < 0 || list_->isEmpty())
        return;
    const QVariant key = list_->value(row, description_.keyColumn);
    if (!askDeletionPassword(this, description_.deletionTitle))
        return;
    // The user confirms knowing which records would be left pointing at nothing.
    QList<Use> uses;
    if (!kit::ErrorDisplay::run([&] { uses = usesOf(key); }, this))
        return;
    const QString used = usesSentence(description_.usedBy, uses);
    const QString question = used.isEmpty() ? description_.deletionQuestion
                                            : used + QStringLiteral("\n\n") + description_.deletionQuestion;
    if (kit::dialogs().message(this, kit::DialogService::Icon::Question, tr("Confirmation"), question,
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    kit::ErrorDisplay::run(
        [&] {
            {
                da::Transaction transaction(connection_);
                da::StoredProc(connection_, description_.deleteProcedure())
                    .set(description_.keyColumn, key)
                    .execute();
                removeDependents(key);
                transaction.commit();
            }
            list_->refresh();
        },
        this);
}

void RecordMaintenanceScreen::setImportAllowed(bool allowed) {
    importButton_->setVisible(allowed);
}

void RecordMaintenanceScreen::importRecords() {
    if (mode() != Mode::Browsing || importButton_->isHidden())
        return;
    auto target = std::make_unique<RecordImport>(connection_, description_);
    RecordImport* records = target.get();
    kit::ImportDialog dialog(connection_, std::move(target),
                             tr("Importer – %1").arg(description_.windowCaption), this);
    dialog.exec();
    if (dialog.importedCount() == 0)
        return;
    kit::ErrorDisplay::run(
        [&] {
            if (records->createdLookupRows())
                for (da::Dataset* lookupList : std::as_const(lookupLists_))
                    lookupList->refresh();
            // A few rows are added to the list one by one; a long list is read again at once.
            const QVariantList& keys = records->writtenKeys();
            if (keys.size() <= kRowsAddedOneByOne) {
                for (const QVariant& key : keys)
                    list_->refreshKey({{description_.keyColumn, key}});
            } else {
                list_->refresh();
            }
        },
        this);
}

QList<RecordMaintenanceScreen::Use> RecordMaintenanceScreen::usesOf(const QVariant&) const {
    return {};
}

void RecordMaintenanceScreen::removeDependents(const QVariant&) const {}

QString RecordMaintenanceScreen::usesSentence(const QString& usedBy, const QList<Use>& uses) {
    QStringList parts;
    for (const Use& use : uses) {
        if (use.count > 0)
            parts << (use.count == 1 ? use.one : use.many.arg(use.count));
    }
    if (parts.isEmpty())
        return {};
    const QString last = parts.takeLast();
    const QString listed = parts.isEmpty() ? last : parts.join(QStringLiteral(", ")) + tr(" et ") + last;
    return usedBy.arg(listed);
}

void RecordMaintenanceScreen::keyPressEvent(QKeyEvent* event) {
    // Escape would end the dialog and lose what is being typed: only "Fermer" and the close box do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace reference
