#include "shell/SnapshotRunner.h"

#include "core/Base_agence.h"
#include "core/SiteFolder.h"
#include "core/Snapshot.h"
#include "dataaccess/DbError.h"
#include "kit/DialogService.h"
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

// Nobody is there to answer: every dialog is written to the error output and gets its default.
class UnattendedDialogs : public kit::DialogService {
public:
    QMessageBox::StandardButton message(QWidget*, Icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override {
        err() << "message: " << title << ": " << text << Qt::endl;
        if (defaultButton != QMessageBox::NoButton)
            return defaultButton;
        return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
    }
    std::optional<QString> input(QWidget*, const QString&, const QString&, const QString&,
                                 const InputOptions&) override {
        return std::nullopt;
    }
    QString chooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    bool choosePrinter(QWidget*, QPrinter&) override { return false; }
};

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
    main.enableEntries(
        AccessRights::entriesFor(administratorName(), [](const QString&) { return QString(); }));
}

} // namespace

int runSnapshotMode(const QString& outputDir, const QString& organisation) {
    kit::DialogService::install(std::make_unique<UnattendedDialogs>());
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
