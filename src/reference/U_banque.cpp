#include "reference/U_banque.h"

#include "dataaccess/Dataset.h"
#include "dataaccess/StoredProc.h"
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
    buildLayout();

    // Typed values of an entry are kept when the list is read again (after a refused save).
    connect(BANQUE_SEL, &da::Dataset::currentRowChanged, this, [this] {
        if (!entering_)
            fields_.load(*BANQUE_SEL);
    });
    kit::ErrorDisplay::run([this] { BANQUE_SEL->open(); }, this);
    showBrowsing();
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
    connect(newButton_, &QPushButton::clicked, this, &TF_banque::startNew);
    connect(modifyButton_, &QPushButton::clicked, this, &TF_banque::startModify);
    connect(saveButton_, &QPushButton::clicked, this, &TF_banque::save);
    connect(cancelButton_, &QPushButton::clicked, this, &TF_banque::cancelEntry);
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
        kit::TextBox* box = fields_.addTextBox(connection_, QStringLiteral("BANQUE_SEL"), column, true);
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

void TF_banque::showBrowsing() {
    entering_ = false;
    entryPanel_->setEnabled(false);
    saveButton_->hide();
    cancelButton_->hide();
    newButton_->show();
    modifyButton_->show();
    closeButton_->show();
    list_->setLocked(false);
}

void TF_banque::beginEntry(EntryMode mode) {
    entering_ = true;
    entryMode_ = mode;
    entryPanel_->setEnabled(true);
    saveButton_->show();
    cancelButton_->show();
    closeButton_->hide();
    newButton_->hide();
    modifyButton_->hide();
    // The account being entered stays the selected one until the entry ends.
    list_->setLocked(true);
}

void TF_banque::startNew() {
    beginEntry(EntryMode::New);
    fields_.clear();
    bankBox_->setFocus();
}

void TF_banque::startModify() {
    // With no account there is nothing to modify.
    if (BANQUE_SEL->currentRow() < 0)
        return;
    beginEntry(EntryMode::Modify);
    bankBox_->setFocus();
}

void TF_banque::reread() {
    kit::ErrorDisplay::run([this] { BANQUE_SEL->refresh(); }, this);
}

void TF_banque::save() {
    if (!entering_)
        return;
    bool accountGone = false;
    const bool written = kit::ErrorDisplay::run(
        [this, &accountGone] {
            da::StoredProc procedure(connection_, QStringLiteral("BANQUE_IU"));
            procedure.set(keyColumn,
                          entryMode_ == EntryMode::Modify ? BANQUE_SEL->field(keyColumn) : QVariant());
            const QVariantHash values = fields_.values();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                procedure.set(it.key(), it.value());
            accountGone = procedure.execute().value(QStringLiteral("NOUVELLE_CLE")).isNull();
        },
        this);
    reread();
    if (!written)
        return;
    if (accountGone) {
        // Deleted meanwhile: nothing was changed, and the typed values stay on screen.
        kit::dialogs().message(this, kit::DialogService::Icon::Warning,
                               QApplication::applicationDisplayName(),
                               tr("Ce compte bancaire n'existe plus : rien n'a été modifié."));
        return;
    }
    cancelEntry();
}

void TF_banque::cancelEntry() {
    showBrowsing();
    fields_.clear();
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
