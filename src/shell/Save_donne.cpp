#include "shell/Save_donne.h"

#include "kit/ErrorDisplay.h"
#include "shell/ArchiveCopy.h"
#include "core/Base_agence.h"
#include "shell/NC.h"
#include "shell/Option.h"
#include "shell/ProgramEnd.h"
#include "core/SiteFolder.h"

#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

TFsave_donne::TFsave_donne(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("Fsave_donne"));
    setWindowTitle(tr("Archivage de la base de données"));
    setFixedSize(495, 168);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    auto* picture = new QLabel;
    picture->setPixmap(QPixmap(QStringLiteral(":/resources/archive.png")));
    auto* title = new QLabel(QStringLiteral("حفظ وأرشفة المعطيات "));
    QFont titleFont(QStringLiteral("DejaVu Sans"));
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #114E9E;"));
    title->setAlignment(Qt::AlignCenter);
    auto* vendor = new QLabel(tr("Service Maintenance — archivage du dossier de travail"));
    QFont vendorFont(QStringLiteral("Carlito"));
    vendorFont.setPixelSize(14);
    vendor->setFont(vendorFont);
    vendor->setStyleSheet(QStringLiteral("color: #555555;"));
    vendor->setAlignment(Qt::AlignCenter);
    auto* texts = new QVBoxLayout;
    texts->addStretch();
    texts->addWidget(title);
    texts->addWidget(vendor);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->setContentsMargins(14, 10, 14, 0);
    top->addWidget(picture);
    top->addLayout(texts, 1);

    Bar1 = new QProgressBar;
    Bar1->setObjectName(QStringLiteral("Bar1"));
    Bar1->setTextVisible(false);
    Bar1->setRange(0, 10);
    Bar1->setValue(0);
    Bar1->setFixedHeight(18);
    Bar1->setAccessibleName(tr("Progression de l'archivage"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top, 1);
    layout->addWidget(Bar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(400);
    Timer2->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        archive();
        Timer2->start();
    });
    connect(Timer2, &QTimer::timeout, this, &TFsave_donne::finish);
}

void TFsave_donne::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Bar1->setMaximum(10);
    if (runOnShow_)
        Timer1->start();
}

void TFsave_donne::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QPen(QColor(0x11, 0x4E, 0x9E), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

void TFsave_donne::keyPressEvent(QKeyEvent* event) {
    // No way out: the window runs to its end.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

QStringList TFsave_donne::archive() {
    written_.clear();
    auto step = [this](int position) { Bar1->setValue(qMin(position, Bar1->maximum())); };
    QString hardDisk;
    QString flashDisk;
    QString label;
    TMenu_principale* main = TMenu_principale::instance();
    TDataModule1* data = TDataModule1::instance();
    if (main && data && data->connection().isOpen()) {
        kit::ErrorDisplay::run([&] { data->OPTION_TOURISM->open(); }, this);
        step(1);
        kit::ErrorDisplay::run(
            [&] {
                hardDisk = main->ReadString(TOptions::hardDiskOption());
                flashDisk = main->ReadString(TOptions::flashDiskOption());
            },
            this);
    }
    if (main)
        label = main->folderLabel();
    const QDate today = QDate::currentDate();
    step(4);
    const QString name = ArchiveCopy::archiveName(label, today);
    step(7);
    const QString currentDir = QDir::currentPath();
    step(8);
    // The copy must be a consistent file: nothing of the program writes to it any more.
    if (data)
        data->connection().close();
    const QString source = label.isEmpty() ? QString() : SiteFolder(currentDir).workingFolderPath(label);
    int position = 9;
    for (const QString& folder : ArchiveCopy::places(currentDir, flashDisk, hardDisk)) {
        if (ArchiveCopy::copyInto(source, folder, name))
            written_ << QDir(folder).filePath(name);
        step(position++);
    }
    step(11);
    return written_;
}

void TFsave_donne::finish() {
    shell::endProgram();
    // The window does not wait for the end of the program.
    accept();
}
