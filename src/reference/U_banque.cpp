#include "reference/U_banque.h"

#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "dataaccess/StoredProc.h"
#include "journal/HistoryButton.h"
#include "kit/DialogService.h"
#include "kit/EnterChain.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/TextBox.h"
#include "reference/ListColumn.h"
#include "reference/ScreenColours.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString keyColumn = QStringLiteral("CLE_BANQUE");
}

TF_banque::TF_banque(da::Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection),
      BANQUE_SEL(new da::Dataset(&connection_, QStringLiteral("BANQUE_SEL"),
                                 QStringLiteral("select * from BANQUE_SEL"), this)) {
    setObjectName(QStringLiteral("F_banque"));
    setWindowTitle(tr("Liste Compte Bancaire"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(560, 470);
    BANQUE_SEL->setKeyFields({keyColumn});
    entry_ = new kit::EntryController(
        this, {.canModify = [this] { return BANQUE_SEL->currentRow() >= 0; },
               .prepareNew = [this] { fields_.clear(); },
               .write = [this] { return writeEntry(); },
               .afterSave = [this] { fields_.clear(); },
               .afterCancel = [this] { fields_.clear(); },
               .showState = [this](auto state, auto previous) { showState(state, previous); }});
    buildLayout();

    // Typed values of an entry are kept when the list is read again (after a refused save).
    connect(BANQUE_SEL, &da::Dataset::currentRowChanged, this, [this] {
        if (!entry_->isEntering())
            fields_.load(*BANQUE_SEL);
    });
    kit::ErrorDisplay::run([this] { BANQUE_SEL->open(); }, this);
    entry_->showState();
    fields_.load(*BANQUE_SEL);
}

void TF_banque::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildButtonBar());
    layout->addWidget(buildEntryPanel());

    list_ = new kit::Grid;
    list_->setObjectName(QStringLiteral("cxGrid1"));
    list_->setDataset(BANQUE_SEL);
    list_->setColumns({listColumn(QStringLiteral("NUMERO_CHAQUE"), tr("N° "), 200),
                       listColumn(QStringLiteral("BANQUE"), tr("Banque"), 300)});
    list_->setAutoWidth(true);
    auto* listHolder = new QVBoxLayout;
    listHolder->setContentsMargins(6, 6, 6, 6);
    listHolder->addWidget(list_);
    layout->addLayout(listHolder, 1);
    layout->addWidget(buildBottomBar());
}

QWidget* TF_banque::buildButtonBar() {
    auto* bar = new screenColours::ButtonBar(QStringLiteral("Panel1"));
    newButton_ = bar->add(QStringLiteral("cxButton1"), tr("Nouveau"));
    // "Modifier" and "Enregsitrer" share one place, as do "Fermer" and "Anuller".
    modifyButton_ = bar->add(QStringLiteral("cxButton2"), tr("Modifier"));
    saveButton_ = bar->add(QStringLiteral("cxButton3"), tr("Enregsitrer"));
    closeButton_ = bar->add(QStringLiteral("cxButton4"), tr("Fermer"));
    cancelButton_ = bar->add(QStringLiteral("cxButton5"), tr("Anuller"));
    bar->addStretch();
    auto* history = new journal::HistoryButton(connection_, QStringLiteral("COMPTE_BANQUE"), [this] {
        return BANQUE_SEL->field(QStringLiteral("CLE_BANQUE"));
    });
    connect(BANQUE_SEL, &da::Dataset::currentRowChanged, history, &journal::HistoryButton::refresh);
    bar->layout()->addWidget(history);
    connect(newButton_, &QPushButton::clicked, entry_, &kit::EntryController::newRecord);
    connect(modifyButton_, &QPushButton::clicked, entry_, &kit::EntryController::modify);
    connect(saveButton_, &QPushButton::clicked, entry_, &kit::EntryController::save);
    connect(cancelButton_, &QPushButton::clicked, entry_, &kit::EntryController::cancel);
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::reject);
    return bar;
}

QWidget* TF_banque::buildEntryPanel() {
    entryPanel_ = new QWidget;
    entryPanel_->setObjectName(QStringLiteral("Panel2"));
    screenColours::fill(entryPanel_, screenColours::entryPanel);
    auto* form = new QFormLayout(entryPanel_);
    form->setContentsMargins(16, 10, 16, 10);
    const QList<QPair<QString, QString>> boxes{
        {QStringLiteral("BANQUE"), tr("Banque :")},
        {QStringLiteral("CODE_AGENCE"), tr("Numéro Agence :")},
        {QStringLiteral("WILAYA"), tr("Wilaya :")},
        {QStringLiteral("RUEB"), tr("RIB :")},
        {QStringLiteral("NUMERO_CHAQUE"), tr("Numéro de chèque :")},
    };
    QList<QWidget*> order;
    for (const auto& [column, caption] : boxes) {
        auto* box = new kit::TextBox;
        box->setObjectName(column);
        box->setCapitals(true);
        kit::limitToColumn(box, connection_, QStringLiteral("BANQUE_SEL"), column);
        fields_.bindText(column, box);
        auto* label = new QLabel(caption);
        label->setBuddy(box);
        form->addRow(label, box);
        order << box;
    }
    auto* enter = new kit::EnterChain(order, this);
    enter->setFinalAction([this] { saveButton_->click(); });
    bankBox_ = entryPanel_->findChild<QLineEdit*>(QStringLiteral("BANQUE"));
    return entryPanel_;
}

QWidget* TF_banque::buildBottomBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("Panel3"));
    screenColours::fill(bar, screenColours::buttonBar);
    bar->setFixedHeight(44);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(10, 6, 10, 6);
    deleteButton_ = new QPushButton(tr("Supprimer"));
    deleteButton_->setObjectName(QStringLiteral("cxButton6"));
    deleteButton_->setMinimumWidth(110);
    deleteButton_->setAutoDefault(false);
    layout->addStretch();
    layout->addWidget(deleteButton_);
    connect(deleteButton_, &QPushButton::clicked, this, &TF_banque::removeSelected);
    return bar;
}

void TF_banque::showState(kit::EntryController::State state, kit::EntryController::State previous) {
    using State = kit::EntryController::State;
    if (state == State::Saving)
        return;
    const bool entering = state != State::Browsing;
    entryPanel_->setEnabled(entering);
    saveButton_->setVisible(entering);
    cancelButton_->setVisible(entering);
    closeButton_->setVisible(!entering);
    newButton_->setVisible(!entering);
    modifyButton_->setVisible(!entering);
    // The account being entered stays the selected one until the entry ends.
    list_->setLocked(entering);
    if (entering && previous == State::Browsing)
        bankBox_->setFocus();
}

void TF_banque::reread() {
    kit::ErrorDisplay::run([this] { BANQUE_SEL->refresh(); }, this);
}

bool TF_banque::writeEntry() {
    da::StoredProc procedure(connection_, QStringLiteral("BANQUE_IU"));
    procedure.set(keyColumn, entry_->entryKind() == kit::EntryController::State::Modify
                                 ? BANQUE_SEL->field(keyColumn)
                                 : QVariant());
    fields_.applyTo(procedure);
    QVariantHash outputs;
    try {
        outputs = procedure.execute();
    } catch (const da::DbError&) {
        reread();
        throw;
    }
    reread();
    if (outputs.value(QStringLiteral("NOUVELLE_CLE")).isNull()) {
        // Deleted meanwhile: nothing was changed, and the typed values stay on screen.
        kit::dialogs().message(this, kit::DialogService::Icon::Warning,
                               QApplication::applicationDisplayName(),
                               tr("Ce compte bancaire n'existe plus : rien n'a été modifié."));
        return false;
    }
    return true;
}

void TF_banque::removeSelected() {
    if (BANQUE_SEL->currentRow() < 0)
        return;
    const auto answer = kit::dialogs().message(
        this, kit::DialogService::Icon::Warning, QApplication::applicationDisplayName(),
        tr("Supprimer ce Compte Bancaire?"), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    const QVariant key = BANQUE_SEL->field(keyColumn);
    kit::ErrorDisplay::run(
        [this, &key] {
            da::StoredProc(connection_, QStringLiteral("BANQUE_DEL")).set(keyColumn, key).execute();
        },
        this);
    reread();
}
