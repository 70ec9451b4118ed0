#include "shell/GestionUtils.h"

#include "dataaccess/Dataset.h"
#include "dataaccess/StoredProc.h"
#include "dataaccess/TableWriter.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"
#include "kit/TextBox.h"
#include "kit/TextRule.h"
#include "reference/ListColumn.h"
#include "shell/Administrator.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString userTable = QStringLiteral("UTILISATEUR");
const QString keyColumn = QStringLiteral("CLE_USER");
const QString nameColumn = QStringLiteral("UTILISATEUR");
const QString passwordColumn = QStringLiteral("MOT");
// The three columns of the rights panel hold 4, 4 and 3 boxes.
const int rightsPerColumn[] = {4, 4, 3};

QString rightTrimmed(QString text) {
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

QString flagText(bool on) {
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

void message(QWidget* parent, kit::DialogService::Icon icon, const QString& text,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok) {
    kit::dialogs().message(parent, icon, QApplication::applicationDisplayName(), text, buttons);
}

} // namespace

const QList<TGUtils::ModuleRight>& TGUtils::moduleRights() {
    static const QList<ModuleRight> rights{
        {QStringLiteral("ETAT_REPARATION"), QStringLiteral("ETAT DE REPARATION")},
        {QStringLiteral("FICHE_SUIVI"), QStringLiteral("FICHE DE SUIVI")},
        {QStringLiteral("LISTE_ETAT"), QStringLiteral("LISTE DES ETATS")},
        {QStringLiteral("STATISTIQUES"), QStringLiteral("FICHE DE STATISTIQUES")},
        {QStringLiteral("SUBDIVISION"), QStringLiteral("SUBDIVISIONS")},
        {QStringLiteral("CHAUFFEUR"), QStringLiteral("CHAUFFEURS")},
        {QStringLiteral("ENTRETIEN"), QStringLiteral("ENTRETIENS")},
        {QStringLiteral("PIECE"), QStringLiteral("PIECES")},
        {QStringLiteral("VIHICULE"), QStringLiteral("VIHICULES")},
        {QStringLiteral("FAMILLE_PIECES"), QStringLiteral("FAMILLE PIECES")},
        {QStringLiteral("ENTREPRISES"), QStringLiteral("ENTREPRISE")},
    };
    return rights;
}

TGUtils::TGUtils(da::Connection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection),
      UniTable1(new da::Dataset(&connection_, QStringLiteral("UniTable1"),
                                QStringLiteral("select * from UTILISATEUR"), this)),
      options_(connection_) {
    setObjectName(QStringLiteral("GUtils"));
    setWindowTitle(tr("Gestion des Utilisateurs"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(736, 538);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    UniTable1->setKeyFields({keyColumn});
    buildLayout();

    connect(UniTable1, &da::Dataset::currentRowChanged, this, &TGUtils::showSelectedUser);
    connect(cxGrid2, &kit::Grid::rowClicked, this, [this] { cxButton5->setEnabled(true); });
    openUsers();
}

// ---- layout -------------------------------------------------------------------------------

QPushButton* TGUtils::makeButton(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setMinimumHeight(30);
    return button;
}

QLineEdit* TGUtils::makePasswordBox(const QString& name, bool newPassword) {
    auto* box = new kit::TextBox;
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setEnabled(false);
    if (newPassword) {
        // The login box turns letters to capitals, so a password is only usable in capitals;
        // and it cannot be longer than its column.
        box->setCapitals(true);
        int length = 0;
        kit::ErrorDisplay::run([&] { length = connection_.textColumnLength(userTable, passwordColumn); },
                               this);
        box->setCharacterLimit(length > 0 ? length : 10);
    }
    return box;
}

void TGUtils::buildLayout() {
    auto* heading = new QLabel(tr("Gérer les utilisateurs"));
    heading->setObjectName(QStringLiteral("Label1"));
    QFont headingFont = heading->font();
    headingFont.setPointSize(15);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setStyleSheet(QStringLiteral("color: rgb(13, 51, 89);"));

    auto* top = new QHBoxLayout;
    top->addWidget(buildPasswordPanel());
    top->addWidget(buildUserPanel(), 1);

    cxButton7 = makeButton(QStringLiteral("cxButton7"), tr("Quitter"));
    cxButton7->setMinimumWidth(120);
    connect(cxButton7, &QPushButton::clicked, this, &QDialog::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cxButton7);
    bottom->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 10);
    auto* headingRow = new QHBoxLayout;
    headingRow->addStretch();
    headingRow->addWidget(heading);
    layout->addLayout(headingRow);
    layout->addLayout(top, 1);
    layout->addWidget(buildRightsPanel());
    layout->addLayout(bottom);
}

QWidget* TGUtils::buildPasswordPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedWidth(300);
    cxButton4 = makeButton(QStringLiteral("cxButton4"), tr("Changer votre mot de passe"));
    MaskEdit1 = makePasswordBox(QStringLiteral("MaskEdit1"), false);
    MaskEdit2 = makePasswordBox(QStringLiteral("MaskEdit2"), true);
    MaskEdit3 = makePasswordBox(QStringLiteral("MaskEdit3"), true);
    cxButton6 = makeButton(QStringLiteral("cxButton6"), tr("Adnnuler"));
    cxButton3 = makeButton(QStringLiteral("cxButton3"), tr("Valider"));
    cxButton6->setEnabled(false);
    cxButton3->setEnabled(false);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxButton4);
    const QList<QPair<QString, QLineEdit*>> boxes{{tr("Ancien mot de passe"), MaskEdit1},
                                                  {tr("Nouveau mot de passe"), MaskEdit2},
                                                  {tr("Confirmez Le mot de passe"), MaskEdit3}};
    for (const auto& [caption, box] : boxes) {
        auto* label = new QLabel(caption);
        label->setBuddy(box);
        layout->addWidget(label);
        layout->addWidget(box);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cxButton6);
    buttons->addWidget(cxButton3);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(cxButton4, &QPushButton::clicked, this, &TGUtils::startPasswordChange);
    connect(MaskEdit1, &QLineEdit::returnPressed, this, &TGUtils::checkOldPassword);
    connect(MaskEdit2, &QLineEdit::returnPressed, this, [this] { MaskEdit3->setFocus(); });
    connect(MaskEdit3, &QLineEdit::returnPressed, cxButton3, &QPushButton::click);
    connect(cxButton3, &QPushButton::clicked, this, &TGUtils::confirmNewPassword);
    connect(cxButton6, &QPushButton::clicked, this, &TGUtils::cancelPasswordChange);
    return panel;
}

QWidget* TGUtils::buildUserPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel2"));
    cxButton2 = makeButton(QStringLiteral("cxButton2"), tr("Supprimer utilisateur"));
    cxButton1 = makeButton(QStringLiteral("cxButton1"), tr("Nouvel utilisateur"));
    connect(cxButton2, &QPushButton::clicked, this, &TGUtils::deleteUser);
    connect(cxButton1, &QPushButton::clicked, this, &TGUtils::addUser);

    cxGrid2 = new kit::Grid;
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setDataset(UniTable1);
    cxGrid2->setColumns({listColumn(passwordColumn, tr("Mot de passe"), 140),
                         listColumn(nameColumn, tr("Nom d'utilisateur"), 240)});
    cxGrid2->setAutoWidth(true);
    QTableView* view = cxGrid2->view();
    view->setShowGrid(false);
    view->verticalHeader()->setDefaultSectionSize(30);
    view->horizontalHeader()->setFixedHeight(30);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cxButton2);
    buttons->addWidget(cxButton1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(buttons);
    layout->addWidget(cxGrid2, 1);
    return panel;
}

QWidget* TGUtils::buildRightsPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel3"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 8, 0, 0);
    int index = 0;
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < rightsPerColumn[column]; ++row, ++index) {
            const ModuleRight& right = moduleRights().at(index);
            auto* box = new QCheckBox(right.caption);
            box->setObjectName(right.column);
            rightBoxes_ << box;
            grid->addWidget(box, row, column);
        }
    }
    const QList<QPair<QString, QString>> permissions{
        {UserOptionStore::allowAdd, QStringLiteral("blue")},
        {UserOptionStore::allowModify, QStringLiteral("green")},
        {UserOptionStore::allowDelete, QStringLiteral("#C00000")}};
    for (int i = 0; i < permissions.size(); ++i) {
        auto* box = new QCheckBox(permissions[i].first);
        box->setObjectName(QStringLiteral("cxCheckBox%1").arg(i + 1));
        box->setStyleSheet(
            QStringLiteral("QCheckBox { color: %1; font-weight: bold; }").arg(permissions[i].second));
        permissionBoxes_ << box;
        grid->addWidget(box, i, 3);
    }
    cxButton5 = makeButton(QStringLiteral("cxButton5"), tr("Valider les paramètres"));
    connect(cxButton5, &QPushButton::clicked, this, &TGUtils::saveParameters);
    grid->addWidget(cxButton5, 3, 3);
    for (int column = 0; column < 4; ++column)
        grid->setColumnStretch(column, 1);
    return panel;
}

// ---- the selected user --------------------------------------------------------------------

void TGUtils::openUsers() {
    kit::ErrorDisplay::run(
        [this] {
            UniTable1->close();
            UniTable1->open();
        },
        this);
}

QString TGUtils::selectedText(const QString& column) const {
    return rightTrimmed(UniTable1->text(column));
}

QString TGUtils::selectedUserKey() const {
    return UniTable1->text(keyColumn);
}

QVariantHash TGUtils::changedRights() const {
    QVariantHash changes;
    const int row = shownKey_.isNull() ? -1 : UniTable1->find({{keyColumn, shownKey_}});
    if (row < 0)
        return changes;
    for (int i = 0; i < rightBoxes_.size(); ++i) {
        const QString& column = moduleRights().at(i).column;
        const bool stored = rightTrimmed(UniTable1->value(row, column).toString()) == QLatin1String("True");
        if (rightBoxes_[i]->isChecked() != stored)
            changes.insert(column, flagText(rightBoxes_[i]->isChecked()));
    }
    return changes;
}

bool TGUtils::postShownUser(QVariantHash values) {
    const QVariantHash rights = changedRights();
    for (auto it = rights.cbegin(); it != rights.cend(); ++it)
        values.insert(it.key(), it.value());
    if (values.isEmpty() || shownKey_.isNull())
        return true;
    const QVariant key = shownKey_;
    if (!kit::ErrorDisplay::run(
            [&] {
                da::TableWriter(connection_, userTable).update(values, {{keyColumn, key}});
            },
            this))
        return false;
    // The list keeps what was written, as a posted row would.
    const int row = UniTable1->find({{keyColumn, key}});
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        UniTable1->setValue(row, it.key(), it.value());
    return true;
}

void TGUtils::showSelectedUser() {
    // Rights boxes are bound to the row: leaving a user saves the changes made to its boxes.
    postShownUser({});

    const bool hasUser = UniTable1->currentRow() >= 0;
    shownKey_ = hasUser ? UniTable1->field(keyColumn) : QVariant();
    const bool administrator = hasUser && isAdministrator(selectedText(nameColumn));
    const bool editable = hasUser && !administrator;
    for (int i = 0; i < rightBoxes_.size(); ++i) {
        rightBoxes_[i]->setChecked(selectedText(moduleRights().at(i).column) == QLatin1String("True"));
        rightBoxes_[i]->setEnabled(editable);
    }
    const QStringList options{UserOptionStore::allowAdd, UserOptionStore::allowModify,
                              UserOptionStore::allowDelete};
    for (int i = 0; i < permissionBoxes_.size(); ++i) {
        bool granted = administrator;
        if (editable)
            kit::ErrorDisplay::run([&] { granted = options_.isGranted(selectedUserKey(), options[i]); },
                                   this);
        permissionBoxes_[i]->setChecked(granted);
        permissionBoxes_[i]->setEnabled(editable);
    }
    cxButton5->setEnabled(true);
}

// ---- users --------------------------------------------------------------------------------

void TGUtils::addUser() {
    // The box takes a name of any length: one longer than its column is refused whole, never
    // stored cut.
    int length = 0;
    if (!kit::ErrorDisplay::run([&] { length = connection_.textColumnLength(userTable, nameColumn); }, this))
        return;
    const auto answer = kit::dialogs().input(this, tr("Utilisateur"), tr("Nouveau nom d'utilisateur"),
                                             QString(), kit::DialogService::InputOptions());
    const QString name = answer ? rightTrimmed(*answer) : QString();
    if (name.trimmed().isEmpty()) {
        message(this, kit::DialogService::Icon::Warning, tr("Veuillez réessayer"));
        return;
    }
    if (length > 0 && kit::characterCount(name) > length) {
        message(this, kit::DialogService::Icon::Warning,
                tr("Le nom d'utilisateur ne peut pas dépasser %1 caractères (celui-ci en a %2). "
                   "Aucun utilisateur n'a été créé.")
                    .arg(length)
                    .arg(kit::characterCount(name)));
        return;
    }
    bool exists = false;
    if (!kit::ErrorDisplay::run(
            [&] {
                // Exact comparison: a name differing only in case is another user.
                const QVariant count = connection_.scalar(
                    QStringLiteral("select count(*) from UTILISATEUR where UTILISATEUR = :NOM"),
                    {{"NOM", name}});
                exists = count.toInt() > 0;
            },
            this))
        return;
    if (exists) {
        message(this, kit::DialogService::Icon::Warning,
                tr("Cet utilisateur existe déjà Veuillez sélectionner un autre utilisateur"));
        return;
    }
    if (kit::ErrorDisplay::run(
            [&] {
                da::StoredProc(connection_, QStringLiteral("UTILISATEUR_IU"))
                    .set(keyColumn, QVariant())
                    .set(nameColumn, name)
                    .execute();
            },
            this))
        openUsers();
}

void TGUtils::deleteUser() {
    if (UniTable1->currentRow() < 0)
        return;
    if (isAdministrator(selectedText(nameColumn))) {
        message(this, kit::DialogService::Icon::Critical, tr("Vous ne pouvez pas supprimer cet utilisateur"));
        return;
    }
    const auto answer = kit::dialogs().message(this, kit::DialogService::Icon::Question,
                                               QApplication::applicationDisplayName(),
                                               tr("Voulez-vous supprimer cet utilisateur?"),
                                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    const QVariant key = UniTable1->field(keyColumn);
    if (!kit::ErrorDisplay::run(
            [&] {
                da::TableWriter(connection_, userTable).remove({{keyColumn, key}});
            },
            this))
        return;
    UniTable1->removeRowAt(UniTable1->currentRow());
    cxGrid2->view()->setFocus();
}

// ---- password -----------------------------------------------------------------------------

void TGUtils::startPasswordChange() {
    if (UniTable1->currentRow() < 0)
        return;
    cxButton1->setEnabled(false);
    cxButton2->setEnabled(false);
    cxButton4->setEnabled(false);
    // The password changed is the selected user's: the selection stays put until the end.
    cxGrid2->setLocked(true);
    MaskEdit1->setEnabled(true);
    MaskEdit1->setFocus();
    cxButton6->setEnabled(true);
}

void TGUtils::checkOldPassword() {
    if (MaskEdit1->text() == selectedText(passwordColumn)) {
        MaskEdit2->setEnabled(true);
        MaskEdit3->setEnabled(true);
        cxButton3->setEnabled(true);
        MaskEdit2->setFocus();
        return;
    }
    ++wrongPasswords_;
    message(this, kit::DialogService::Icon::Warning, tr("Veuillez vérifier votre mot de passe"));
    if (wrongPasswords_ >= 3) {
        message(this, kit::DialogService::Icon::Critical, tr("Vous avez le droits qu'à 3 essais..."));
        reject();
        return;
    }
    MaskEdit1->clear();
    MaskEdit1->setFocus();
}

void TGUtils::confirmNewPassword() {
    const QString password = MaskEdit2->text();
    cxButton5->setEnabled(true);
    if (password != MaskEdit3->text() || password.isEmpty()) {
        // An empty password could never be typed at login.
        message(this, kit::DialogService::Icon::Warning,
                password.isEmpty() && MaskEdit3->text().isEmpty()
                    ? tr("Le mot de passe ne peut pas être vide")
                    : tr("Vérifiez votre mot de passe"));
        MaskEdit2->clear();
        MaskEdit3->clear();
        MaskEdit2->setFocus();
        return;
    }
    if (postShownUser({{passwordColumn, password}}))
        cancelPasswordChange();
}

void TGUtils::cancelPasswordChange() {
    for (QLineEdit* box : {MaskEdit1, MaskEdit2, MaskEdit3}) {
        box->clear();
        box->setEnabled(false);
    }
    cxButton6->setEnabled(false);
    cxButton3->setEnabled(false);
    cxButton1->setEnabled(true);
    cxButton2->setEnabled(true);
    cxButton4->setEnabled(true);
    cxGrid2->setLocked(false);
}

// ---- parameters ---------------------------------------------------------------------------

void TGUtils::saveParameters() {
    if (UniTable1->currentRow() < 0)
        return;
    const QString key = selectedUserKey();
    const QStringList options{UserOptionStore::allowAdd, UserOptionStore::allowModify,
                              UserOptionStore::allowDelete};
    const bool written = kit::ErrorDisplay::run(
        [&] {
            for (int i = 0; i < permissionBoxes_.size(); ++i)
                options_.write(key, options[i], flagText(permissionBoxes_[i]->isChecked()));
        },
        this);
    if (written && postShownUser({}))
        cxButton5->setEnabled(false);
}
