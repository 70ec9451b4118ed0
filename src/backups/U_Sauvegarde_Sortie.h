#pragma once

#include "backups/BackupWork.h"

#include <QDialog>

class QLabel;

namespace backups {

class BackupDesk;
class BackupProgressBox;

// The backup of a server's quit, before the archive: waits for a backup already running, then
// backs the folder up with its row counts compared (nothing else writes by then), shows its
// progress with "Arrêter", says in one message what went wrong, and closes. The window answers
// all along; "Arrêter" leaves at once for the archive.
class TF_Sauvegarde_Sortie : public QDialog {
    Q_OBJECT
public:
    explicit TF_Sauvegarde_Sortie(BackupDesk& desk, QWidget* parent = nullptr);

    // Runs the window when this workstation backs up the open folder; returns at once otherwise.
    static void runAtQuit(BackupDesk& desk, QWidget* parent);

    // Off: showing starts nothing (a picture of the window).
    void setRunOnShow(bool on) { runOnShow_ = on; }

    BackupProgressBox* progress = nullptr;
    const BackupResult& result() const { return result_; }
    bool backedUp() const { return backedUp_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void next();
    void onFinished(const BackupResult& result);

    BackupDesk& desk_;
    bool runOnShow_ = true;
    bool started_ = false;
    bool backedUp_ = false;
    bool abandoned_ = false;
    BackupResult result_;
};

} // namespace backups
