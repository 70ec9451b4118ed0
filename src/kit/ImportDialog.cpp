/*
 * Leads the user from a chosen file to rows written through an ImportTarget, in steps the buttons
 * enforce: load a file or one sheet of a workbook, map its columns to the target's fields, run a
 * dry run, then import. busy_ blocks re-entry while a read, check or import runs, and
 * updateButtons reflects it. checked_ means the preview holds a dry run that still matches the
 * file, sheet, mapping and options; invalidate clears it and the preview on any of those changes.
 * Reading runs on the global thread pool while the GUI thread polls it; checking and writing run
 * on the GUI thread behind a progress display.
 */
#include "kit/ImportDialog.h"

#include "kit/BoxNotice.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/ImportPreviewModel.h"
#include "kit/ProgressDisplay.h"
#include "sheets/SheetReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTableView>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

namespace kit {

namespace {

// A count with its noun, singular for 0 and 1 as French writes it.
QString counted(int count, const QString& one, const QString& many) {
    return QStringLiteral("%1 %2").arg(count).arg(count > 1 ? many : one);
}

QPushButton* button(const QString& caption, const QString& objectName, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    // With autoDefault off, a focused button does not become the dialog's default and take the
    // Enter key.
    b->setAutoDefault(false);
    return b;
}

// Thrown from the dry run's check when the user cancels it.
struct DryRunCancelled {};

// The options ticked in this run of the program, by dialog title and option.
QHash<QString, bool>& rememberedOptions() {
    // Lives for the whole process, so options ticked in one opening of a dialog come back at the
    // next one; keys are built in the constructor.
    static QHash<QString, bool> remembered;
    return remembered;
}

// What holds no rows to import, in words: a text file by its name, a workbook's sheet by its own.
QString noRowsMessage(const sheets::Table& table, const QString& path) {
    // Only called with fewer than two rows: one row is a header alone, none means an empty file or
    // sheet.
    const bool headersOnly = table.rowCount() == 1;
    // A text file carries no sheet name, so it is named by its file name instead.
    if (table.sheetName.isEmpty()) {
        const QString name = QFileInfo(path).fileName();
        return headersOnly ? ImportDialog::tr("Le fichier « %1 » ne contient aucune ligne sous ses en-têtes.")
                                 .arg(name)
                           : ImportDialog::tr("Le fichier « %1 » ne contient aucune ligne.").arg(name);
    }
    return headersOnly ? ImportDialog::tr("La feuille « %1 » ne contient aucune ligne sous ses en-têtes.")
                             .arg(table.sheetName)
                       : ImportDialog::tr("La feuille « %1 » ne contient aucune ligne.").arg(table.sheetName);
}

// Reads the file on a worker thread while the window shows its progress once it lasts, with
// "Annuler"; nothing when the user cancels (the reading then ends unheard).
std::optional<sheets::ReadResult> readFile(QWidget* window, const QString& path, const QString& sheet) {
    struct Reading {
        sheets::ReadResult result;
        std::atomic<bool> done = false;
    };
    // Shared with the worker so it can still write into it after a cancel has made this function
    // return.
    auto reading = std::make_shared<Reading>();
    QThreadPool::globalInstance()->start([reading, path, sheet] {
        reading->result = sheets::read(path, sheet);
        reading->done.store(true, std::memory_order_release);
    });
    ProgressDisplay progress(window, ImportDialog::tr("Lecture du fichier…"));
    // Polls the flag every 5 ms, letting the progress display run; a false return from step is the
    // user's cancel.
    while (!reading->done.load(std::memory_order_acquire)) {
        if (!progress.step(-1))
            return std::nullopt;
        QThread::msleep(5);
    }
    // The acquire load pairs with the worker's release store, so the result it wrote before
    // setting done is complete when moved out here.
    return std::move(reading->result);
}

// Bounds for the summary's list of reasons, the rows sampled when sizing preview columns, and the
// widest a data column and the message column may start, in pixels.
constexpr int kReasonsInSummary = 10;
constexpr int kRowsMeasured = 200;
constexpr int kWidestColumn = 220;
constexpr int kWidestMessage = 420;

} // namespace

ImportDialog::ImportDialog(const da::Connection& connection, std::unique_ptr<ImportTarget> target,
                           const QString& title, QWidget* parent)
    : QDialog(parent), connection_(connection), target_(std::move(target)), fields_(target_->fields()) {
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(title);
    resize(980, 680);

    auto* layout = new QVBoxLayout(this);

    auto* fileRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(tr("&Fichier :"), this);
    fileEdit_ = new QLineEdit(this);
    fileEdit_->setObjectName(QStringLiteral("fileEdit"));
    fileEdit_->setReadOnly(true);
    noticeKeysWhileReadOnly(fileEdit_);
    fileLabel->setBuddy(fileEdit_);
    QPushButton* choose = button(tr("&Choisir le fichier…"), QStringLiteral("chooseFileButton"), this);
    sheetLabel_ = new QLabel(tr("F&euille :"), this);
    sheetBox_ = new QComboBox(this);
    sheetBox_->setObjectName(QStringLiteral("sheetBox"));
    sheetBox_->setMinimumWidth(140);
    sheetLabel_->setBuddy(sheetBox_);
    // The sheet chooser stays hidden until a workbook with several sheets is loaded.
    sheetLabel_->hide();
    sheetBox_->hide();
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(fileEdit_, 1);
    fileRow->addWidget(choose);
    fileRow->addWidget(sheetLabel_);
    fileRow->addWidget(sheetBox_);
    layout->addLayout(fileRow);

    auto* mappingGroup = new QGroupBox(tr("Colonnes du fichier"), this);
    auto* mappingOuter = new QVBoxLayout(mappingGroup);
    auto* scroll = new QScrollArea(mappingGroup);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* mappingHolder = new QWidget(scroll);
    mappingLayout_ = new QGridLayout(mappingHolder);
    mappingLayout_->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(mappingHolder);
    scroll->setMaximumHeight(170);
    mappingOuter->addWidget(scroll);
    for (const ImportOption& option : target_->options()) {
        auto* box = new QCheckBox(option.caption, mappingGroup);
        box->setObjectName(QStringLiteral("option_") + option.key);
        box->setProperty("optionKey", option.key);
        // The key joins the dialog title and the option key with a newline, so the same option
        // under two titles is remembered separately.
        const QString remembered = title + u'\n' + option.key;
        // A remembered choice wins over the option's own default.
        box->setChecked(rememberedOptions().value(remembered, option.checked));
        connect(box, &QCheckBox::toggled, this, [this, remembered](bool checked) {
            rememberedOptions().insert(remembered, checked);
            // The options are handed to prepare before each dry run, so toggling one makes the
            // last dry run stale.
            invalidate();
        });
        optionBoxes_ << box;
        mappingOuter->addWidget(box);
    }
    layout->addWidget(mappingGroup);
    // The mapping boxes are built empty here; loadFile fills them from the file's headers.
    buildMapping();

    auto* commands = new QHBoxLayout;
    checkButton_ = button(tr("&Vérifier"), QStringLiteral("checkButton"), this);
    importButton_ = button(tr("&Importer"), QStringLiteral("importRowsButton"), this);
    saveButton_ = button(tr("&Enregistrer les refus…"), QStringLiteral("saveRejectedButton"), this);
    QPushButton* close = button(tr("Fermer"), QStringLiteral("closeButton"), this);
    countsLabel_ = new QLabel(this);
    countsLabel_->setObjectName(QStringLiteral("countsLabel"));
    commands->addWidget(checkButton_);
    commands->addWidget(importButton_);
    commands->addWidget(countsLabel_, 1);
    commands->addWidget(saveButton_);
    commands->addWidget(close);
    layout->addLayout(commands);

    preview_ = new ImportPreviewModel(this);
    preview_->setFields(fields_);
    auto* previewLabel = new QLabel(tr("&Aperçu des lignes :"), this);
    rejectedOnlyBox_ = new QCheckBox(tr("N'afficher que les lignes &refusées"), this);
    rejectedOnlyBox_->setObjectName(QStringLiteral("rejectedOnlyBox"));
    connect(rejectedOnlyBox_, &QCheckBox::toggled, preview_, &ImportPreviewModel::setRejectedOnly);
    previewView_ = new QTableView(this);
    previewView_->setObjectName(QStringLiteral("previewView"));
    previewView_->setModel(preview_);
    previewView_->setSelectionBehavior(QAbstractItemView::SelectRows);
    previewView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    previewView_->verticalHeader()->hide();
    previewView_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    previewView_->horizontalHeader()->setStretchLastSection(true);
    previewLabel->setBuddy(previewView_);
    auto* previewHead = new QHBoxLayout;
    previewHead->addWidget(previewLabel);
    previewHead->addStretch(1);
    previewHead->addWidget(rejectedOnlyBox_);
    layout->addLayout(previewHead);
    layout->addWidget(previewView_, 1);

    // The first thing to do is choosing the file.
    choose->setFocus(Qt::OtherFocusReason);
    connect(choose, &QPushButton::clicked, this, &ImportDialog::chooseFile);
    connect(sheetBox_, &QComboBox::activated, this, &ImportDialog::sheetChanged);
    connect(checkButton_, &QPushButton::clicked, this, &ImportDialog::verify);
    connect(importButton_, &QPushButton::clicked, this, &ImportDialog::runImport);
    connect(saveButton_, &QPushButton::clicked, this, &ImportDialog::saveRejected);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the initial enabled state from the empty table and unchecked preview.
    updateButtons();
}

ImportDialog::~ImportDialog() = default;

void ImportDialog::buildMapping() {
    for (int f = 0; f < fields_.size(); ++f) {
        const ImportField& field = fields_[f];
        auto* label = new QLabel(field.required ? field.caption + QStringLiteral(" *") : field.caption,
                                 mappingLayout_->parentWidget());
        auto* box = new QComboBox(mappingLayout_->parentWidget());
        box->setObjectName(QStringLiteral("mapping_") + field.key);
        box->setAccessibleName(field.caption);
        box->setMinimumWidth(180);
        label->setBuddy(box);
        // Two fields a line keeps a long list of fields within sight.
        const int line = f / 2;
        const int column = (f % 2) * 2;
        mappingLayout_->addWidget(label, line, column, Qt::AlignRight);
        mappingLayout_->addWidget(box, line, column + 1);
        // activated fires only on the user's choice, not on the setCurrentIndex calls in loadFile
        // and mappingChanged, so those never loop back here.
        connect(box, &QComboBox::activated, this, [this, f](int index) { mappingChanged(f, index); });
        mappingBoxes_ << box;
    }
    // Only the two box columns take extra width; the labels keep their own.
    mappingLayout_->setColumnStretch(1, 1);
    mappingLayout_->setColumnStretch(3, 1);
}

void ImportDialog::chooseFile() {
    // Starts in the folder of the last loaded file.
    const QString path = dialogs().openFile(
        this, tr("Choisir le fichier à importer"), QFileInfo(path_).absolutePath(),
        tr("Classeurs et fichiers texte (*.xlsx *.ods *.xls *.csv *.txt);;Tous les fichiers (*)"));
    if (!path.isEmpty())
        loadFile(path);
}

bool ImportDialog::loadFile(const QString& path, const QString& sheet) {
    // Also guards the reload sheetChanged asks for while another read is running.
    if (busy_)
        return false;
    busy_ = true;
    updateButtons();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<sheets::ReadResult> read = readFile(this, path, sheet);
    QApplication::restoreOverrideCursor();
    busy_ = false;
    updateButtons();
    // A cancelled read returns before anything is assigned, so the previous file, table and
    // mapping stay as they were.
    if (!read)
        return false;
    sheets::ReadResult& result = *read;
    if (!result.ok()) {
        dialogs().message(this, DialogService::Icon::Warning, windowTitle(), result.error);
        return false;
    }
    // A file of one sheet without rows is said at once; a workbook's sheet without rows is said
    // under the buttons, so that another of its sheets can be chosen.
    if (result.table.rowCount() < 2 && result.table.sheetNames.size() < 2) {
        dialogs().message(this, DialogService::Icon::Warning, windowTitle(),
                          noRowsMessage(result.table, path));
        return false;
    }
    path_ = path;
    table_ = std::move(result.table);
    fileEdit_->setText(QDir::toNativeSeparators(path));
    sheetBox_->clear();
    sheetBox_->addItems(table_.sheetNames);
    // indexOf gives -1 when the read sheet name is not in the list, which leaves the box with no
    // current item.
    sheetBox_->setCurrentIndex(int(table_.sheetNames.indexOf(table_.sheetName)));
    const bool severalSheets = table_.sheetNames.size() > 1;
    sheetLabel_->setVisible(severalSheets);
    sheetBox_->setVisible(severalSheets);

    // value(0) yields an empty row when the table has none, so the mapping and header list still
    // build.
    const sheets::Row header = table_.rows.value(0);
    mapping_ = ColumnMapping(fields_, header);
    QStringList headers;
    for (int c = 0; c < table_.columnCount(); ++c) {
        const QString text = ImportRow::textOf(header.value(c));
        // Blank headers get a name by position, counted from 1: an untitled third column reads
        // "(colonne 3)".
        headers << (text.isEmpty() ? tr("(colonne %1)").arg(c + 1) : text);
    }
    for (int f = 0; f < mappingBoxes_.size(); ++f) {
        QComboBox* box = mappingBoxes_[f];
        box->clear();
        // Each item's data is a source column, -1 standing for none, so findData on sourceOf(f)
        // selects the item matching the current mapping.
        box->addItem(tr("(aucune)"), -1);
        for (int c = 0; c < headers.size(); ++c)
            box->addItem(headers[c], c);
        box->setCurrentIndex(box->findData(mapping_.sourceOf(f)));
    }
    invalidate();
    return true;
}

void ImportDialog::sheetChanged(int index) {
    const QString name = sheetBox_->itemText(index);
    // Switching sheet reloads the whole file; when that fails or is cancelled, the box returns to
    // the sheet still loaded.
    if (name != table_.sheetName && !loadFile(path_, name))
        sheetBox_->setCurrentIndex(int(table_.sheetNames.indexOf(table_.sheetName)));
}

void ImportDialog::mappingChanged(int field, int index) {
    // Assigning a column may take it away from another field, so every box is set again from the
    // mapping rather than only this one.
    mapping_.assign(field, mappingBoxes_[field]->itemData(index).toInt());
    // A column fills one field: the field that had it shows none now.
    for (int f = 0; f < mappingBoxes_.size(); ++f)
        mappingBoxes_[f]->setCurrentIndex(mappingBoxes_[f]->findData(mapping_.sourceOf(f)));
    invalidate();
}

QSet<QString> ImportDialog::chosenOptions() const {
    QSet<QString> chosen;
    for (const QCheckBox* box : optionBoxes_)
        if (box->isChecked())
            chosen.insert(box->property("optionKey").toString());
    return chosen;
}

// A change of file, sheet, mapping or option makes the last dry run stale: it must be run again
// before anything is imported.
void ImportDialog::invalidate() {
    // Clearing the preview keeps the rows of a stale dry run from being imported or saved.
    checked_ = false;
    preview_->setRows({});
    fitPreviewColumns();
    // After loadFile's refusal, only a workbook's sheet can reach here with fewer than two rows,
    // so the no-rows text names that sheet.
    countsLabel_->setText(!path_.isEmpty() && table_.rowCount() < 2 ? noRowsMessage(table_, path_)
                                                                    : QString());
    updateButtons();
}

void ImportDialog::updateButtons() {
    // Checking needs a header and at least one data row; importing needs a current dry run with at
    // least one accepted row.
    checkButton_->setEnabled(!busy_ && table_.rowCount() > 1);
    importButton_->setEnabled(!busy_ && checked_ && preview_->acceptedCount() > 0);
    saveButton_->setEnabled(!busy_ && preview_->rejectedCount() > 0);
    rejectedOnlyBox_->setEnabled(!busy_ && preview_->rejectedCount() > 0);
}

void ImportDialog::verify() {
    if (busy_ || table_.rowCount() < 2)
        return;
    // The dry run does not start while any required field listed here has no column.
    const QStringList missing = mapping_.missingRequired(fields_);
    if (!missing.isEmpty()) {
        dialogs().message(
            this, DialogService::Icon::Warning, windowTitle(),
            tr("Choisissez la colonne du fichier pour : %1.").arg(missing.join(QStringLiteral(", "))));
        return;
    }
    // ErrorDisplay::run's result becomes done, so a failed prepare skips the check and falls
    // through to invalidate.
    busy_ = true;
    updateButtons();
    QVector<ImportRow> rows;
    bool done = ErrorDisplay::run([&] { target_->prepare(chosenOptions()); }, this);
    if (done) {
        // The maximum is the data row count, but step is called only for rows that reach the
        // check, so empty lines and rows lacking a required field leave it short of that maximum.
        ProgressDisplay progress(this, tr("Vérification des lignes…"), table_.rowCount() - 1);
        const QString key = target_->keyField();
        QString keyCaption;
        for (const ImportField& field : std::as_const(fields_))
            if (field.key == key)
                keyCaption = field.caption;
        int seen = 0;
        const ImportTarget& target = *target_;
        // Wraps the target's check: it advances the progress, throws DryRunCancelled to unwind out
        // of checkRows on a cancel, and rejects a row whose key the target reports as stored; the
        // in-file duplicate check of checkRows runs after it.
        const ImportCheck check = [&](ImportRow& row) {
            if (!progress.step(++seen))
                throw DryRunCancelled{};
            // The stored-key lookup runs only for rows the target accepted and with a non-blank
            // key.
            QString reason = target.check(row);
            if (reason.isEmpty() && !key.isEmpty()) {
                const QString value = row.text(key);
                if (!value.isEmpty() && target.isStored(value))
                    reason = tr("Déjà enregistré : %1 « %2 ».").arg(keyCaption, value);
            }
            return reason;
        };
        try {
            rows = checkRows(table_, fields_, mapping_, check, key);
        } catch (const DryRunCancelled&) {
            done = false;
        }
    }
    busy_ = false;
    // A failed prepare or a cancel drops any partial result and clears the preview through
    // invalidate.
    if (!done) {
        invalidate();
        return;
    }
    preview_->setRows(std::move(rows));
    fitPreviewColumns();
    checked_ = true;
    // The rows are empty when every data line had no mapped cell, since checkRows skips such
    // lines.
    if (preview_->rows().isEmpty())
        countsLabel_->setText(
            tr("Aucune ligne à importer : les colonnes choisies sont vides sur chaque ligne."));
    else
        countsLabel_->setText(tr("%1, %2.").arg(
            counted(preview_->acceptedCount(), tr("ligne acceptée"), tr("lignes acceptées")),
            counted(preview_->rejectedCount(), tr("refusée"), tr("refusées"))));
    updateButtons();
}

// Columns as wide as what the first rows show, within bounds so that every column stays in
// sight; a head is never cut, however narrow its cells or wide its caption.
void ImportDialog::fitPreviewColumns() {
    QHeaderView* heads = previewView_->horizontalHeader();
    // Sizing samples the first kRowsMeasured rows, so a long preview is measured quickly.
    heads->setResizeContentsPrecision(kRowsMeasured);
    previewView_->resizeColumnsToContents();
    for (int c = 0; c < preview_->columnCount(); ++c) {
        const int widest = c == ImportPreviewModel::MessageColumn ? kWidestMessage : kWidestColumn;
        // Each width is capped at its bound, then raised to the header's hint: a 300 px data
        // column becomes 220 unless its caption needs more.
        previewView_->setColumnWidth(
            c, std::max(heads->sectionSizeHint(c), std::min(previewView_->columnWidth(c), widest)));
    }
}

void ImportDialog::runImport() {
    // Importing requires a dry run that is current and accepted something.
    if (busy_ || !checked_ || preview_->acceptedCount() == 0)
        return;
    busy_ = true;
    updateButtons();
    ImportOutcome outcome;
    {
        // The writer and the progress display go out of scope at the end of this block, before any
        // result message is shown.
        const ImportWriter write = target_->writer();
        ProgressDisplay progress(this, tr("Importation des lignes…"), preview_->acceptedCount());
        outcome = kit::runImport(connection_, preview_->rows(), write,
                                 [&progress](int done, int) { return progress.step(done); });
    }
    busy_ = false;
    if (outcome.ok()) {
        // imported_ adds up across imports made in this dialog.
        imported_ += outcome.imported;
        // What was imported is stored now: importing it again needs a new dry run, which
        // would find every row already stored.
        checked_ = false;
        updateButtons();
        dialogs().message(this, DialogService::Icon::Information, windowTitle(), summary(outcome.imported));
        return;
    }
    updateButtons();
    if (outcome.cancelled)
        dialogs().message(this, DialogService::Icon::Information, windowTitle(),
                          tr("Importation annulée : aucune ligne n'a été enregistrée."));
    else
        dialogs().message(
            this, DialogService::Icon::Warning, windowTitle(),
            tr("L'importation a échoué : aucune ligne n'a été enregistrée.\n\n%1").arg(outcome.error));
}

QString ImportDialog::summary(int imported) const {
    const int rejected = preview_->rejectedCount();
    QString text = tr("%1, %2.").arg(counted(imported, tr("ligne importée"), tr("lignes importées")),
                                     counted(rejected, tr("refusée"), tr("refusées")));
    if (rejected == 0)
        return text;
    text += QStringLiteral("\n");
    int listed = 0;
    for (const ImportRow& row : preview_->rows()) {
        if (row.accepted())
            continue;
        // At most kReasonsInSummary reasons are listed: after the tenth, the next rejected row
        // finds listed at 10 and stops the loop.
        if (listed++ == kReasonsInSummary)
            break;
        text += QStringLiteral("\n") + tr("Ligne %1 : %2").arg(row.line).arg(row.message);
    }
    // With 14 rejected rows, ten reasons are listed and the tail mentions the 4 others.
    if (rejected > kReasonsInSummary)
        text += QStringLiteral("\n") + tr("… et %1 autres : « Enregistrer les refus… » les donne tous.")
                                           .arg(rejected - kReasonsInSummary);
    return text;
}

void ImportDialog::saveRejected() {
    if (busy_ || preview_->rejectedCount() == 0)
        return;
    const QFileInfo source(path_);
    // Suggests the source file's folder and base name with the translated suffix: data.xlsx gives
    // data-refus.csv.
    const QString suggested = source.absoluteDir().filePath(source.completeBaseName() + tr("-refus.csv"));
    const QString path = dialogs().saveFile(this, tr("Enregistrer les lignes refusées"), suggested,
                                            tr("Fichiers CSV (*.csv)"));
    if (path.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rejectedRowsCsv(preview_->rows(), fields_)) < 0 ||
        !file.commit()) {
        dialogs().message(this, DialogService::Icon::Warning, windowTitle(),
                          tr("Le fichier « %1 » ne peut pas être écrit : %2")
                              .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

} // namespace kit
