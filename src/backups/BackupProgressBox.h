#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace backups {

class BackupRunner;
struct BackupProgress;

// How far the run of a runner is, with "Arrêter": the step in words, a bar, and the button,
// enabled while a run goes and not yet asked to stop.
class BackupProgressBox : public QWidget {
    Q_OBJECT
public:
    explicit BackupProgressBox(BackupRunner& runner, QWidget* parent = nullptr);

    QLabel* step = nullptr;
    QProgressBar* bar = nullptr;
    QPushButton* cxButtonArreter = nullptr;

private:
    void show(const BackupProgress& progress);
    void idle();

    BackupRunner& runner_;
};

} // namespace backups
