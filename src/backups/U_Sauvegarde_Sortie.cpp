/*
 * Runs the modal backup window at a server's quit. runAtQuit builds the window and runs exec.
 * showEvent queues next, which waits while the runner is busy and otherwise starts the window's
 * own backup through the desk. The desk's finished signal re-enters through onFinished: before the
 * window's own backup has started it calls next again, and after it, the window closes. The flags
 * started_, backedUp_ and abandoned_ keep that sequence from starting twice or after "Arrêter".
 */
#include "backups/U_Sauvegarde_Sortie.h"

#include "backups/BackupDesk.h"
#include "backups/BackupProgressBox.h"
#include "kit/DialogService.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace backups {

TF_Sauvegarde_Sortie::TF_Sauvegarde_Sortie(BackupDesk& desk, QWidget* parent) : QDialog(parent), desk_(desk) {
    setObjectName(QStringLiteral("F_Sauvegarde_Sortie"));
    setWindowTitle(tr("Sauvegarde du dossier de travail"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    setMinimumWidth(560);
    QFont font(QStringLiteral("Carlito"));
    font.setPixelSize(15);
    setFont(font);
    auto* title =
        new QLabel(tr("Sauvegarde et vérification du dossier %1 avant la sortie").arg(desk.folderLabel()));
    title->setWordWrap(true);
    QFont titleFont = font;
    titleFont.setBold(true);
    titleFont.setPixelSize(18);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #114E9E;"));
    progress = new BackupProgressBox(desk.runner());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(title);
    layout->addSpacing(6);
    layout->addWidget(progress);
    // abandoned_ is read only by next, so it matters when a scheduled backup ends before the
    // window's own backup has begun; once that backup runs, its finished signal closes the window
    // anyway.
    connect(progress->cxButtonArreter, &QPushButton::clicked, this, [this] { abandoned_ = true; });
    connect(&desk_, &BackupDesk::finished, this, &TF_Sauvegarde_Sortie::onFinished);
}

void TF_Sauvegarde_Sortie::runAtQuit(BackupDesk& desk, QWidget* parent) {
    // The window is skipped on a workstation that is not the server, when no folder is open, or
    // when it could neither back up nor wait for a running backup.
    if (!desk.isServer() || desk.folderLabel().isEmpty() || (!desk.canBackUp() && !desk.runner().isRunning()))
        return;
    TF_Sauvegarde_Sortie window(desk, parent);
    window.exec();
}

void TF_Sauvegarde_Sortie::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (runOnShow_ && !started_) {
        started_ = true;
        // The zero-delay queued call lets the window show itself before next may start the backup,
        // and started_ stops a second show from starting it again.
        QTimer::singleShot(0, this, &TF_Sauvegarde_Sortie::next);
    }
}

void TF_Sauvegarde_Sortie::next() {
    // A backup of the schedule still running is waited for; the window's own one follows.
    if (desk_.runner().isRunning())
        return;
    // A refused backUp closes the window at once, just as an abandoned or finished sequence does.
    if (abandoned_ || backedUp_ || !desk_.backUp(BackupRequest::quitOccasion(), true)) {
        accept();
        return;
    }
    backedUp_ = true;
}

void TF_Sauvegarde_Sortie::onFinished(const BackupResult& result) {
    // A finished signal that arrives before the window's own backup started belongs to the
    // scheduled backup, so next is tried again to start the window's own backup.
    if (!backedUp_) {
        next();
        return;
    }
    result_ = result;
    // A stopped backup closes the window without a message; any other outcome with a message warns
    // first.
    if (result.outcome != BackupResult::Outcome::Stopped && !result.message.isEmpty())
        kit::dialogs().message(this, kit::DialogService::Icon::Warning, windowTitle(), result.message);
    accept();
}

void TF_Sauvegarde_Sortie::keyPressEvent(QKeyEvent* event) {
    // Escape does not leave a backup half done behind: "Arrêter" does it properly.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void TF_Sauvegarde_Sortie::closeEvent(QCloseEvent* event) {
    // Closing the window is refused while the runner works; Escape is already swallowed in
    // keyPressEvent.
    if (desk_.runner().isRunning()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace backups
