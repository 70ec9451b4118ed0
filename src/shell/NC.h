#pragma once

#include "kit/TileMenu.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class TDataModule1;
namespace backups {
class BackupDesk;
}
namespace journal {
class SealingService;
}
namespace kit {
class HostPanel;
class StatusBar;
} // namespace kit
namespace planning {
class DueNotice;
}

// How the main window starts: the workstation's configuration, and whether the start-up
// runs the splash and arms the login timer (tests build the window without them).
struct MainWindowOptions {
    QString role;                                           // "CLIENT" makes a client workstation
    QString organisation;                                   // shown in status panel 3
    QString databasePassword = QStringLiteral("masterkey"); // SYSDBA on a Firebird server
    QString serverHost; // set: the server workstation, too, opens its folders through that server
    bool showSplash = true;
    bool armLoginTimer = true;
};

// The main window: the hub from which every screen is opened, holder of the run-time values
// (user, user key, organisation, working-folder label, role) and of the option stores.
class TMenu_principale : public QWidget {
    Q_OBJECT
public:
    explicit TMenu_principale(const MainWindowOptions& options = {}, QWidget* parent = nullptr);
    ~TMenu_principale() override;

    // The main window of the program (the first one created).
    static TMenu_principale* instance();
    static QString serverRole() { return QStringLiteral("SERVEUR"); }
    static QString clientRole() { return QStringLiteral("CLIENT"); }

    // Status-bar panels: 1 user name, 3 organisation, 5 working-folder label, 7 role.
    enum Panel { UserPanel = 1, OrganisationPanel = 3, FolderPanel = 5, RolePanel = 7 };
    kit::StatusBar* statusBar() const { return dxStatusBar1; }
    QString panelText(int panel) const;
    void setPanelText(int panel, const QString& text);
    QString userName() const { return panelText(UserPanel); }
    QString currentUserKey() const; // caption of Label1
    QString organisation() const { return panelText(OrganisationPanel); }
    QString folderLabel() const { return panelText(FolderPanel); }
    QString role() const { return panelText(RolePanel); }
    bool isServer() const { return role() == serverRole(); }

    // A successful login: panel 1 and Label1 take the user, then the entries it may use are
    // enabled. Entries are never disabled again.
    void setUser(const QString& name, const QString& key);
    void enableEntries(const QStringList& entries);
    QWidget* entry(const QString& objectName) const;
    // The tile of the maintenance due, and the notice over it shown to the users it is enabled
    // for ("N entretiens en retard, M à prévoir sous 30 jours"), worked out again here.
    static QString dueEntry() { return QStringLiteral("dxTileControl2Item14"); }
    // The checks window.
    static QString checksEntry() { return QStringLiteral("Controles"); }
    void refreshDueNotice();
    planning::DueNotice* dueNotice() const { return dueNotice_; }

    // Menu surfaces: header band, button band, user band and tile menu.
    void hideMenuSurfaces(bool buttonBandToo);
    void showMenuSurfaces();
    // Places a fresh screen in the host panel: all menu surfaces are hidden until it closes.
    void embed(QWidget* screen);

    // Global option store (OPTION_STOCK). The default is not used: a missing row reads as "".
    QString ReadString(const QString& name, const QString& defaultValue = {});
    void writeString(const QString& name, const QString& value);
    // Per-user option store (OPTION_LOCALS_UTILISATEUR), the user key given as text.
    QString ReadStringc(const QString& cleUser, const QString& name, const QString& defaultValue = {});
    void writeStringc(const QString& cleUser, const QString& name, const QString& value);

    TDataModule1* dataModule() const { return dataModule_; }
    // The backups of the open working folder: schedule, runs and the status bar's panel.
    backups::BackupDesk* backupDesk() const { return backupDesk_; }
    // Seals the journal of the folder open, in the background and at quit.
    journal::SealingService* sealing() const { return sealing_; }

    // The first login (the start-up timer's tick), the folder change (cxButton60) and the
    // tile QUITTER.
    void openFirstLogin();
    void changeWorkingFolder();
    void askToQuit();

    QFrame* cxPageControl1 = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    kit::TileMenu* dxTileControl2 = nullptr;
    kit::HostPanel* LMDFormDisplay1 = nullptr;
    kit::StatusBar* dxStatusBar1 = nullptr;
    QLabel* Label1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildHeaderBand();
    void buildButtonBand();
    void buildTileMenu();
    void buildUserBand();
    void buildStatusBar();
    QToolButton* makeIconButton(const QString& name, const QString& hint, const QString& glyph);
    kit::Tile* addTile(const QString& name, kit::Tile::Size size, const QString& text1, const QString& text3,
                       const QString& from, const QString& to);
    void openEntry(const QString& entry);
    void openAdministration(const QString& entry);

    TDataModule1* dataModule_ = nullptr;
    backups::BackupDesk* backupDesk_ = nullptr;
    journal::SealingService* sealing_ = nullptr;
    planning::DueNotice* dueNotice_ = nullptr;
    QString role_;
};
