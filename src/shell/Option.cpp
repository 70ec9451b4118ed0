#include "shell/Option.h"

#include "core/Base_agence.h"
#include "kit/BoxNotice.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// PARAM of OPTION_STOCK.
constexpr int storedPathLength = 100;
} // namespace

TOptions::TOptions(TDataModule1& data, QWidget* parent) : QDialog(parent), data_(data) {
    setObjectName(QStringLiteral("Options"));
    setWindowTitle(tr("Paramètres d'archivage"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(681, 238);
    QFont font(QStringLiteral("Carlito"));
    font.setPixelSize(15);
    setFont(font);

    auto* heading = new QLabel(tr("Archivage..."));
    QFont headingFont = font;
    headingFont.setPixelSize(22);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setStyleSheet(QStringLiteral("color: #114E9E;"));

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    cxButtonEdit1 = makePathBox(QStringLiteral("cxButtonEdit1"), tr("Archivage sur disque dur "), grid, 0);
    cxButtonEdit2 =
        makePathBox(QStringLiteral("cxButtonEdit2"), tr("Archivage sur le Flash disque"), grid, 1);

    cxButton1 = new QPushButton(tr("Enregistrer"));
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton5 = new QPushButton(tr("Fermer"));
    cxButton5->setObjectName(QStringLiteral("cxButton5"));
    for (QPushButton* button : {cxButton1, cxButton5}) {
        button->setAutoDefault(false);
        button->setMinimumSize(130, 34);
    }
    connect(cxButton1, &QPushButton::clicked, this, &TOptions::save);
    connect(cxButton5, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton5);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 12, 18, 14);
    layout->addWidget(heading);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
}

QLineEdit* TOptions::makePathBox(const QString& name, const QString& caption, QGridLayout* grid, int row) {
    auto* box = new QLineEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    kit::noticeKeysWhileReadOnly(box);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    auto* label = new QLabel(caption);
    label->setBuddy(box);
    auto* ellipsis = new QToolButton;
    ellipsis->setObjectName(name + QStringLiteral("Ellipsis"));
    ellipsis->setText(QStringLiteral("…"));
    ellipsis->setAccessibleName(tr("Choisir le dossier : %1").arg(caption.trimmed()));
    ellipsis->setFixedHeight(box->sizeHint().height());
    connect(ellipsis, &QToolButton::clicked, this, [this, box] { choosePath(box); });
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
    grid->addWidget(ellipsis, row, 2);
    return box;
}

void TOptions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!loaded_)
        load();
}

void TOptions::load() {
    loaded_ = true;
    kit::ErrorDisplay::run(
        [&] {
            data_.OPTION_TOURISM->open();
            cxButtonEdit1->setText(data_.readOption(hardDiskOption()));
            cxButtonEdit2->setText(data_.readOption(flashDiskOption()));
        },
        this);
}

void TOptions::choosePath(QLineEdit* box) {
    const QString path = kit::dialogs().chooseFolder(this, tr("Chemin D'archivage Par default"), box->text());
    if (path.isEmpty())
        return;
    if (path.size() > storedPathLength) {
        kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(),
                               tr("Ce chemin est trop long (plus de %1 caractères) : choisissez un dossier "
                                  "plus proche de la racine.")
                                   .arg(storedPathLength));
        return;
    }
    box->setText(path);
}

void TOptions::save() {
    const bool saved = kit::ErrorDisplay::run(
        [&] {
            data_.writeOption(hardDiskOption(), cxButtonEdit1->text());
            data_.writeOption(flashDiskOption(), cxButtonEdit2->text());
        },
        this);
    if (saved)
        accept();
}

void TOptions::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
