/*
 * Drives the status bar button from a BackupDesk: the desk's status in its level's colours when no
 * backup runs, the runner's step and percentage over a partly filled background while one does.
 * statusChanged redraws the status, the runner's started and progressed signals redraw the
 * progress, and a click opens the details or, during a run, offers to stop it. Every redraw also
 * sets the accessible name, so screen readers hear what the colours say.
 */
#include "backups/BackupStatusPanel.h"

#include "backups/BackupDesk.h"
#include "kit/DialogService.h"

namespace backups {

namespace {

// Returns the button's style sheet: a plain background, or with fill a left-to-right gradient
// whose stops paint fill up to filled and background after it; with filled 0.4 the stops sit at
// 0.400 and 0.401, a sharp edge at 40 % of the width.
QString look(const QString& background, const QString& text, const QString& fill = {}, double filled = 0) {
    const QString ground =
        fill.isEmpty() ? background
                       : QStringLiteral("qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:%2 %1, "
                                        "stop:%3 %4, stop:1 %4)")
                             .arg(fill)
                             .arg(filled, 0, 'f', 3)
                             .arg(qMin(1.0, filled + 0.001), 0, 'f', 3)
                             .arg(background);
    return QStringLiteral(
               "QPushButton { border: 1px solid #A0A0A0; padding: 0 8px; background: %1; color: %2; }"
               "QPushButton:focus { border: 2px solid #114E9E; }")
        .arg(ground, text);
}

} // namespace

BackupStatusPanel::BackupStatusPanel(BackupDesk& desk, QWidget* parent) : QPushButton(parent), desk_(desk) {
    setObjectName(QStringLiteral("PanelSauvegarde"));
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QPushButton::clicked, this, &BackupStatusPanel::showDetails);
    connect(&desk_, &BackupDesk::statusChanged, this, &BackupStatusPanel::showStatus);
    // progressed comes from the run's thread and reaches the panel queued, so a report can land
    // after the run ended.
    connect(&desk_.runner(), &BackupRunner::progressed, this, &BackupStatusPanel::showProgress);
    connect(&desk_.runner(), &BackupRunner::started, this,
            [this] { showProgress(desk_.runner().progress()); });
    showStatus();
}

void BackupStatusPanel::showStatus() {
    // While a run goes the progress owns the button; status changes then are not drawn here.
    if (desk_.runner().isRunning())
        return;
    const BackupStatus& status = desk_.status();
    setText(status.text);
    switch (status.level) {
    case BackupStatus::Level::Good:
        setStyleSheet(look(QStringLiteral("transparent"), QStringLiteral("#1E5C1E")));
        break;
    case BackupStatus::Level::Late:
        setStyleSheet(look(QStringLiteral("#FFC000"), QStringLiteral("black")));
        break;
    case BackupStatus::Level::Failed:
        setStyleSheet(look(QStringLiteral("#C00000"), QStringLiteral("white")));
        break;
    }
    setToolTip(status.details);
    setAccessibleName(status.text);
    setAccessibleDescription(status.details);
}

void BackupStatusPanel::showProgress(const BackupProgress& progress) {
    // A late queued report after the run ended is dropped so it does not cover the status.
    if (!desk_.runner().isRunning())
        return;
    // For example "Sauvegarde en cours : Copie dans les places de sauvegarde… 97 %".
    const QString text = tr("Sauvegarde en cours : %1 %2 %").arg(progress.text).arg(progress.percent);
    setText(text);
    setAccessibleName(text);
    // The fill reaches the percentage: 97 % paints the left 0.97 of the width.
    setStyleSheet(look(QStringLiteral("white"), QStringLiteral("black"), QStringLiteral("#9CC3E6"),
                       progress.percent / 100.0));
}

void BackupStatusPanel::showDetails() {
    BackupRunner& runner = desk_.runner();
    if (runner.isRunning()) {
        // No is the default, so pressing Enter does not stop the backup.
        const auto answer =
            kit::dialogs().message(window(), kit::DialogService::Icon::Question, tr("Sauvegarde"),
                                   tr("Une sauvegarde du dossier est en cours (%1 %).\n\nVoulez-vous "
                                      "l'arrêter ? Les sauvegardes déjà "
                                      "faites restent en place.")
                                       .arg(runner.progress().percent),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // Only the stop is asked for; the panel changes when the runner reports or finishes.
        if (answer == QMessageBox::Yes)
            runner.stop();
        return;
    }
    const BackupStatus& status = desk_.status();
    // Information icon only for Good; late and failed statuses show a warning.
    kit::dialogs().message(window(),
                           status.level == BackupStatus::Level::Good ? kit::DialogService::Icon::Information
                                                                     : kit::DialogService::Icon::Warning,
                           tr("Sauvegardes"), status.details);
}

} // namespace backups
