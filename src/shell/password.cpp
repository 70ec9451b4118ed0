#include "shell/password.h"

#include "core/Base_agence.h"
#include "dataaccess/Dataset.h"
#include "journal/JournalSession.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/TextBox.h"
#include "shell/AccessRights.h"
#include "shell/Administrator.h"
#include "shell/NC.h"
#include "shell/ProgramEnd.h"
#include "shell/choixz_basse.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString userColumn = QStringLiteral("UTILISATEUR");
const QString passwordColumn = QStringLiteral("MOT");
const QString keyColumn = QStringLiteral("CLE_USER");
// The boxes start with the administrator's name in small letters and a placeholder password.
const QString initialUser = QStringLiteral("admin");
const QString initialPassword = QStringLiteral("*");

QFont layoutFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Carlito"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QWidget* band(const QString& name, const QColor& colour) {
    auto* widget = new QWidget;
    widget->setObjectName(name);
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, colour.lightness() < 128 ? Qt::white : Qt::black);
    widget->setPalette(palette);
    return widget;
}

QPushButton* button(const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    // Enter belongs to the boxes, never to a default button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

TPassw::TPassw(TDataModule1& data, Mode mode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), data_(data), mode_(mode),
      UTILISATEUR(new da::Dataset(&data_.connection(), QStringLiteral("UTILISATEUR"),
                                  QStringLiteral("Select * from UTILISATEUR"), this)) {
    setObjectName(QStringLiteral("Passw"));
    setWindowTitle(tr("Connexion"));
    setFixedSize(512, 396);
    setFont(layoutFont(15));
    UTILISATEUR->setKeyFields({keyColumn});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(buildHeaderBand());
    layout->addWidget(buildFolderBand());
    layout->addWidget(buildBody(), 1);
}

QWidget* TPassw::buildHeaderBand() {
    QWidget* header = band(QStringLiteral("Panel3"), QColor(0x11, 0x4E, 0x9E));
    header->setFixedHeight(52);
    cxButton3 = button(QStringLiteral("cxButton3"), QStringLiteral("الصيانة عن بعد"));
    cxButton3->setIcon(QIcon(QStringLiteral(":/resources/glyph_remote.png")));
    cxButton3->setIconSize(QSize(28, 28));
    cxButton3->setFont(layoutFont(14, true));
    cxButton3->setToolTip(tr("Maintenance à distance (AnyDesk)"));
    connect(cxButton3, &QPushButton::clicked, this, &TPassw::startRemoteMaintenance);
    Label10 = new QLabel;
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setFont(layoutFont(16, true));
    Label10->setStyleSheet(QStringLiteral("color: #FFE451;"));
    Label7 = new QLabel;
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->hide();
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(cxButton3);
    row->addStretch();
    row->addWidget(Label10);
    row->addWidget(Label7);
    return header;
}

QWidget* TPassw::buildFolderBand() {
    QWidget* folder = band(QStringLiteral("Panel2"), Qt::black);
    folder->setFixedHeight(44);
    auto* caption = new QLabel(tr("Dossier"));
    caption->setFont(layoutFont(15, true));
    Label9 = new QLabel;
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setFont(layoutFont(15, true));
    Label9->setStyleSheet(QStringLiteral("color: #FFE451;"));
    cxButton1 = button(QStringLiteral("cxButton1"), tr("Changer le dossier de Travail"));
    cxButton1->setIcon(QIcon(QStringLiteral(":/resources/glyph_folder.png")));
    connect(cxButton1, &QPushButton::clicked, this, &TPassw::chooseWorkingFolder);
    auto* row = new QHBoxLayout(folder);
    row->setContentsMargins(10, 4, 10, 4);
    row->addWidget(caption);
    row->addWidget(Label9, 1);
    row->addWidget(cxButton1);
    return folder;
}

QWidget* TPassw::buildBody() {
    QWidget* body = band(QStringLiteral("Panel1"), Qt::white);
    Label3 = new QLabel;
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setFont(layoutFont(20, true));
    Label3->setStyleSheet(QStringLiteral("color: #114E9E;"));
    Label3->setWordWrap(true);

    auto* picture = new QLabel;
    picture->setPixmap(QPixmap(QStringLiteral(":/resources/login.png")));
    picture->setFixedSize(150, 150);

    cxTextEdit1 = new QComboBox;
    cxTextEdit1->setObjectName(QStringLiteral("cxTextEdit1"));
    cxTextEdit1->setEditable(true);
    cxTextEdit1->setInsertPolicy(QComboBox::NoInsert);
    cxTextEdit1->setMaxVisibleItems(12);
    cxTextEdit1->setEditText(initialUser);
    cxTextEdit2 = new kit::TextBox;
    cxTextEdit2->setObjectName(QStringLiteral("cxTextEdit2"));
    cxTextEdit2->setEchoMode(QLineEdit::Password);
    cxTextEdit2->setCapitals(true);
    cxTextEdit2->setCharacterLimit(20);
    cxTextEdit2->setText(initialPassword);
    auto* userLabel = new QLabel(tr("Utilisateur"));
    userLabel->setBuddy(cxTextEdit1);
    auto* passwordLabel = new QLabel(tr("Mot de Passe"));
    passwordLabel->setBuddy(cxTextEdit2);

    // Choosing a name makes that user's row current.
    connect(cxTextEdit1, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0 && index < UTILISATEUR->count())
            UTILISATEUR->setCurrentRow(index);
    });
    connect(cxTextEdit1->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        cxTextEdit2->setFocus();
        cxTextEdit2->selectAll();
    });
    connect(cxTextEdit2, &QLineEdit::returnPressed, this, [this] { cButton1->click(); });

    SpeedButton8 = button(QStringLiteral("SpeedButton8"), tr("Quitter"));
    cButton1 = button(QStringLiteral("cButton1"), tr("Entrer"));
    for (QPushButton* b : {SpeedButton8, cButton1}) {
        b->setMinimumSize(120, 34);
        b->setFont(layoutFont(16, true));
    }
    connect(SpeedButton8, &QPushButton::clicked, this, &QDialog::close);
    connect(cButton1, &QPushButton::clicked, this, &TPassw::enter);

    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(6);
    fields->addWidget(userLabel, 0, 0);
    fields->addWidget(cxTextEdit1, 1, 0);
    fields->addWidget(passwordLabel, 2, 0);
    fields->addWidget(cxTextEdit2, 3, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton8);
    buttons->addStretch();
    buttons->addWidget(cButton1);
    fields->addLayout(buttons, 4, 0);
    fields->setRowMinimumHeight(4, 50);

    auto* middle = new QHBoxLayout;
    middle->addWidget(picture, 0, Qt::AlignTop);
    middle->addSpacing(14);
    middle->addLayout(fields, 1);

    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(18, 10, 18, 14);
    layout->addWidget(Label3);
    layout->addSpacing(8);
    layout->addLayout(middle, 1);
    return body;
}

void TPassw::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // The grey frame of a borderless window.
    QPainter painter(this);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

// ---- showing --------------------------------------------------------------------------------

void TPassw::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    cxTextEdit1->setFocus();
    if (prepareOnShow_ && !prepared_) {
        prepared_ = true;
        // Once the window is up: the working-folder window may come over it.
        QTimer::singleShot(0, this, &TPassw::prepare);
    }
}

bool TPassw::isServer() const {
    return Label7->text() == TMenu_principale::serverRole();
}

void TPassw::prepare() {
    if (TMenu_principale* main = TMenu_principale::instance())
        main->Timer1->stop();
    if (!(isServer() && chooseWorkingFolder()))
        loadUsers();
    if (!data_.connection().isOpen())
        offerWorkingFolder();
    cxTextEdit1->setFocus();
}

bool TPassw::offerWorkingFolder() {
    const auto answer = kit::dialogs().message(
        this, kit::DialogService::Icon::Information, QApplication::applicationDisplayName(),
        tr("Aucun dossier de travail n'est ouvert. Choisissez un dossier."),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    if (answer == QMessageBox::Ok)
        chooseWorkingFolder();
    return data_.connection().isOpen();
}

void TPassw::loadUsers() {
    UTILISATEUR->close();
    cxTextEdit1->blockSignals(true);
    const QString typed = cxTextEdit1->currentText();
    cxTextEdit1->clear();
    if (data_.connection().isOpen() && kit::ErrorDisplay::run([this] { UTILISATEUR->open(); }, this)) {
        for (int row = 0; row < UTILISATEUR->count(); ++row)
            cxTextEdit1->addItem(UTILISATEUR->value(row, userColumn).toString());
    }
    cxTextEdit1->setCurrentIndex(-1);
    cxTextEdit1->setEditText(typed);
    cxTextEdit1->blockSignals(false);
    UTILISATEUR->first();
}

bool TPassw::chooseWorkingFolder() {
    bool failed = false;
    for (;;) {
        QString chosen;
        {
            TF_choixz_base folders(this);
            folders.exec();
            chosen = folders.chosenFile();
        }
        if (chosen.isEmpty()) {
            if (!failed)
                return false; // the connection stays as it was
            break;
        }
        Label9->setText(chosen);
        if (data_.openWorkingFolder(chosen, this))
            break;
        // Nothing of that folder is open: the folder window comes back for another choice.
        Label9->clear();
        failed = true;
    }
    loadUsers();
    return true;
}

// ---- login ----------------------------------------------------------------------------------

void TPassw::enter() {
    const QString name = cxTextEdit1->currentText();
    const QString password = cxTextEdit2->text();
    // An empty box is said, with the focus put where the user has to type.
    if (name.trimmed().isEmpty() || password.isEmpty()) {
        const bool noName = name.trimmed().isEmpty();
        kit::dialogs().message(this, kit::DialogService::Icon::Warning,
                               QApplication::applicationDisplayName(),
                               noName ? tr("Entrez le nom d'utilisateur.") : tr("Entrez le mot de passe."));
        if (noName)
            cxTextEdit1->setFocus();
        else
            cxTextEdit2->setFocus();
        return;
    }
    if (!data_.connection().isOpen()) {
        // Nobody can be found before a working folder is open: that is no failed attempt.
        offerWorkingFolder();
        return;
    }
    const bool match = UTILISATEUR->currentRow() >= 0 && UTILISATEUR->text(userColumn) == name &&
                       UTILISATEUR->text(passwordColumn) == password;
    if (match)
        succeed();
    else
        fail();
}

void TPassw::succeed() {
    // The journal names this user for whatever is written from now on.
    const QString user = UTILISATEUR->text(userColumn);
    journal::JournalSession::of(data_.connection()).setUser(user, isAdministrator(user));
    TMenu_principale* main = TMenu_principale::instance();
    if (main) {
        // A folder-change login without a new choice keeps the label of the folder still open.
        if (isServer() && !Label9->text().isEmpty())
            main->setPanelText(TMenu_principale::FolderPanel, Label9->text());
        main->setUser(user, UTILISATEUR->field(keyColumn).toString());
        main->repaint();
        main->enableEntries(AccessRights::entriesFor(
            user, [this](const QString& column) { return UTILISATEUR->text(column); }));
    }
    loggedIn_ = true;
    accept();
}

void TPassw::fail() {
    const QString title = QApplication::applicationDisplayName();
    if (kit::dialogs().message(this, kit::DialogService::Icon::Question, title,
                               QStringLiteral("معلومات المستخدم غير موجودة"),
                               QMessageBox::Yes) == QMessageBox::Yes) {
        cxTextEdit2->setFocus();
        cxTextEdit2->selectAll();
    }
    ++failedAttempts_;
    if (failedAttempts_ >= 3) {
        kit::dialogs().message(this, kit::DialogService::Icon::Warning, title,
                               tr("Vous n'avez le droit qu'au 3 essais..."));
        shell::endProgram();
        // The program is ending; the window does not wait for it.
        QDialog::done(QDialog::Rejected);
    }
}

void TPassw::done(int result) {
    QDialog::done(result);
    if (mode_ == Mode::FirstLogin && !loggedIn_ && failedAttempts_ < 3)
        shell::endProgram();
}

void TPassw::startRemoteMaintenance() {
    // Whether the program is there or not, nothing is reported.
    if (!QProcess::startDetached(QStringLiteral("AnyDesk.EXE"), {}))
        QProcess::startDetached(QStringLiteral("anydesk"), {});
}
