/*
 * Shows a FolderUpgrade's progress and lets the user ask to cancel it. FolderUpgrade::run calls
 * claiming, claimed, backingUp and applying on this window's thread, and each one updates the
 * message, the timer or the bar. Annuler, Escape and the close button all lead to requestCancel.
 * requestCancel only calls onCancel and leaves the window open until run returns and destroys it.
 */
#include "core/FolderUpgradeWindow.h"

#include "core/FolderUpgrade.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

FolderUpgradeWindow::FolderUpgradeWindow(const QString& label, QWidget* parent)
    : QDialog(parent), label_(label) {
    setObjectName(QStringLiteral("FolderUpgradeWindow"));
    setWindowTitle(title());
    setModal(true);
    Message = new QLabel(tr("Vérification de la version du dossier de travail %1…").arg(label));
    Message->setObjectName(QStringLiteral("Message"));
    Message->setWordWrap(true);
    Message->setMinimumWidth(460);
    Message->setMinimumHeight(Message->fontMetrics().lineSpacing() * 3);
    Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Bar1 = new QProgressBar;
    Bar1->setObjectName(QStringLiteral("Bar1"));
    // A 0..0 range makes the bar a busy indicator until applying gives it real bounds.
    Bar1->setRange(0, 0);
    Bar1->setTextVisible(false);
    Bar1->setAccessibleName(tr("Progression de la mise à jour"));
    Annuler = new QPushButton(tr("Annuler"));
    Annuler->setObjectName(QStringLiteral("Annuler"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Annuler);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addWidget(Message);
    layout->addWidget(Bar1);
    layout->addLayout(buttons);
    connect(Annuler, &QPushButton::clicked, this, &FolderUpgradeWindow::requestCancel);
    // The wait notice appears only if claimed does not follow claiming within kWaitNoticeMs.
    waiting_.setSingleShot(true);
    waiting_.setInterval(FolderUpgrade::kWaitNoticeMs);
    connect(&waiting_, &QTimer::timeout, this, [this] {
        say(tr("Un autre poste met à jour le dossier de travail %1 : ce poste attend la fin de sa mise à "
               "jour "
               "pour l'ouvrir.")
                .arg(label_));
    });
}

QString FolderUpgradeWindow::title() {
    return tr("Mise à jour du dossier de travail");
}

void FolderUpgradeWindow::claiming() {
    waiting_.start();
}

void FolderUpgradeWindow::claimed(int from, int to) {
    waiting_.stop();
    from_ = from;
    to_ = to;
}

void FolderUpgradeWindow::backingUp() {
    say(tr("Sauvegarde du dossier de travail %1 avant sa mise à jour (version %2 vers %3)…\n"
           "Sur un gros dossier, cela peut prendre quelques minutes.")
            .arg(label_)
            .arg(from_)
            .arg(to_));
}

void FolderUpgradeWindow::applying(int done, int total) {
    say(tr("Mise à jour du dossier de travail %1 (version %2 vers %3)…").arg(label_).arg(from_).arg(to_));
    // qMax keeps the range from collapsing back to busy: a total of 0 gives 0..1 at value 0.
    Bar1->setRange(0, qMax(total, 1));
    Bar1->setValue(done);
}

void FolderUpgradeWindow::reject() {
    requestCancel();
}

void FolderUpgradeWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the close keeps the window up while the upgrade winds down; it goes away when run
    // returns.
    event->ignore();
    requestCancel();
}

void FolderUpgradeWindow::say(const QString& text) {
    // After a cancel request, progress texts are dropped so that the cancellation notice stays.
    if (!cancelling_)
        Message->setText(text);
}

void FolderUpgradeWindow::requestCancel() {
    if (cancelling_)
        return;
    // Only the first request counts; later clicks or closes do nothing.
    cancelling_ = true;
    waiting_.stop();
    Annuler->setEnabled(false);
    Message->setText(
        tr("Annulation : le dossier de travail %1 reste tel qu'il était. Une sauvegarde commencée "
           "se termine d'abord.")
            .arg(label_));
    if (onCancel)
        onCancel();
}
