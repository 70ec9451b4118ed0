/*
 * Shows a BackupRunner's run as a step label, a 0–100 bar and a stop button, following the
 * runner's started, progressed and finished signals. The constructor builds and wires the widgets,
 * then draws either the runner's stored progress or the idle state, so a box made mid-run does not
 * wait for the next step. show ignores reports once the runner no longer runs, and idle resets all
 * three widgets when the run ends.
 */
#include "backups/BackupProgressBox.h"

#include "backups/BackupRunner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace backups {

BackupProgressBox::BackupProgressBox(BackupRunner& runner, QWidget* parent)
    : QWidget(parent), runner_(runner) {
    step = new QLabel;
    step->setObjectName(QStringLiteral("LabelEtape"));
    bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("BarSauvegarde"));
    bar->setRange(0, 100);
    bar->setAccessibleName(tr("Progression de la sauvegarde"));
    step->setBuddy(bar);
    cxButtonArreter = new QPushButton(tr("Arrêter"));
    cxButtonArreter->setObjectName(QStringLiteral("cxButtonArreter"));
    cxButtonArreter->setAutoDefault(false);
    // The button is disabled and the text replaced at once, so the user sees the request was
    // taken; show then keeps the button off and leaves this text while isStopping stays true.
    connect(cxButtonArreter, &QPushButton::clicked, this, [this] {
        runner_.stop();
        cxButtonArreter->setEnabled(false);
        step->setText(tr("Arrêt demandé : la sauvegarde s'arrête dès que le moteur le permet…"));
    });
    auto* row = new QHBoxLayout;
    row->addWidget(bar, 1);
    row->addWidget(cxButtonArreter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(step);
    layout->addLayout(row);

    // progressed is emitted on the run's own thread, so this automatic connection delivers it
    // queued on the box's thread.
    connect(&runner_, &BackupRunner::progressed, this, &BackupProgressBox::show);
    connect(&runner_, &BackupRunner::started, this, [this] { show(runner_.progress()); });
    connect(&runner_, &BackupRunner::finished, this, &BackupProgressBox::idle);
    // A box created while a run goes shows the runner's last stored progress instead of the idle
    // text.
    if (runner_.isRunning())
        show(runner_.progress());
    else
        idle();
}

void BackupProgressBox::show(const BackupProgress& progress) {
    // A queued report can arrive after the run's thread is gone; the idle state drawn on finished
    // then stands.
    if (!runner_.isRunning())
        return;
    // While a stop is pending the stop message stays and only the bar moves.
    if (!runner_.isStopping())
        step->setText(progress.text.isEmpty() ? tr("Sauvegarde en cours…") : progress.text);
    bar->setValue(progress.percent);
    bar->setTextVisible(true);
    cxButtonArreter->setEnabled(!runner_.isStopping());
}

void BackupProgressBox::idle() {
    step->setText(tr("Aucune sauvegarde en cours."));
    bar->setValue(0);
    bar->setTextVisible(false);
    cxButtonArreter->setEnabled(false);
}

} // namespace backups
