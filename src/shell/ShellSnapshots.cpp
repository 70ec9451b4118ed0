#include "shell/ShellSnapshots.h"

#include "backups/BackupDesk.h"
#include "backups/BackupProgressBox.h"
#include "backups/U_Sauvegarde_Sortie.h"
#include "backups/U_Sauvegardes.h"
#include "core/Base_agence.h"
#include "core/FolderUpgradeWindow.h"
#include "core/Snapshot.h"
#include "shell/AccessRights.h"
#include "shell/GestionUtils.h"
#include "shell/NC.h"
#include "shell/Option.h"
#include "shell/Save_donne.h"
#include "shell/SplashScreen.h"
#include "shell/choixz_basse.h"
#include "shell/password.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>

void registerShellSnapshots(SnapshotRegistry& registry) {
    registry.add(QStringLiteral("TMenu_principale"), [](TDataModule1&) -> QWidget* {
        // A second main window showing what the program's own shows after the login.
        const TMenu_principale* shown = TMenu_principale::instance();
        MainWindowOptions options;
        options.role = shown ? shown->role() : QString();
        options.organisation = shown ? shown->organisation() : QString();
        options.showSplash = false;
        options.armLoginTimer = false;
        auto* window = new TMenu_principale(options);
        if (shown) {
            window->setPanelText(TMenu_principale::FolderPanel, shown->folderLabel());
            window->setUser(shown->userName(), shown->currentUserKey());
            window->enableEntries(
                AccessRights::entriesFor(shown->userName(), [](const QString&) { return QString(); }));
        }
        window->resize(1280, 800);
        return window;
    });
    registry.add(QStringLiteral("TSplash"), [](TDataModule1&) -> QWidget* {
        auto* form = new SplashForm;
        form->setBitmap(TSplash::premultiplied(TSplash::resourceImage()));
        return form;
    });
    registry.add(QStringLiteral("TPassw"), [](TDataModule1& data) -> QWidget* {
        auto* login = new TPassw(data, TPassw::Mode::FirstLogin);
        login->setPrepareOnShow(false);
        if (const TMenu_principale* main = TMenu_principale::instance()) {
            login->Label3->setText(main->organisation());
            login->Label7->setText(main->role());
            login->Label9->setText(main->folderLabel());
        }
        login->loadUsers();
        return login;
    });
    registry.add(QStringLiteral("TF_choixz_base"), [](TDataModule1&) -> QWidget* {
        auto* folders = new TF_choixz_base;
        if (QTreeWidgetItem* first = folders->ElShellList1->topLevelItem(0))
            first->setSelected(true);
        return folders;
    });
    registry.add(QStringLiteral("TGUtils"),
                 [](TDataModule1& data) -> QWidget* { return new TGUtils(data.connection()); });
    registry.add(QStringLiteral("TOptions"),
                 [](TDataModule1& data) -> QWidget* { return new TOptions(data); });
    registry.add(QStringLiteral("FolderUpgradeWindow"), [](TDataModule1&) -> QWidget* {
        auto* upgrade = new FolderUpgradeWindow(QStringLiteral("EXEMPLE.TRV"));
        upgrade->claimed(0, 1);
        upgrade->applying(1, 3);
        return upgrade;
    });
    registry.add(QStringLiteral("TFsave_donne"), [](TDataModule1& data) -> QWidget* {
        auto* archive = new TFsave_donne(data, QString());
        archive->setRunOnShow(false);
        archive->Bar1->setValue(6);
        return archive;
    });
    registry.add(QStringLiteral("TF_Sauvegardes"), [](TDataModule1&) -> QWidget* {
        const TMenu_principale* main = TMenu_principale::instance();
        if (!main)
            return nullptr;
        // One backup of the sample folder to list, made here and now.
        backups::BackupDesk& desk = *main->backupDesk();
        backups::BackupRequest request = desk.request(backups::BackupRequest::Kind::Backup);
        request.occasion = backups::BackupRequest::scheduledOccasion();
        const std::atomic_bool never{false};
        backups::BackupWork::run(request, {}, never);
        auto* window = new backups::TF_Sauvegardes(desk);
        window->showItems(backups::BackupCatalog::scan(backups::BackupWork::places(request), request.label));
        return window;
    });
    registry.add(QStringLiteral("TF_Sauvegarde_Sortie"), [](TDataModule1&) -> QWidget* {
        const TMenu_principale* main = TMenu_principale::instance();
        if (!main)
            return nullptr;
        auto* window = new backups::TF_Sauvegarde_Sortie(*main->backupDesk());
        window->setRunOnShow(false);
        window->progress->step->setText(QObject::tr("Contrôle : restauration de la sauvegarde…"));
        window->progress->bar->setValue(45);
        window->progress->bar->setTextVisible(true);
        return window;
    });
}
