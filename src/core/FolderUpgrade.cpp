/*
 * Runs a SchemaUpgrade for a working folder and turns its outcome into what the user is told.
 * bringUpToDate builds the upgrade and runs it through run. It then returns quietly, shows the
 * success text, or throws the text as an explained DbError. run moves the upgrade to a worker
 * thread and relays each listener call to the FolderUpgradeWindow through queued invocations,
 * while a local event loop keeps the interface painting until the thread ends. message joins up to
 * three paragraphs: the verdict, the backup location and the detail.
 */
#include "core/FolderUpgrade.h"

#include "core/FolderUpgradeWindow.h"
#include "dataaccess/DbError.h"
#include "kit/DialogService.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <memory>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("FolderUpgrade", text);
}

// A colon past index 1 and before any slash marks "host:path". So "localhost:/srv/data/X.TRV"
// gives "X.TRV", while "C:/data/X.TRV" (colon at index 1) stays a plain path and also gives
// "X.TRV".
QString labelOf(const QString& databaseName) {
    const qsizetype colon = databaseName.indexOf(':');
    const qsizetype slash = databaseName.indexOf('/');
    const bool server = colon > 1 && (slash < 0 || colon < slash);
    return QFileInfo(server ? databaseName.mid(colon + 1) : databaseName).fileName();
}

} // namespace

void FolderUpgrade::bringUpToDate(const QString& databaseName, const QString& password, QWidget* parent,
                                  const SchemaSteps& steps) {
    SchemaUpgrade upgrade(databaseName, password, steps);
    const QString label = labelOf(databaseName);
    const SchemaUpgrade::Outcome outcome = run(upgrade, label, parent);
    const QString text = message(outcome, label, steps.latest());
    switch (outcome.result) {
    case SchemaUpgrade::Result::UpToDate:
    case SchemaUpgrade::Result::UpgradedElsewhere:
        return;
    case SchemaUpgrade::Result::Upgraded:
        kit::dialogs().message(parent, kit::DialogService::Icon::Information, FolderUpgradeWindow::title(),
                               text);
        return;
    case SchemaUpgrade::Result::Newer:
    case SchemaUpgrade::Result::Failed:
    case SchemaUpgrade::Result::Cancelled:
        throw da::DbError::explained(text);
    }
}

SchemaUpgrade::Outcome FolderUpgrade::run(SchemaUpgrade& upgrade, const QString& label, QWidget* parent) {
    // Without a QApplication there is no window to show, so the upgrade runs on this thread with
    // no listener set.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return upgrade.run();
    FolderUpgradeWindow window(label, parent);
    window.onCancel = [&upgrade] { upgrade.cancel(); };
    // The upgrade tells on its own thread; the window hears it on its own.
    const auto onWindow = [&window](std::function<void()> change) {
        QMetaObject::invokeMethod(&window, std::move(change), Qt::QueuedConnection);
    };
    SchemaUpgrade::Listener listener;
    listener.claiming = [&] { onWindow([&window] { window.claiming(); }); };
    listener.claimed = [&](int from, int to) { onWindow([&window, from, to] { window.claimed(from, to); }); };
    listener.backingUp = [&] { onWindow([&window] { window.backingUp(); }); };
    listener.applying = [&](int done, int total) {
        onWindow([&window, done, total] { window.applying(done, total); });
    };
    upgrade.setListener(listener);

    SchemaUpgrade::Outcome outcome;
    QEventLoop loop;
    // The thread's lambda captures outcome and upgrade by reference; both stay alive because this
    // function waits for the thread before returning.
    const std::unique_ptr<QThread> thread(QThread::create([&] { outcome = upgrade.run(); }));
    // finished is emitted on the worker thread, so the quit reaches the loop queued: a thread that
    // ends before exec starts still stops it.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    window.show();
    thread->start();
    loop.exec();
    // wait joins the thread once the loop stops; clearing the listener then drops the callbacks
    // that refer to the window about to be destroyed.
    thread->wait();
    upgrade.setListener({});
    return outcome;
}

QString FolderUpgrade::newerMessage(const QString& databaseName, int folderVersion, int programVersion) {
    return tr("Le dossier de travail %1 a été mis à jour par une version plus récente du programme "
              "(version %2 du dossier ; ce programme ne connaît que jusqu'à la version %3).\n"
              "Il n'a pas été ouvert et rien n'y a été modifié. Installez sur ce poste la version du "
              "programme des autres postes, puis ouvrez-le de nouveau.")
        .arg(labelOf(databaseName))
        .arg(folderVersion)
        .arg(programVersion);
}

QString FolderUpgrade::message(const SchemaUpgrade::Outcome& outcome, const QString& label,
                               int programVersion) {
    const QString backup = outcome.backupFile.isEmpty()
                               ? QString()
                               : tr("La sauvegarde de son état d'avant la mise à jour se trouve dans :\n%1")
                                     .arg(QDir::toNativeSeparators(outcome.backupFile));
    // A failed backup's explanation stands on its own.
    const QString detail = outcome.detail.isEmpty() || outcome.backupFailed
                               ? outcome.detail
                               : tr("Détail : %1").arg(outcome.detail);
    // Empty parts are skipped, so a missing backup or detail leaves no blank paragraph.
    const auto paragraphs = [](const QStringList& parts) {
        QStringList kept;
        for (const QString& part : parts)
            if (!part.isEmpty())
                kept << part;
        return kept.join(QStringLiteral("\n\n"));
    };
    switch (outcome.result) {
    case SchemaUpgrade::Result::UpToDate:
    case SchemaUpgrade::Result::UpgradedElsewhere:
        return {};
    case SchemaUpgrade::Result::Upgraded:
        return paragraphs({tr("Le dossier de travail %1 a été mis à jour pour cette version du programme "
                              "(version %2 vers %3). Ses données sont intactes.")
                               .arg(label)
                               .arg(outcome.found)
                               .arg(outcome.version),
                           backup});
    case SchemaUpgrade::Result::Newer:
        // The label goes through labelOf again, which returns a bare file name unchanged.
        return newerMessage(label, outcome.version, programVersion);
    case SchemaUpgrade::Result::Cancelled:
        return paragraphs({tr("La mise à jour du dossier de travail %1 a été annulée : le dossier est resté "
                              "tel qu'il était et n'a pas été ouvert.")
                               .arg(label),
                           backup});
    case SchemaUpgrade::Result::Failed:
        break;
    }
    // The failure text follows how far the upgrade got: the backup failed, a named step failed,
    // the backup exists but the final recording failed, or nothing began. %1 to %3 are the label,
    // the found version and the program version; %4 is filled only when a step is named.
    QString what;
    if (outcome.backupFailed)
        what =
            tr("Le dossier de travail %1 doit être mis à jour pour cette version du programme (version %2 "
               "vers %3), mais sa sauvegarde, faite avant toute mise à jour, a échoué : le dossier n'a pas "
               "été modifié et n'a pas été ouvert.");
    else if (!outcome.failedStep.isEmpty())
        what =
            tr("La mise à jour du dossier de travail %1 (version %2 vers %3) a échoué à l'étape %4 : tout ce "
               "qu'elle avait fait a été annulé, le dossier est resté tel qu'il était et n'a pas été "
               "ouvert.");
    else if (!outcome.backupFile.isEmpty())
        what =
            tr("La mise à jour du dossier de travail %1 (version %2 vers %3) a échoué à son enregistrement : "
               "tout ce qu'elle avait fait a été annulé, le dossier est resté tel qu'il était et n'a pas été "
               "ouvert.");
    else
        what = tr("La mise à jour du dossier de travail %1 (version %2 vers %3) n'a pas pu commencer : le "
                  "dossier n'a pas été modifié et n'a pas été ouvert.");
    what = what.arg(label).arg(outcome.found).arg(programVersion);
    if (!outcome.failedStep.isEmpty())
        what = what.arg(outcome.failedStep);
    return paragraphs({what, backup, detail});
}
