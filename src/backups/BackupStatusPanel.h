#pragma once

#include <QPushButton>

namespace backups {

class BackupDesk;
struct BackupProgress;

// The backups' panel of the status bar: "Dernière sauvegarde vérifiée : <date heure>", amber
// after 24 hours, red after 7 days or a failed check, the words saying the same as the colour
// ("en retard", "échec"); while a backup runs, its step and its percentage over a filling
// background. A click shows the reasons, or offers to stop the backup that runs.
class BackupStatusPanel : public QPushButton {
    Q_OBJECT
public:
    explicit BackupStatusPanel(BackupDesk& desk, QWidget* parent = nullptr);

    // The details shown on a click (and, while a backup runs, the offer to stop it).
    void showDetails();

private:
    void showStatus();
    void showProgress(const BackupProgress& progress);

    BackupDesk& desk_;
};

} // namespace backups
