#include "shell/Save_donne.h"

#include "core/Base_agence.h"
#include "core/SiteFolder.h"
#include "dataaccess/DatabaseService.h"
#include "dataaccess/DbError.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "shell/ArchiveCopy.h"
#include "shell/Option.h"
#include "shell/ProgramEnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

TFsave_donne::TFsave_donne(TDataModule1& data, const QString& folderLabel, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), data_(data), folderLabel_(folderLabel) {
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
    failed_.clear();
    auto step = [this](int position) { Bar1->setValue(qMin(position, Bar1->maximum())); };
    QString hardDisk;
    QString flashDisk;
    const QString label = folderLabel_;
    if (data_.connection().isOpen()) {
        kit::ErrorDisplay::run([&] { data_.OPTION_TOURISM->open(); }, this);
        step(1);
        kit::ErrorDisplay::run(
            [&] {
                hardDisk = data_.readOption(TOptions::hardDiskOption());
                flashDisk = data_.readOption(TOptions::flashDiskOption());
            },
            this);
    }
    const QDate today = QDate::currentDate();
    step(4);
    const QString name = ArchiveCopy::archiveName(label, today);
    step(7);
    const QString currentDir = QDir::currentPath();
    step(8);
    const QString workingFile = label.isEmpty() ? QString() : SiteFolder(currentDir).workingFolderPath(label);
    QString source = workingFile;
    QStringList notes;
    // The engine makes the copy while the folder is still open: it holds everything saved,
    // even when the file has been deleted or moved under it, and other workstations may go
    // on writing meanwhile.
    // In data/, which a server engine may write to as well.
    QTemporaryDir scratch(QDir(SiteFolder(currentDir).dataDir()).filePath(QStringLiteral(".archive-XXXXXX")));
    bool fileGone = false;
    if (data_.connection().isOpen() && !label.isEmpty()) {
        fileGone = !data_.connection().fileInPlace();
        QString problem;
        const QString copy = engineCopy(scratch.path(), label, &problem);
        if (!copy.isEmpty())
            source = copy;
        else
            notes << problem;
    }
    data_.connection().close();
    if (fileGone) {
        if (source != workingFile && !QFileInfo::exists(workingFile) && QFile::copy(source, workingFile))
            notes << tr("Le fichier du dossier de travail %1 avait disparu : il a été remis à sa place avec "
                        "tout "
                        "ce qui avait été enregistré.")
                         .arg(workingFile);
        else
            notes << tr("Le fichier du dossier de travail %1 avait disparu ou été remplacé : il n'a pas été "
                        "touché. Les archives ci-dessus gardent le dossier tel que le programme l'a laissé.")
                         .arg(workingFile);
        if (source == workingFile)
            source.clear(); // another file, or none: not what was worked on
    }
    int position = 9;
    for (const QString& folder : ArchiveCopy::places(currentDir, flashDisk, hardDisk)) {
        const QString target = QDir(folder).filePath(name);
        QString reason;
        if (ArchiveCopy::copyInto(source, folder, name, &reason))
            written_ << target;
        else
            failed_ << tr("%1 : %2").arg(target, reason);
        step(position++);
    }
    step(11);
    if (!failed_.isEmpty() || !notes.isEmpty())
        report(notes);
    return written_;
}

QString TFsave_donne::engineCopy(const QString& folder, const QString& label, QString* problem) {
    // A server engine writes the copy with its own rights.
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    const QString target = QDir(folder).filePath(label);
    try {
        da::DatabaseService::copy(data_.connection().databaseName(), target, data_.databasePassword());
        return target;
    } catch (const da::DbError& error) {
        *problem = tr("Le moteur n'a pas pu copier le dossier de travail : %1").arg(error.message());
        return {};
    }
}

void TFsave_donne::report(const QStringList& notes) {
    QStringList lines;
    if (written_.isEmpty())
        lines << tr("Aucune archive n'a été écrite.");
    else
        lines << tr("Archives écrites :");
    for (const QString& path : std::as_const(written_))
        lines << QStringLiteral("  • ") + path;
    if (!failed_.isEmpty())
        lines << QString() << tr("Archives non écrites :");
    for (const QString& failure : std::as_const(failed_))
        lines << QStringLiteral("  • ") + failure;
    for (const QString& note : notes)
        lines << QString() << note;
    kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(), lines.join('\n'));
}

void TFsave_donne::finish() {
    shell::endProgram();
    // The window does not wait for the end of the program.
    accept();
}
