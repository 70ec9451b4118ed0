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

void SnapshotSession::settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

SnapshotSession::SnapshotSession(const QString& organisation) {
    const QString sampleLabel = QStringLiteral("EXEMPLE.TRV");
    try {
        QDir::setCurrent(siteDir_.path());
        SiteFolder site;
        site.prepare();
        site.createSampleFolder(sampleLabel);
    } catch (const da::DbError& error) {
        problem_ = error.message();
        return;
    }
    MainWindowOptions options;
    options.organisation = organisation;
    options.showSplash = false;
    options.armLoginTimer = false;
    main_ = std::make_unique<TMenu_principale>(options);
    logIn(*main_, sampleLabel);

    registerShellSnapshots(registry_);
    registerReferenceSnapshots(registry_);
    registerReportSnapshots(registry_);
    registerCompanySnapshots(registry_);
    registerOrderSnapshots(registry_);
    registerJournalSnapshots(registry_);
    registerPlanningSnapshots(registry_);
    registerCheckSnapshots(registry_);
    registry_.add(QStringLiteral("DesignerWindow"), [](TDataModule1&) {
        return report::createDesignerSnapshot(
            QDir(SiteFolder().etatDir()).filePath(QStringLiteral("bon_suivi.fr3")));
    });
}

SnapshotSession::~SnapshotSession() {
    if (main_) {
        main_->dataModule()->connection().close();
        main_.reset();
    }
    QDir::setCurrent(QDir::tempPath());
}

std::unique_ptr<QWidget> SnapshotSession::show(const SnapshotEntry& entry, QSize size,
                                               QString* problem) const {
    std::unique_ptr<QWidget> widget;
    try {
        widget.reset(entry.create(*main_->dataModule()));
    } catch (const std::exception& error) {
        if (problem)
            *problem = QString::fromUtf8(error.what());
        return nullptr;
    }
    if (!widget) {
        if (problem)
            *problem = QStringLiteral("no window");
        return nullptr;
    }
    if (size.isValid())
        widget->resize(size);
    widget->show();
    settle();
    return widget;
}

int runSnapshotMode(const QString& outputDir, const QString& organisation, QSize size) {
    kit::DialogService::install(
        std::make_unique<kit::UnattendedDialogs>([](const QString& title, const QString& text) {
            err() << "message: " << title << ": " << text << Qt::endl;
        }));
    if (!QDir().mkpath(outputDir)) {
        err() << "cannot create " << outputDir << Qt::endl;
        return 1;
    }
    const QString output = QDir(outputDir).absolutePath();
    SnapshotSession session(organisation);
    if (!session.problem().isEmpty()) {
        err() << "sample site: " << session.problem() << Qt::endl;
        return 1;
    }
    int failures = 0;
    for (const SnapshotEntry& entry : session.registry().entries()) {
        QString problem;
        std::unique_ptr<QWidget> widget = session.show(entry, size, &problem);
        if (!widget) {
            err() << entry.className << ": " << problem << Qt::endl;
            ++failures;
            continue;
        }
        const QString file = QDir(output).filePath(entry.className + QStringLiteral(".png"));
        if (!widget->grab().save(file)) {
            err() << "cannot write " << file << Qt::endl;
            ++failures;
        }
        widget->hide();
        widget.reset();
        SnapshotSession::settle();
    }
    // Every starting template, first page, with the sample data.
    const QStringList reportProblems =
        renderReportSnapshots(QDir(output).filePath(QStringLiteral("etat")),
                              session.mainWindow().dataModule()->connection(), SiteFolder().etatDir());
    for (const QString& problem : reportProblems)
        err() << problem << Qt::endl;
    err() << session.registry().entries().size() - failures << " windows rendered to " << output << Qt::endl;
    return 0;
}
