/*
 * Builds and runs the main menu window: a black header band of icon buttons, a yellow band of
 * module buttons, a tile menu sharing one grid cell with a host panel for embedded screens, a blue
 * user band with a due-maintenance notice, and a status bar. Most entries start disabled, and
 * enableEntries later turns named ones on; each button or tile click passes its object name to
 * openEntry, which sends it to the folder change, the administration dialogs or ScreenOpeners. The
 * constructor builds the bands in order, wires the data module, backup desk and sealing service,
 * then may arm a timer that opens the first login. Closing asks for confirmation, seals the
 * journal, and then either backs up and archives (server) or ends the program directly (client).
 */
#include "shell/NC.h"

#include "backups/BackupDesk.h"
#include "backups/BackupStatusPanel.h"
#include "backups/U_Sauvegarde_Sortie.h"
#include "core/Base_agence.h"
#include "journal/SealingService.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/HostPanel.h"
#include "kit/StatusBar.h"
#include "planning/DueNotice.h"
#include "shell/ProgramEnd.h"
#include "shell/Save_donne.h"
#include "shell/ScreenOpeners.h"
#include "shell/SplashScreen.h"
#include "shell/TerminationSignals.h"
#include "shell/password.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Only the first constructed window is registered; instance() returns it until that window is
// destroyed, and later windows never replace it.
TMenu_principale* theMainWindow = nullptr;

const QString windowCaption = QStringLiteral("برنامج متابعة صيانة العتاد");
const QColor darkBlue(0x11, 0x4E, 0x9E);
const QColor buttonBandYellow(0xFF, 0xE4, 0x51);

// Every font in the layout uses the Carlito family with a pixel size rather than a point size, so
// text height does not change with the screen's DPI setting.
QFont layoutFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Carlito"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The frame paints its palette's Window colour only because auto-fill is on; without it the band
// would stay the parent's white. The caller owns the frame until it is placed in a layout.
QFrame* colouredBand(const QString& name, const QColor& colour, int height) {
    auto* band = new QFrame;
    band->setObjectName(name);
    band->setFixedHeight(height);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, colour);
    band->setPalette(palette);
    return band;
}

// The text colour goes through the WindowText palette role, so it applies to the label only, not
// to its neighbours.
QLabel* bandLabel(const QString& text, const QColor& colour, const QFont& font) {
    auto* label = new QLabel(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

TMenu_principale::TMenu_principale(const MainWindowOptions& options, QWidget* parent)
    : QWidget(parent), role_(options.role) {
    // A second window built while the first is alive does not take over instance().
    if (!theMainWindow)
        theMainWindow = this;
    setObjectName(QStringLiteral("Menu_principale"));
    setWindowTitle(windowCaption + QStringLiteral(" — Service Maintenance"));
    // Small enough for a 1024 x 600 netbook or laptop screen, and for a window restored there.
    setMinimumSize(800, 560);
    setFont(layoutFont(19));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // Each build method appends to this layout, so the call order below sets the vertical order of
    // the bands; the status bar must exist before any setPanelText call below writes into it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildHeaderBand();
    buildButtonBand();
    buildTileMenu();
    buildUserBand();
    buildStatusBar();

    // A 50 ms single-shot timer lets openFirstLogin run from the event loop after the constructor
    // has returned, not inside it; the timer is only started when armLoginTimer is set.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TMenu_principale::openFirstLogin);

    // Start-up: configuration values, splash, data module (a client connects there), timer.
    setPanelText(OrganisationPanel, options.organisation);
    // The role is trimmed and compared without case, so " CLIENT " matches as well; for any other
    // role the role panel keeps the text it was built with.
    if (options.role.trimmed().compare(clientRole(), Qt::CaseInsensitive) == 0)
        setPanelText(RolePanel, clientRole());
    if (options.showSplash)
        TSplash::showFor(TSplash::resourceImage(), 2000);
    // The password and host are set before startClient, which uses the data module's connection.
    dataModule_ = new TDataModule1(this);
    dataModule_->setDatabasePassword(options.databasePassword);
    dataModule_->setServerHost(options.serverHost);
    // Attaching a database lets the engine take over the termination signals again.
    connect(&dataModule_->connection(), &da::Connection::opened, this, &shell::TerminationSignals::reinstall);
    // The backup desk learns the workstation's role, and its status panel is appended after the
    // fixed status-bar panels.
    backupDesk_ = new backups::BackupDesk(*dataModule_, this);
    backupDesk_->setServer(isServer());
    dxStatusBar1->addTrailingWidget(new backups::BackupStatusPanel(*backupDesk_));
    sealing_ = new journal::SealingService(dataModule_->connection(), this);
    // Only a client starts here; a non-empty label from startClient goes into the folder panel,
    // and an empty one leaves the panel unchanged.
    if (!isServer()) {
        const QString label = dataModule_->startClient(QDir::currentPath(), this);
        if (!label.isEmpty())
            setPanelText(FolderPanel, label);
    }
    if (options.armLoginTimer)
        Timer1->start();
}

TMenu_principale::~TMenu_principale() {
    // Only the registered window clears the pointer, so destroying any other window leaves
    // instance() intact.
    if (theMainWindow == this)
        theMainWindow = nullptr;
}

TMenu_principale* TMenu_principale::instance() {
    return theMainWindow;
}

// ---- layout -------------------------------------------------------------------------------

QToolButton* TMenu_principale::makeIconButton(const QString& name, const QString& hint,
                                              const QString& glyph) {
    auto* button = new QToolButton;
    button->setObjectName(name);
    // The height of 81 matches the header band, so the hover background fills the band from top to
    // bottom.
    button->setFixedSize(60, 81);
    button->setAutoRaise(true);
    button->setIcon(QIcon(QStringLiteral(":/resources/%1.png").arg(glyph)));
    button->setIconSize(QSize(40, 40));
    if (!hint.isEmpty())
        button->setToolTip(hint);
    // A tooltip is only set for a non-empty hint; the accessible name then falls back to the
    // archive-parameters caption, which is what the archive button, built with an empty hint,
    // receives.
    button->setAccessibleName(hint.isEmpty() ? tr("Paramètres d'archivage") : hint);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                         "QToolButton:hover { background: #333333; }"
                                         "QToolButton:pressed { background: #555555; }"
                                         "QToolButton:disabled { background: transparent; }"));
    // The object name is captured by value, so every click routes that name through openEntry.
    connect(button, &QToolButton::clicked, this, [this, name] { openEntry(name); });
    return button;
}

void TMenu_principale::buildHeaderBand() {
    cxPageControl1 = colouredBand(QStringLiteral("cxPageControl1"), Qt::black, 81);
    QFont serviceFont = layoutFont(32, true);
    serviceFont.setUnderline(true);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addStretch();
    titles->addWidget(bandLabel(QStringLiteral("S E R V I C E"), QColor(Qt::yellow), serviceFont));
    titles->addWidget(bandLabel(QStringLiteral("M A I N T E N A N C E"), Qt::white, layoutFont(19)));
    titles->addStretch();

    auto* row = new QHBoxLayout(cxPageControl1);
    row->setContentsMargins(16, 0, 0, 0);
    row->setSpacing(0);
    row->addLayout(titles);
    row->addStretch();
    // From the right edge inwards: archive parameters, folder change, company, users.
    auto* users =
        makeIconButton(QStringLiteral("BitBtn1"), tr("Gestion Utilisateurs"), QStringLiteral("glyph_users"));
    auto* company =
        makeIconButton(QStringLiteral("cxButton14"), tr("Entreprise"), QStringLiteral("glyph_entreprise"));
    auto* folder = makeIconButton(QStringLiteral("cxButton60"), tr("Changer le dossier de Travail"),
                                  QStringLiteral("glyph_folder"));
    auto* archive = makeIconButton(QStringLiteral("cxButton13"), QString(), QStringLiteral("glyph_archive"));
    auto* backups = makeIconButton(QStringLiteral("cxButtonSauvegardes"), tr("Sauvegardes"),
                                   QStringLiteral("glyph_backups"));
    auto* journal = makeIconButton(QStringLiteral("cxButtonJournal"), tr("Journal des modifications"),
                                   QStringLiteral("glyph_journal"));
    // Users, company, backups and journal start disabled; only the folder-change and archive
    // buttons can be used before entries are enabled.
    users->setEnabled(false);
    company->setEnabled(false);
    backups->setEnabled(false);
    journal->setEnabled(false);
    // The buttons are added left to right after the stretch, so the archive lands at the right
    // edge, with the backups and journal buttons to the left of users.
    for (QToolButton* button : {journal, backups, users, company, folder, archive})
        row->addWidget(button);
    this->layout()->addWidget(cxPageControl1);
}

void TMenu_principale::buildButtonBand() {
    Panel1 = colouredBand(QStringLiteral("Panel1"), buttonBandYellow, 41);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The object names do not follow the caption order; openEntry and enableEntries go by these
    // names, so a renamed button stops opening its screen.
    const QList<QPair<QString, QString>> buttons{
        {QStringLiteral("cxButton3"), tr("Annexes")},        {QStringLiteral("cxButton1"), tr("Chauffeurs")},
        {QStringLiteral("cxButton4"), tr("Entretiens")},     {QStringLiteral("cxButton2"), tr("Véhicules")},
        {QStringLiteral("cxButton6"), tr("Famille Pieces")}, {QStringLiteral("cxButton5"), tr("Pieces")}};
    for (const auto& [name, caption] : buttons) {
        auto* button = new QPushButton(caption);
        button->setObjectName(name);
        button->setFixedSize(150, 41);
        button->setFlat(true);
        button->setFont(layoutFont(19));
        // All six module buttons start disabled until enableEntries names them.
        button->setEnabled(false);
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; color: black; }"
                                             "QPushButton:hover { background: #FFD21F; }"
                                             "QPushButton:pressed { background: #F2C200; }"
                                             "QPushButton:disabled { color: #6B5E1E; }"));
        connect(button, &QPushButton::clicked, this, [this, name] { openEntry(name); });
        row->addWidget(button);
    }
    row->addStretch();
    layout()->addWidget(Panel1);
}

// The text styles and a two-colour gradient are the same for every tile; the tile is returned so
// callers can chain setEnabled.
kit::Tile* TMenu_principale::addTile(const QString& name, kit::Tile::Size size, const QString& text1,
                                     const QString& text3, const QString& from, const QString& to) {
    kit::Tile* tile = dxTileControl2->addTile(name, size);
    tile->setText1(text1);
    tile->setText3(text3);
    tile->setText1Style(layoutFont(24, true), Qt::white);
    tile->setText3Style(layoutFont(16), Qt::black);
    tile->setGradient(QColor(from), QColor(to));
    return tile;
}

void TMenu_principale::buildTileMenu() {
    auto* clientArea = new QWidget;
    auto* grid = new QGridLayout(clientArea);
    grid->setContentsMargins(0, 0, 0, 0);
    dxTileControl2 = new kit::TileMenu;
    dxTileControl2->setObjectName(QStringLiteral("dxTileControl2"));
    dxTileControl2->setBaseTileSize(QSize(135, 130));
    dxTileControl2->setSpacing(2);
    dxTileControl2->setMaxRows(2);
    dxTileControl2->setBackground(darkBlue);
    dxTileControl2->addGroup();
    using Size = kit::Tile::Size;
    // The repair-state tile and the quit tile are the only tiles left enabled from the start.
    addTile(QStringLiteral("dxTileControl2Item4"), Size::ExtraLarge, tr("ETAT DE REPARATION"),
            tr("ETAT DE REPARATION"), QStringLiteral("#D95356"), QStringLiteral("#E197AB"));
    addTile(QStringLiteral("dxTileControl2Item12"), Size::Large, tr("FICHE DE SUIVI"), tr("FICHE DE SUIVI"),
            QStringLiteral("#009EB0"), QStringLiteral("#16DAE4"))
        ->setEnabled(false);
    addTile(QStringLiteral("dxTileControl2Item1"), Size::Large, tr("LISTE DES ETATS"), tr("LISTE DES ETATS"),
            QStringLiteral("#BE930E"), QStringLiteral("#F5ED49"))
        ->setEnabled(false);
    addTile(QStringLiteral("dxTileControl2Item6"), Size::Regular, tr("STATS"), tr("STATISTIQUES"),
            QStringLiteral("#A05816"), QStringLiteral("#EBAA70"))
        ->setEnabled(false);
    // The cost dashboard, for the users whose rights open the statistics sheets.
    addTile(QStringLiteral("TableauDeBord"), Size::Regular, tr("TABLEAU DE BORD"), tr("Coûts du parc"),
            QStringLiteral("#2E7D5B"), QStringLiteral("#7CC7A0"))
        ->setEnabled(false);
    // What maintenance is due, for the users who enter orders.
    addTile(QStringLiteral("dxTileControl2Item14"), Size::Large, tr("ENTRETIENS"), tr("Entretiens à prévoir"),
            QStringLiteral("#5B4CA0"), QStringLiteral("#A195D8"))
        ->setEnabled(false);
    // The checks that find mistakes in the orders, for the users whose rights open the order list.
    addTile(checksEntry(), Size::Regular, tr("CONTRÔLES"), tr("Anomalies des bons"),
            QStringLiteral("#3B6E8F"), QStringLiteral("#8FC1DE"))
        ->setEnabled(false);
    addTile(QStringLiteral("dxTileControl2Item9"), Size::Regular, tr("QUITTER"), tr("Quitter logiciel"),
            QStringLiteral("#CC73B4"), QStringLiteral("#DB9BCA"));
    // Connections are made once all tiles exist: the quit tile goes to askToQuit, and every other
    // tile passes its object name to openEntry.
    for (kit::Tile* tile : dxTileControl2->tiles()) {
        const QString name = tile->objectName();
        if (name == QLatin1String("dxTileControl2Item9"))
            connect(tile, &kit::Tile::clicked, this, &TMenu_principale::askToQuit);
        else
            connect(tile, &kit::Tile::clicked, this, [this, name] { openEntry(name); });
    }

    // When an embedded screen closes, the menu surfaces are shown again.
    LMDFormDisplay1 = new kit::HostPanel;
    LMDFormDisplay1->setObjectName(QStringLiteral("LMDFormDisplay1"));
    connect(LMDFormDisplay1, &kit::HostPanel::screenClosed, this, &TMenu_principale::showMenuSurfaces);
    grid->addWidget(dxTileControl2, 0, 0);
    // The tile menu and the host panel share cell (0, 0), so hiding the menu surfaces leaves the
    // embedded screen alone in the client area.
    grid->addWidget(LMDFormDisplay1, 0, 0);
    layout()->addWidget(clientArea);
    // The bands have fixed heights, so stretch factor 1 gives the client area all of the remaining
    // height.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(clientArea, 1);
}

void TMenu_principale::buildUserBand() {
    Panel2 = colouredBand(QStringLiteral("Panel2"), darkBlue, 35);
    auto* row = new QHBoxLayout(Panel2);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(10);
    const QFont font = layoutFont(16, true);
    row->addWidget(bandLabel(tr("Utilisateur :"), Qt::white, font));
    row->addWidget(bandLabel(QStringLiteral("Trevoska"), Qt::white, font));
    // Label1 holds the current user's key as text, "0" until setUser is called; currentUserKey
    // reads it back from here.
    Label1 = bandLabel(QStringLiteral("0"), QColor(0xFF, 0xE4, 0x51), font);
    Label1->setObjectName(QStringLiteral("Label1"));
    row->addWidget(Label1);
    row->addStretch();
    dueNotice_ = new planning::DueNotice(Panel2);
    dueNotice_->setFont(font);
    // A click on the notice opens the same entry as the due-maintenance tile.
    connect(dueNotice_, &QPushButton::clicked, this, [this] { openEntry(dueEntry()); });
    row->addWidget(dueNotice_);
    layout()->addWidget(Panel2);
}

void TMenu_principale::buildStatusBar() {
    dxStatusBar1 = new kit::StatusBar;
    dxStatusBar1->setObjectName(QStringLiteral("dxStatusBar1"));
    dxStatusBar1->setFont(layoutFont(13));
    // Each panel gets a width and a bold flag; the folder panel additionally gets a green colour
    // and a 16-pixel font.
    auto style = [](int width, bool bold = false) {
        kit::StatusPanelStyle panel;
        panel.width = width;
        panel.bold = bold;
        return panel;
    };
    kit::StatusPanelStyle folder = style(200, true);
    folder.colour = QColor(0x00, 0x80, 0x00);
    folder.pixelSize = 16;
    dxStatusBar1->addPanel(tr("Utilisateur "), style(100));
    dxStatusBar1->addPanel(QString(), style(80, true));
    dxStatusBar1->addPanel(tr("Version"), style(-1));
    dxStatusBar1->addPanel(QString(), style(100, true));
    dxStatusBar1->addPanel(tr("Dossier"), style(110));
    dxStatusBar1->addPanel(QString(), folder);
    dxStatusBar1->addPanel(tr("Poste"), style(100));
    dxStatusBar1->addPanel(serverRole(), style(80));
    layout()->addWidget(dxStatusBar1);
}

// ---- run-time values ------------------------------------------------------------------------

QString TMenu_principale::panelText(int panel) const {
    return dxStatusBar1->panelText(panel);
}

// The folder label is also given to the backup desk, so the backups use the label shown in the
// status bar.
void TMenu_principale::setPanelText(int panel, const QString& text) {
    dxStatusBar1->setPanelText(panel, text);
    if (panel == FolderPanel && backupDesk_)
        backupDesk_->setFolderLabel(text);
}

QString TMenu_principale::currentUserKey() const {
    // The key is returned as the label's text; callers that need a number convert it, as
    // refreshDueNotice does with toInt, which gives 0 for non-numeric text.
    return Label1->text();
}

void TMenu_principale::setUser(const QString& name, const QString& key) {
    setPanelText(UserPanel, name);
    Label1->setText(key);
}

QWidget* TMenu_principale::entry(const QString& objectName) const {
    // The search is recursive over all children and returns null for an unknown name, which
    // enableEntries and refreshDueNotice both handle.
    return findChild<QWidget*>(objectName);
}

void TMenu_principale::enableEntries(const QStringList& entries) {
    // Unknown names are skipped, and entries are only ever enabled here, never disabled.
    for (const QString& name : entries)
        if (QWidget* widget = entry(name))
            widget->setEnabled(true);
    // The notice is refreshed after enabling, so it follows whether the due entry is now enabled.
    refreshDueNotice();
}

void TMenu_principale::refreshDueNotice() {
    const QWidget* due = entry(dueEntry());
    // The notice is hidden when the due entry is missing or disabled; otherwise it is refreshed
    // for the current user's key.
    if (!due || !due->isEnabled()) {
        dueNotice_->hide();
        return;
    }
    dueNotice_->refresh(dataModule_->connection(), currentUserKey().toInt());
}

// ---- surfaces and screens -------------------------------------------------------------------

void TMenu_principale::hideMenuSurfaces(bool buttonBandToo) {
    // The status bar is never hidden; the button band is hidden only on request.
    Panel2->hide();
    cxPageControl1->hide();
    dxTileControl2->hide();
    if (buttonBandToo)
        Panel1->hide();
}

void TMenu_principale::showMenuSurfaces() {
    Panel2->show();
    Panel1->show();
    dxTileControl2->show();
    cxPageControl1->show();
}

void TMenu_principale::embed(QWidget* screen) {
    if (!screen)
        return;
    // Embedding also hides the button band, so the screen gets the whole client area until
    // screenClosed restores the menu.
    hideMenuSurfaces(true);
    LMDFormDisplay1->display(screen);
}

void TMenu_principale::openEntry(const QString& entry) {
    // Folder change and the two administration buttons are handled here; every other name goes to
    // ScreenOpeners with the data module.
    if (entry == QLatin1String("cxButton60")) {
        changeWorkingFolder();
        return;
    }
    if (entry == QLatin1String("BitBtn1") || entry == QLatin1String("cxButton13")) {
        openAdministration(entry);
        return;
    }
    ScreenOpeners::open(entry, this, *dataModule_);
}

void TMenu_principale::openAdministration(const QString& entry) {
    // An entry without a registered opener is ignored, and the menu is left as it was.
    if (!ScreenOpeners::has(entry))
        return;
    // The administration dialogs run with the menu hidden, the button band excepted.
    hideMenuSurfaces(false);
    ScreenOpeners::open(entry, this, *dataModule_);
    // The surfaces are shown again as soon as open returns.
    showMenuSurfaces();
    // User management may have changed operation permissions on this workstation.
    if (entry == QLatin1String("BitBtn1") && dataModule_->OPTION_LOCALS_UTILISATEUR->isOpen())
        kit::ErrorDisplay::run([this] { dataModule_->OPTION_LOCALS_UTILISATEUR->refresh(); }, this);
}

// ---- option stores --------------------------------------------------------------------------

QString TMenu_principale::ReadString(const QString& name, const QString&) {
    // The second, default-value parameter is unused; the value comes from the data module as it is
    // stored.
    return dataModule_->readOption(name);
}

void TMenu_principale::writeString(const QString& name, const QString& value) {
    dataModule_->writeOption(name, value);
}

QString TMenu_principale::ReadStringc(const QString& cleUser, const QString& name, const QString&) {
    bool numeric = false;
    // The user key must parse as an integer after trimming: " 12 " reads user 12, while "" or
    // "abc" returns an empty string here and makes writeStringc do nothing.
    const int key = cleUser.trimmed().toInt(&numeric);
    if (!numeric)
        return {};
    return dataModule_->readUserOption(key, name);
}

void TMenu_principale::writeStringc(const QString& cleUser, const QString& name, const QString& value) {
    bool numeric = false;
    const int key = cleUser.trimmed().toInt(&numeric);
    if (!numeric)
        return;
    dataModule_->writeUserOption(key, name, value);
}

// ---- login and quit -------------------------------------------------------------------------

void TMenu_principale::openFirstLogin() {
    // The labels are filled before exec, which blocks until the login dialog closes.
    TPassw login(*dataModule_, TPassw::Mode::FirstLogin, this);
    login.Label3->setText(organisation());
    login.Label7->setText(role());
    login.exec();
}

void TMenu_principale::changeWorkingFolder() {
    TPassw login(*dataModule_, TPassw::Mode::FolderChange, this);
    // Same dialog in folder-change mode, showing the current folder label in place of the
    // organisation.
    login.Label10->setText(folderLabel());
    login.Label7->setText(role());
    login.exec();
}

void TMenu_principale::askToQuit() {
    const auto answer = kit::dialogs().message(
        this, kit::DialogService::Icon::Warning, QStringLiteral("LOGICIEL DE REPARATION"),
        tr("Voulez-vous quitter le programme"), QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        close();
}

void TMenu_principale::closeEvent(QCloseEvent* event) {
    const auto answer = kit::dialogs().message(this, kit::DialogService::Icon::Warning, QString(),
                                               tr("Voulez-vous quitter le programme..."),
                                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    // Cancel is the default button; any answer other than Ok keeps the window open.
    if (answer != QMessageBox::Ok) {
        event->ignore();
        return;
    }
    // What this workstation wrote is sealed before the archive copies the folder.
    sealing_->sealNow();
    if (isServer()) {
        // A verified backup first, while the folder is still open; then the archive.
        backups::TF_Sauvegarde_Sortie::runAtQuit(*backupDesk_, this);
        // The archive window ends the program when it has run.
        TFsave_donne archive(*dataModule_, folderLabel(), this);
        archive.exec();
        // The close is accepted only after the archive dialog has returned.
        event->accept();
        return;
    }
    // A client ignores the close event and leaves through shell::endProgram.
    event->ignore();
    shell::endProgram();
}
