/*
 * Edits the company identity rows of ENTREPRISE: one dataset feeds a grid and two tabs of bound
 * boxes. An EntryController runs the entry. New and modify unlock the boxes. Saving first runs
 * confirmSave, which asks and checks the register date, then writeEntry, which inserts under the
 * next key or updates the edited key. showSavedEntry then clears the default flag on the other
 * rows when needed, refreshes and finds the saved row again. Clicks on the default box are tracked
 * in defaultFlag_, copied to makeDefault_ by the write, and reset when browsing resumes.
 */
#include "reference/Entreprise.h"

#include "dataaccess/Dataset.h"
#include "dataaccess/TableWriter.h"
#include "journal/HistoryButton.h"
#include "kit/AmountBox.h"
#include "kit/DateBox.h"
#include "kit/DialogService.h"
#include "kit/EnterChain.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/TextBox.h"
#include "reference/ListColumn.h"
#include "reference/LogoBox.h"
#include "reference/ScreenColours.h"
#include "reference/U_banque.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString table = QStringLiteral("ENTREPRISE");
const QString keyColumn = QStringLiteral("CLE_ENTREPRISE");

// The buddy lets a caption's mnemonic move focus to its box.
QLabel* captionFor(const QString& caption, QWidget* box) {
    auto* label = new QLabel(caption);
    label->setBuddy(box);
    return label;
}

// Shows a "True"/"False" cell as a check box.
class FlagDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The cell draws a check indicator, ticked only for "True" once surrounding spaces are
    // ignored. Its text is cleared so only the indicator shows.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = index.data(Qt::EditRole).toString().trimmed() == QLatin1String("True")
                                 ? Qt::Checked
                                 : Qt::Unchecked;
        option->text.clear();
    }
};

} // namespace

TF_entreprise::TF_entreprise(da::Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection),
      ENTREPRISE(new da::Dataset(&connection_, table, QStringLiteral("select * from ENTREPRISE"), this)) {
    setObjectName(QStringLiteral("F_entreprise"));
    setWindowTitle(tr("Identification de l'entreprise"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(811, 536);
    ENTREPRISE->setKeyFields({keyColumn});
    // entry_ must exist before buildLayout, because buildButtonBar connects the buttons to its
    // slots. prepareModify keeps the key as an int for the update in writeEntry.
    entry_ = new kit::EntryController(
        this, {.canModify = [this] { return ENTREPRISE->currentRow() >= 0; },
               .prepareNew = [this] { fields_.clear(); },
               .prepareModify = [this] { editedKey_ = ENTREPRISE->field(keyColumn).toInt(); },
               .check = [this] { return confirmSave(); },
               .write = [this] { return writeEntry(); },
               .afterSave = [this] { showSavedEntry(); },
               .showState = [this](auto state, auto previous) { showState(state, previous); }});
    buildLayout();
    // setUpEnterOrder finds the boxes by object name, so it has to run after buildLayout has
    // created them.
    setUpEnterOrder();

    connect(ENTREPRISE, &da::Dataset::currentRowChanged, this, [this] {
        if (!entry_->isEntering())
            showCurrentRow();
    });
    // clicked is emitted only by a user's click, not when load ticks the box. A loaded row
    // therefore never sets defaultFlag_, and a later untick sets it back to false.
    connect(defaultBox_, &QCheckBox::clicked, this, [this](bool checked) { defaultFlag_ = checked; });

    kit::ErrorDisplay::run([this] { ENTREPRISE->open(); }, this);
    entry_->showState();
    pages_->setCurrentIndex(0);
    // The boxes are found by their column names, which addTextField gives them.
    findChild<QLineEdit*>(QStringLiteral("RAISON_SOCIALE"))->setFocus();
}

// ---- layout -------------------------------------------------------------------------------

void TF_entreprise::buildLayout() {
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("Panel1"));
    screenColours::fill(header, screenColours::buttonBar);
    header->setFixedHeight(44);
    auto* title = new QLabel(tr("Entreprise"));
    title->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = title->font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: white;"));
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 0, 12, 0);
    headerLayout->addWidget(title);
    headerLayout->addStretch();

    pages_ = new QTabWidget;
    pages_->setObjectName(QStringLiteral("cxPageControl1"));
    pages_->addTab(buildGeneralTab(), tr("Générale ( Francais )"));
    pages_->addTab(buildCommercialTab(), tr("Commercial"));

    list_ = new kit::Grid;
    list_->setObjectName(QStringLiteral("cxGrid1"));
    list_->setDataset(ENTREPRISE);
    list_->setColumns({listColumn(QStringLiteral("RC"), tr("Régistre commercial"), 200),
                       listColumn(QStringLiteral("RAISON_SOCIALE"), tr("Raison Sociale"), 420),
                       listColumn(QStringLiteral("UTILISE_PAR_DEFOUT"), tr("Utiliser par defaut"), 140)});
    list_->setAutoWidth(true);
    // Column 2 is UTILISE_PAR_DEFOUT, shown as a check box instead of its "True"/"False" text.
    list_->view()->setItemDelegateForColumn(2, new FlagDelegate(list_));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(6, 6, 6, 6);
    body->setSpacing(6);
    body->addWidget(pages_);
    body->addWidget(list_, 1);
    layout->addLayout(body, 1);
    layout->addWidget(buildButtonBar());
}

// Names the box after its column and binds it as text. setUpEnterOrder and the focus calls rely on
// that name to find it with findChild.
QLineEdit* TF_entreprise::addTextField(const QString& column, bool capitals) {
    auto* box = new kit::TextBox;
    box->setObjectName(column);
    box->setCapitals(capitals);
    kit::limitToColumn(box, connection_, table, column);
    fields_.bindText(column, box);
    return box;
}

QWidget* TF_entreprise::buildGeneralTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("cxTabSheet1"));
    screenColours::fill(page, screenColours::entryPanel);
    auto* grid = new QGridLayout(page);

    auto* name = addTextField(QStringLiteral("RAISON_SOCIALE"), true);
    subtitle_ = new QPlainTextEdit;
    subtitle_->setObjectName(QStringLiteral("SOUS_TITRE"));
    subtitle_->setTabChangesFocus(true);
    // Enter moves on to the next box; Shift+Enter starts a new line.
    subtitle_->setToolTip(tr("Maj+Entrée : nouvelle ligne"));
    subtitle_->setFixedHeight(54);
    fields_.bindMemo(QStringLiteral("SOUS_TITRE"), subtitle_);
    auto* manager = addTextField(QStringLiteral("RESPONSABLE"), true);
    auto* address = addTextField(QStringLiteral("ADRESSE"), true);
    auto* wilaya = addTextField(QStringLiteral("WILAYA"), true);
    auto* legalForm = addTextField(QStringLiteral("FORM_GERIDIQUE"), true);
    auto* signatory1 = addTextField(QStringLiteral("SIGNATEUR1"), true);
    auto* signatory2 = addTextField(QStringLiteral("SIGNATEUR2"), true);

    defaultBox_ = new QCheckBox(tr("Utiliser par defaut"));
    defaultBox_->setObjectName(QStringLiteral("UTILISE_PAR_DEFOUT"));
    fields_.bindFlag(QStringLiteral("UTILISE_PAR_DEFOUT"), defaultBox_);

    logo_ = new LogoBox;
    logo_->setObjectName(QStringLiteral("LOGO"));
    logo_->setFixedSize(170, 170);
    // An empty logo is written as a null byte array rather than an empty one. Read-only turns off
    // editing of the logo.
    fields_.bindCustom(
        QStringLiteral("LOGO"), logo_, [this](const QVariant& v) { logo_->setBytes(v.toByteArray()); },
        [this]() -> QVariant {
            const QByteArray bytes = logo_->bytes();
            return bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes);
        },
        [this](bool readOnly) { logo_->setEditable(!readOnly); });

    grid->addWidget(captionFor(tr("Raison Sociale"), name), 0, 0);
    grid->addWidget(name, 0, 1, 1, 3);
    grid->addWidget(captionFor(tr("Sous Titre"), subtitle_), 1, 0, Qt::AlignTop);
    grid->addWidget(subtitle_, 1, 1, 1, 3);
    grid->addWidget(captionFor(tr("Nom / prénom"), manager), 2, 0);
    grid->addWidget(manager, 2, 1);
    grid->addWidget(captionFor(tr("Adresse"), address), 2, 2);
    grid->addWidget(address, 2, 3);
    grid->addWidget(captionFor(tr("Wilaya"), wilaya), 3, 0);
    grid->addWidget(wilaya, 3, 1);
    grid->addWidget(captionFor(tr("Form Jouridique"), legalForm), 3, 2);
    grid->addWidget(legalForm, 3, 3);
    grid->addWidget(captionFor(tr("Signature 1"), signatory1), 4, 0);
    grid->addWidget(signatory1, 4, 1);
    grid->addWidget(captionFor(tr("Signature 2"), signatory2), 4, 2);
    grid->addWidget(signatory2, 4, 3);
    grid->addWidget(defaultBox_, 5, 1);
    grid->addWidget(logo_, 0, 4, 6, 1, Qt::AlignCenter);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return page;
}

QWidget* TF_entreprise::buildCommercialTab() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("cxTabSheet2"));
    screenColours::fill(page, screenColours::entryPanel);
    auto* grid = new QGridLayout(page);

    struct Entry {
        QString caption;
        QWidget* box;
    };
    registerDate_ = new kit::DateBox;
    registerDate_->setObjectName(QStringLiteral("DATE_CERTION_REGSITRE"));
    fields_.bindDate(QStringLiteral("DATE_CERTION_REGSITRE"), registerDate_);
    auto* capital = new kit::AmountBox;
    capital->setObjectName(QStringLiteral("CAPITAL"));
    fields_.bindAmount(QStringLiteral("CAPITAL"), capital);
    // left and right are paired row by row, and the loop indexes right with left's row count. Both
    // lists must keep the same length, six each here.
    const QList<Entry> left{
        {tr("RC :"), addTextField(QStringLiteral("RC"), true)},
        {tr("MF :"), addTextField(QStringLiteral("MF"), true)},
        {tr("NIS :"), addTextField(QStringLiteral("NIS"), true)},
        {tr("RC date :"), registerDate_},
        {tr("N° Article :"), addTextField(QStringLiteral("ARTICLE"), true)},
        {tr("N° d'activité :"), addTextField(QStringLiteral("CODE_ACTIVITE"), true)},
    };
    const QList<Entry> right{
        {tr("Capital :"), capital},
        {tr("Télephone:"), addTextField(QStringLiteral("TEL"), true)},
        {tr("Mobile:"), addTextField(QStringLiteral("MOBILE"), true)},
        {tr("Fax:"), addTextField(QStringLiteral("FAX"), true)},
        {tr("E-mail:"), addTextField(QStringLiteral("MAILE"), false)},
        {tr("Site Web:"), addTextField(QStringLiteral("STE_WEB"), false)},
    };
    for (int row = 0; row < left.size(); ++row) {
        grid->addWidget(captionFor(left[row].caption, left[row].box), row, 0);
        grid->addWidget(left[row].box, row, 1);
        grid->addWidget(captionFor(right[row].caption, right[row].box), row, 2);
        grid->addWidget(right[row].box, row, 3);
    }
    bankButton_ = new QPushButton(tr("Créer un Compte"));
    bankButton_->setObjectName(QStringLiteral("cxButton6"));
    connect(bankButton_, &QPushButton::clicked, this, &TF_entreprise::openBankAccounts);
    // The bank button goes on the row after the last pair, in the right-hand column.
    grid->addWidget(bankButton_, int(left.size()), 3, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return page;
}

QWidget* TF_entreprise::buildButtonBar() {
    auto* bar = new screenColours::ButtonBar(QStringLiteral("Panel2"));
    newButton_ = bar->add(QStringLiteral("cxButton1"), tr("Nouveau"));
    saveButton_ = bar->add(QStringLiteral("cxButton2"), tr("&Sauvgarder"));
    modifyButton_ = bar->add(QStringLiteral("cxButton3"), tr("Modifier "));
    deleteButton_ = bar->add(QStringLiteral("cxButton4"), tr("Supprimer"));
    bar->addStretch();
    // The history button asks for the current row's key each time it needs it, and it refreshes
    // whenever the current row changes.
    auto* history = new journal::HistoryButton(connection_, QStringLiteral("ENTREPRISE"), [this] {
        return ENTREPRISE->field(QStringLiteral("CLE_ENTREPRISE"));
    });
    connect(ENTREPRISE, &da::Dataset::currentRowChanged, history, &journal::HistoryButton::refresh);
    bar->layout()->addWidget(history);
    backButton_ = bar->add(QStringLiteral("cxButton5"), tr("Retour"));
    connect(newButton_, &QPushButton::clicked, entry_, &kit::EntryController::newRecord);
    connect(saveButton_, &QPushButton::clicked, entry_, &kit::EntryController::save);
    connect(modifyButton_, &QPushButton::clicked, entry_, &kit::EntryController::modify);
    connect(deleteButton_, &QPushButton::clicked, this, &TF_entreprise::removeCurrent);
    connect(backButton_, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

// There is one Enter chain per tab. Only the commercial chain ends in a save, and it saves through
// saveButton_->click(), which does nothing while the button is disabled during browsing.
void TF_entreprise::setUpEnterOrder() {
    const auto box = [this](const char* column) { return findChild<QWidget*>(QLatin1String(column)); };
    new kit::EnterChain({box("RAISON_SOCIALE"), box("SOUS_TITRE"), box("RESPONSABLE"), box("ADRESSE"),
                         box("WILAYA"), box("FORM_GERIDIQUE"), box("SIGNATEUR1"), box("SIGNATEUR2")},
                        this);
    auto* commercial = new kit::EnterChain({box("RC"), box("MF"), box("NIS"), box("DATE_CERTION_REGSITRE"),
                                            box("ARTICLE"), box("CODE_ACTIVITE"), box("CAPITAL"), box("TEL"),
                                            box("MOBILE"), box("FAX"), box("MAILE"), box("STE_WEB")},
                                           this);
    commercial->setFinalAction([this] { saveButton_->click(); });
}

// ---- behaviour ----------------------------------------------------------------------------

void TF_entreprise::showCurrentRow() {
    fields_.load(*ENTREPRISE);
}

// The grid is locked during an entry, and the buttons swap so that only save is usable.
void TF_entreprise::updateButtons() {
    const bool entering = entry_->isEntering();
    newButton_->setEnabled(!entering);
    modifyButton_->setEnabled(!entering);
    deleteButton_->setEnabled(!entering);
    saveButton_->setEnabled(entering);
    // The list stays on the entry's row: moving it would show another identity in the fields.
    list_->setLocked(entering);
}

// Saving is ignored. A return to browsing drops the pending default flag, locks the boxes and
// reloads the current row, which discards unsaved typing. Opening an entry from browsing unlocks
// the boxes, shows the first tab and focuses the company name.
void TF_entreprise::showState(kit::EntryController::State state, kit::EntryController::State previous) {
    using State = kit::EntryController::State;
    if (state == State::Saving)
        return;
    updateButtons();
    if (state == State::Browsing) {
        defaultFlag_ = false;
        fields_.setReadOnly(true);
        showCurrentRow();
    } else if (previous == State::Browsing) {
        fields_.setReadOnly(false);
        pages_->setCurrentIndex(0);
        findChild<QLineEdit*>(QStringLiteral("RAISON_SOCIALE"))->setFocus();
    }
}

bool TF_entreprise::confirmSave() {
    const auto answer = kit::dialogs().message(
        this, kit::DialogService::Icon::Question, QApplication::applicationDisplayName(),
        tr("Voulez vous enregsitre les données "), QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // The date check only runs after a Yes. After a No, the boxes show the current row again and
    // the entry stays open.
    if (answer != QMessageBox::Yes) {
        // The pending values are dropped: the fields show what is stored; the entry stays open.
        defaultFlag_ = false;
        showCurrentRow();
        return false;
    }
    // A blank date passes the check. Only a date that was typed but is not valid is refused, and
    // the Commercial tab (index 1) is shown so the user can reach the box.
    if (!registerDate_->isBlank() && !registerDate_->hasValidDate()) {
        // A date that is no calendar date would be stored as no date at all.
        kit::dialogs().message(this, kit::DialogService::Icon::Warning,
                               QApplication::applicationDisplayName(),
                               tr("La date « RC date : » n'est pas une date valide."));
        pages_->setCurrentIndex(1);
        registerDate_->setFocus();
        return false;
    }
    return true;
}

bool TF_entreprise::writeEntry() {
    const da::Connection& db = connection_;
    QVariantHash values = fields_.values();
    const da::TableWriter writer(db, table);
    // A new row takes the greatest key plus one, or 1 when the table is empty. Example: with a
    // greatest key of 4, the new row gets key 5.
    if (entry_->entryKind() == kit::EntryController::State::New) {
        const QVariant greatest =
            db.scalar(QStringLiteral("SELECT MAX(CLE_ENTREPRISE)AS CLE_ENTRE From ENTREPRISE"));
        savedKey_ = greatest.isNull() ? 1 : greatest.toInt() + 1;
        values.insert(keyColumn, savedKey_);
        writer.insert(values);
    } else {
        savedKey_ = editedKey_;
        writer.update(values, {{keyColumn, savedKey_}});
    }
    // makeDefault_ keeps the flag for showSavedEntry apart from defaultFlag_, which showState
    // resets on return to browsing.
    makeDefault_ = defaultFlag_;
    return true;
}

void TF_entreprise::clearOtherDefaults(int savedKey) {
    // Sets 'False' on every row except the saved one, which keeps the value it was written with.
    connection_.execute(QStringLiteral("Update ENTREPRISE set UTILISE_PAR_DEFOUT='False' "
                                       "Where CLE_ENTREPRISE<>:CLE_ENTREPRISE"),
                        {{keyColumn, savedKey}});
}

void TF_entreprise::showSavedEntry() {
    // The default clearing, the refresh and the locate all run inside one ErrorDisplay::run, and
    // the boxes are reloaded after it in every case.
    kit::ErrorDisplay::run(
        [this] {
            if (makeDefault_)
                clearOtherDefaults(savedKey_);
            ENTREPRISE->refresh();
            ENTREPRISE->locate(keyColumn, savedKey_);
        },
        this);
    showCurrentRow();
}

// Refused during an entry or when there is no row. The default answer is No, and the key is read
// only after the user confirms.
void TF_entreprise::removeCurrent() {
    if (entry_->isEntering() || ENTREPRISE->currentRow() < 0)
        return;
    const auto answer = kit::dialogs().message(this, kit::DialogService::Icon::Warning,
                                               QApplication::applicationDisplayName(),
                                               tr("Voulez vous supprimer l'entreprise « %1 » ?")
                                                   .arg(ENTREPRISE->text(QStringLiteral("RAISON_SOCIALE"))),
                                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    const int key = ENTREPRISE->field(keyColumn).toInt();
    kit::ErrorDisplay::run([&] { da::TableWriter(connection_, table).remove({{keyColumn, key}}); }, this);
    // The refresh is a run of its own after the delete's run, and the boxes are reloaded after
    // both.
    kit::ErrorDisplay::run([this] { ENTREPRISE->refresh(); }, this);
    showCurrentRow();
}

void TF_entreprise::openBankAccounts() {
    // The bank accounts window opens modally over this window and closes before the method
    // returns.
    TF_banque banks(connection_, this);
    banks.exec();
}
