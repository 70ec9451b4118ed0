#include "shell/SnapshotRunner.h"

#include "checks/CheckSnapshots.h"
#include "core/Base_agence.h"
#include "core/SiteFolder.h"
#include "core/Snapshot.h"
#include "dataaccess/DbError.h"
#include "journal/JournalSession.h"
#include "journal/JournalSnapshots.h"
#include "kit/DialogService.h"
#include "orders/OrderSnapshots.h"
#include "planning/PlanningSnapshots.h"
#include "reference/ReferenceSnapshots.h"
#include "report/DesignerWindow.h"
#include "reports/ReportSnapshots.h"
#include "shell/AccessRights.h"
#include "shell/Administrator.h"
#include "shell/NC.h"
#include "shell/ShellSnapshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>
#include <memory>

namespace {

QTextStream& err() {
    static QTextStream stream(stderr);
    return stream;
}

void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void logIn(TMenu_principale& main, const QString& label) {
    TDataModule1& data = *main.dataModule();
    if (!data.openWorkingFolder(label))
        return;
    main.setPanelText(TMenu_principale::FolderPanel, label);
    const QVariant key =
        data.connection().scalar(QStringLiteral("select CLE_USER from UTILISATEUR where UTILISATEUR = :NOM"),
                                 {{"NOM", administratorName()}});
    main.setUser(administratorName(), key.toString());
    journal::JournalSession::of(data.connection()).setUser(administratorName(), true);
    main.enableEntries(
        AccessRights::entriesFor(administratorName(), [](const QString&) { return QString(); }));
}

} // namespace

int runSnapshotMode(const QString& outputDir, const QString& organisation) {
    kit::DialogService::install(
        std::make_unique<kit::UnattendedDialogs>([](const QString& title, const QString& text) {
            err() << "message: " << title << ": " << text << Qt::endl;
        }));
    if (!QDir().mkpath(outputDir)) {
        err() << "cannot create " << outputDir << Qt::endl;
        return 1;
    }
    const QString output = QDir(outputDir).absolutePath();
    QTemporaryDir siteDir;
    const QString sampleLabel = QStringLiteral("EXEMPLE.TRV");
    try {
        QDir::setCurrent(siteDir.path());
        SiteFolder site;
        site.prepare();
        site.createSampleFolder(sampleLabel);
    } catch (const da::DbError& error) {
        err() << "sample site: " << error.message() << Qt::endl;
        return 1;
    }

    MainWindowOptions options;
    options.organisation = organisation;
    options.showSplash = false;
    options.armLoginTimer = false;
    auto main = std::make_unique<TMenu_principale>(options);
    logIn(*main, sampleLabel);

    SnapshotRegistry registry;
    registerShellSnapshots(registry);
    registerReferenceSnapshots(registry);
    registerReportSnapshots(registry);
    registerCompanySnapshots(registry);
    registerOrderSnapshots(registry);
    registerJournalSnapshots(registry);
    registerPlanningSnapshots(registry);
    registerCheckSnapshots(registry);
    registry.add(QStringLiteral("DesignerWindow"), [](TDataModule1&) {
        return report::createDesignerSnapshot(
            QDir(SiteFolder().etatDir()).filePath(QStringLiteral("bon_suivi.fr3")));
    });
    int failures = 0;
    for (const SnapshotEntry& entry : registry.entries()) {
        QWidget* widget = nullptr;
        try {
            widget = entry.create(*main->dataModule());
        } catch (const std::exception& error) {
            err() << entry.className << ": " << error.what() << Qt::endl;
        }
        if (!widget) {
            ++failures;
            continue;
        }
        widget->show();
        settle();
        const QString file = QDir(output).filePath(entry.className + QStringLiteral(".png"));
        if (!widget->grab().save(file)) {
            err() << "cannot write " << file << Qt::endl;
            ++failures;
        }
        widget->hide();
        delete widget;
        settle();
    }
    // Every starting template, first page, with the sample data.
    const QStringList reportProblems =
        renderReportSnapshots(QDir(output).filePath(QStringLiteral("etat")), main->dataModule()->connection(),
                              SiteFolder().etatDir());
    for (const QString& problem : reportProblems)
        err() << problem << Qt::endl;
    main->dataModule()->connection().close();
    main.reset();
    QDir::setCurrent(QDir::tempPath());
    err() << registry.entries().size() - failures << " windows rendered to " << output << Qt::endl;
    return 0;
}
