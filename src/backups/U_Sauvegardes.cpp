/*
 * Shows the backups of the open folder and drives the commands on them. The list is scanned on a
 * worker thread over the configured places, and the result is posted back to the GUI thread. A
 * counter drops the result of every scan except the latest. Backup, verification and restore go
 * through the desk or its runner, and waiting_ records which command the next finished signal
 * answers; onFinished dispatches on it. A restore takes two steps: first a fresh backup of the
 * open folder, then, only if that backup was verified, the restore request. The settings group
 * loads and saves BackupSettings through the desk's data.
 */
#include "backups/U_Sauvegardes.h"

#include "backups/BackupDesk.h"
#include "backups/BackupProgressBox.h"
#include "backups/Workstations.h"
#include "core/Base_agence.h"
#include "dataaccess/Dataset.h"
#include "dataaccess/DbError.h"
#include "kit/DialogService.h"
#include "kit/ErrorDisplay.h"
#include "kit/Grid.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

namespace backups {

namespace {

// The same names serve as the dataset's fields and as the grid's column keys in buildList.
const QStringList listFields{QStringLiteral("DATE_SAUVEGARDE"), QStringLiteral("TAILLE"),
                             QStringLiteral("PLACE"),           QStringLiteral("VERIFIEE"),
                             QStringLiteral("OCCASION"),        QStringLiteral("CHEMIN")};

QPushButton* commandButton(const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    // With autoDefault off, a button that has focus does not become the default, so Enter in a
    // field of the dialog does not press a command such as "Sauvegarder maintenant".
    button->setAutoDefault(false);
    button->setMinimumHeight(32);
    return button;
}

QSpinBox* numberBox(const QString& name, int highest, const QString& suffix) {
    auto* box = new QSpinBox;
    box->setObjectName(name);
    // The range starts at 0, which lets a keep count switch its period rule off; the interval box
    // raises its own minimum to 1 afterwards.
    box->setRange(0, highest);
    box->setSuffix(suffix);
    box->setAlignment(Qt::AlignRight);
    box->setFixedWidth(120);
    return box;
}

QString shown(const QDateTime& time) {
    // The time is shown in the default locale's short format, both in the list and in the restore
    // prompt.
    return QLocale().toString(time, QLocale::ShortFormat);
}

} // namespace

TF_Sauvegardes::TF_Sauvegardes(BackupDesk& desk, QWidget* parent) : QDialog(parent), desk_(desk) {
    setObjectName(QStringLiteral("F_Sauvegardes"));
    setWindowTitle(tr("Sauvegardes"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(980, 640);
    QFont font(QStringLiteral("Carlito"));
    font.setPixelSize(15);
    setFont(font);

    auto* heading = new QLabel(tr("Sauvegardes du dossier %1").arg(desk_.folderLabel()));
    QFont headingFont = font;
    headingFont.setPixelSize(22);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setStyleSheet(QStringLiteral("color: #114E9E;"));
    LabelPoste = new QLabel;
    LabelPoste->setObjectName(QStringLiteral("LabelPoste"));
    LabelPoste->setWordWrap(true);
    LabelPoste->setStyleSheet(QStringLiteral("color: #8A4B00;"));

    progress = new BackupProgressBox(desk_.runner());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(heading);
    layout->addWidget(LabelPoste);
    layout->addWidget(buildList(), 1);
    layout->addWidget(progress);
    layout->addWidget(buildSettings());

    QString reason;
    // The explanation appears only on a workstation that is not the server and cannot back up; the
    // reason from canBackUp is followed by a pointer to the server.
    if (!desk_.isServer() && !desk_.canBackUp(&reason))
        LabelPoste->setText(reason + tr(" La liste et les commandes sont sur le poste serveur."));
    LabelPoste->setVisible(!LabelPoste->text().isEmpty());

    connect(&desk_, &BackupDesk::finished, this, &TF_Sauvegardes::onFinished);
    // A backup that starts elsewhere, such as a scheduled one, disables the commands through this
    // signal; onFinished enables them again.
    connect(&desk_.runner(), &BackupRunner::started, this, &TF_Sauvegardes::updateButtons);
    // The settings are loaded and the buttons set before reload, because the scan is asynchronous
    // and the list stays empty until showItems runs.
    loadSettings();
    updateButtons();
    reload();
}

QWidget* TF_Sauvegardes::buildList() {
    auto* box = new QWidget;
    SAUVEGARDES = new da::Dataset(QStringLiteral("SAUVEGARDES"), listFields, this);
    cxGrid1 = new kit::Grid;
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setDataset(SAUVEGARDES);
    cxGrid1->setColumns({{QStringLiteral("DATE_SAUVEGARDE"), tr("Date"), 175},
                         {QStringLiteral("TAILLE"), tr("Taille"), 80},
                         {QStringLiteral("PLACE"), tr("Place"), 240},
                         {QStringLiteral("VERIFIEE"), tr("Vérifiée"), 300},
                         {QStringLiteral("OCCASION"), tr("Occasion"), 110},
                         {QStringLiteral("CHEMIN"), tr("Fichier"), 200, false}});
    cxGrid1->setAutoWidth(true);
    cxGrid1->setAccessibleName(tr("Liste des sauvegardes"));
    cxButtonSauvegarder = commandButton(QStringLiteral("cxButtonSauvegarder"), tr("Sauvegarder maintenant"));
    cxButtonVerifier = commandButton(QStringLiteral("cxButtonVerifier"), tr("Vérifier maintenant"));
    cxButtonRestaurer = commandButton(QStringLiteral("cxButtonRestaurer"), tr("Restaurer…"));
    cxButtonFermer = commandButton(QStringLiteral("cxButtonFermer"), tr("Fermer"));
    connect(cxButtonSauvegarder, &QPushButton::clicked, this, &TF_Sauvegardes::backUpNow);
    connect(cxButtonVerifier, &QPushButton::clicked, this, &TF_Sauvegardes::verifyNow);
    connect(cxButtonRestaurer, &QPushButton::clicked, this, &TF_Sauvegardes::restoreChosen);
    connect(cxButtonFermer, &QPushButton::clicked, this, &TF_Sauvegardes::reject);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {cxButtonSauvegarder, cxButtonVerifier, cxButtonRestaurer})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(cxButtonFermer);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(cxGrid1, 1);
    row->addLayout(buttons);
    return box;
}

QWidget* TF_Sauvegardes::buildSettings() {
    groupeParametres = new QGroupBox(tr("Paramètres des sauvegardes (chemins du poste serveur)"));
    groupeParametres->setObjectName(QStringLiteral("groupeParametres"));
    cxSpinIntervalle =
        numberBox(QStringLiteral("cxSpinIntervalle"), BackupSettings::maxIntervalHours, tr(" heures"));
    // Set after numberBox's range of 0 to maxIntervalHours, this keeps an interval of zero hours
    // from being chosen.
    cxSpinIntervalle->setMinimum(1);
    cxSpinJours = numberBox(QStringLiteral("cxSpinJours"), BackupSettings::maxKept, tr(" jours"));
    cxSpinSemaines = numberBox(QStringLiteral("cxSpinSemaines"), BackupSettings::maxKept, tr(" semaines"));
    cxSpinMois = numberBox(QStringLiteral("cxSpinMois"), BackupSettings::maxKept, tr(" mois"));
    cxListePlaces = new QListWidget;
    cxListePlaces->setObjectName(QStringLiteral("cxListePlaces"));
    cxListePlaces->setMaximumHeight(72);
    cxButtonAjouterPlace = commandButton(QStringLiteral("cxButtonAjouterPlace"), tr("Ajouter…"));
    cxButtonRetirerPlace = commandButton(QStringLiteral("cxButtonRetirerPlace"), tr("Retirer"));
    cxEditVerification = new QLineEdit;
    cxEditVerification->setObjectName(QStringLiteral("cxEditVerification"));
    cxEditVerification->setReadOnly(true);
    cxButtonChoisirVerification =
        commandButton(QStringLiteral("cxButtonChoisirVerification"), QStringLiteral("…"));
    cxButtonChoisirVerification->setAccessibleName(tr("Choisir le dossier de vérification"));
    cxButtonChoisirVerification->setFixedWidth(40);
    cxButtonChoisirVerification->setToolTip(tr("Choisir le dossier de vérification"));
    cxButtonVerificationParDefaut =
        commandButton(QStringLiteral("cxButtonVerificationParDefaut"), tr("Par défaut"));
    cxButtonEnregistrer =
        commandButton(QStringLiteral("cxButtonEnregistrer"), tr("Enregistrer les paramètres"));
    connect(cxButtonAjouterPlace, &QPushButton::clicked, this, &TF_Sauvegardes::addPlace);
    connect(cxButtonRetirerPlace, &QPushButton::clicked, this, &TF_Sauvegardes::removePlace);
    connect(cxButtonChoisirVerification, &QPushButton::clicked, this, &TF_Sauvegardes::chooseScratchFolder);
    connect(cxButtonVerificationParDefaut, &QPushButton::clicked, this,
            [this] { cxEditVerification->clear(); });
    connect(cxButtonEnregistrer, &QPushButton::clicked, this, &TF_Sauvegardes::saveSettings);

    auto* keep = new QHBoxLayout;
    for (QSpinBox* box : {cxSpinJours, cxSpinSemaines, cxSpinMois})
        keep->addWidget(box);
    keep->addStretch();
    auto* places = new QHBoxLayout;
    places->addWidget(cxListePlaces, 1);
    auto* placeButtons = new QVBoxLayout;
    placeButtons->addWidget(cxButtonAjouterPlace);
    placeButtons->addWidget(cxButtonRetirerPlace);
    placeButtons->addStretch();
    places->addLayout(placeButtons);
    auto* scratch = new QHBoxLayout;
    scratch->addWidget(cxEditVerification, 1);
    scratch->addWidget(cxButtonChoisirVerification);
    scratch->addWidget(cxButtonVerificationParDefaut);

    auto* form = new QFormLayout(groupeParametres);
    // Each row's label is the buddy of its first control, so the label's focus goes there. When a
    // layout is given, it fills the field instead of the control.
    const auto addRow = [form](const QString& caption, QWidget* buddy, QLayout* field) {
        auto* label = new QLabel(caption);
        label->setBuddy(buddy);
        if (field)
            form->addRow(label, field);
        else
            form->addRow(label, buddy);
    };
    auto* interval = new QHBoxLayout;
    interval->addWidget(cxSpinIntervalle);
    interval->addStretch();
    addRow(tr("Sauvegarde programmée toutes les"), cxSpinIntervalle, interval);
    // Only the days box gets a label; the weeks and months boxes on the same row get accessible
    // names instead.
    addRow(tr("Garder la dernière de chacun des derniers"), cxSpinJours, keep);
    cxSpinSemaines->setAccessibleName(tr("Semaines gardées"));
    cxSpinMois->setAccessibleName(tr("Mois gardés"));
    addRow(tr("Autres places (disque USB, partage)"), cxListePlaces, places);
    addRow(tr("Dossier de vérification"), cxEditVerification, scratch);
    auto* save = new QHBoxLayout;
    save->addStretch();
    save->addWidget(cxButtonEnregistrer);
    form->addRow(save);
    return groupeParametres;
}

void TF_Sauvegardes::loadSettings() {
    BackupSettings settings;
    // The settings are assigned only once load has returned, so if loading fails, every box shows
    // a default-constructed BackupSettings rather than a mix.
    kit::ErrorDisplay::run([&] { settings = BackupSettings::load(desk_.data()); }, this);
    cxSpinIntervalle->setValue(settings.intervalHours);
    cxSpinJours->setValue(settings.keepDaily);
    cxSpinSemaines->setValue(settings.keepWeekly);
    cxSpinMois->setValue(settings.keepMonthly);
    cxListePlaces->clear();
    cxListePlaces->addItems(settings.extraPlaces);
    cxEditVerification->setText(settings.scratchFolder);
    cxEditVerification->setPlaceholderText(tr("dossier data du site"));
}

void TF_Sauvegardes::saveSettings() {
    BackupSettings settings;
    settings.intervalHours = cxSpinIntervalle->value();
    settings.keepDaily = cxSpinJours->value();
    settings.keepWeekly = cxSpinSemaines->value();
    settings.keepMonthly = cxSpinMois->value();
    for (int row = 0; row < cxListePlaces->count(); ++row)
        settings.extraPlaces << cxListePlaces->item(row)->text();
    settings.scratchFolder = cxEditVerification->text();
    // An empty folder means the default folder. A folder that was typed must exist as a directory
    // when the settings are saved, so the check runs here as well as in the chooser.
    if (!settings.scratchFolder.isEmpty() && !QFileInfo(settings.scratchFolder).isDir()) {
        say(tr("Le dossier de vérification %1 n'existe pas : choisissez un dossier qui existe, ou « Par "
               "défaut ».")
                .arg(settings.scratchFolder),
            true);
        return;
    }
    // ErrorDisplay::run returns whether the save succeeded. The list is reloaded because the
    // places may have changed.
    if (kit::ErrorDisplay::run([&] { settings.save(desk_.data()); }, this)) {
        say(tr("Les paramètres des sauvegardes sont enregistrés."), false);
        reload();
    }
}

void TF_Sauvegardes::addPlace() {
    // The limit is checked before the folder chooser opens, so the user is not sent to choose a
    // place that would be refused.
    if (cxListePlaces->count() >= BackupSettings::maxExtraPlaces) {
        say(tr("%1 places au plus.").arg(BackupSettings::maxExtraPlaces), true);
        return;
    }
    const QString path = kit::dialogs().chooseFolder(this, tr("Autre place de sauvegarde"), QDir::homePath());
    if (path.isEmpty())
        return;
    if (!fitsItsRow(path))
        return;
    // An exact, case-sensitive match adds a place only once; a duplicate is dropped without a
    // message.
    if (cxListePlaces->findItems(path, Qt::MatchExactly).isEmpty())
        cxListePlaces->addItem(path);
}

bool TF_Sauvegardes::fitsItsRow(const QString& path) {
    if (path.size() <= BackupSettings::maxPathLength)
        return true;
    say(tr("Ce chemin est trop long (plus de %1 caractères) : choisissez un dossier plus proche de la "
           "racine.")
            .arg(BackupSettings::maxPathLength),
        true);
    return false;
}

void TF_Sauvegardes::removePlace() {
    // Deleting the item removes it from the list. With no current item, this deletes a null
    // pointer and does nothing.
    delete cxListePlaces->currentItem();
}

void TF_Sauvegardes::chooseScratchFolder() {
    const QString path =
        kit::dialogs().chooseFolder(this, tr("Dossier de vérification"), cxEditVerification->text());
    if (path.isEmpty())
        return;
    if (!fitsItsRow(path))
        return;
    cxEditVerification->setText(path);
}

void TF_Sauvegardes::reload() {
    // Only the server with an open folder lists anything; elsewhere the list is emptied, and the
    // Verify and Restore buttons turn off with it.
    if (!desk_.isServer() || desk_.folderLabel().isEmpty()) {
        showItems({});
        return;
    }
    QStringList places;
    // The places are computed on the GUI thread. If that fails, the error is shown and the scan
    // still runs over an empty list.
    kit::ErrorDisplay::run([&] { places = BackupWork::places(desk_.request(BackupRequest::Kind::Backup)); },
                           this);
    const QString label = desk_.folderLabel();
    // Every reload raises scans_, and a result is shown only if its number is still the latest.
    // For example, if reloads 5 and 6 overlap and 5 ends last, its result is dropped.
    const quint64 scan = ++scans_;
    // The QPointer becomes null if the dialog is destroyed before the scan ends, so the posted
    // result is then discarded.
    QPointer<TF_Sauvegardes> self(this);
    // A place on a share that hangs must not hang the window.
    QThread* thread = QThread::create([self, places, label, scan] {
        const QList<BackupCatalog::Item> items = BackupCatalog::scan(places, label);
        // The result is posted to the application object, which outlives the dialog, with a queued
        // connection, so the lambda runs on the GUI thread. It checks self there before touching
        // the dialog.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, items, scan] {
                if (self && scan == self->scans_)
                    self->showItems(items);
            },
            Qt::QueuedConnection);
    });
    // The thread deletes itself once its function returns; nothing else keeps it.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void TF_Sauvegardes::showItems(const QList<BackupCatalog::Item>& items) {
    // The selection is carried across reloads by the file path. If that path is gone, the first
    // row is selected, or none when the list is empty.
    const QString selected = selectedItem() ? selectedItem()->path : QString();
    items_ = items;
    SAUVEGARDES->clearRows();
    int current = items_.isEmpty() ? -1 : 0;
    for (const BackupCatalog::Item& item : items_) {
        const int row = SAUVEGARDES->appendRow();
        SAUVEGARDES->setValue(row, QStringLiteral("DATE_SAUVEGARDE"), shown(item.entry.taken));
        SAUVEGARDES->setValue(row, QStringLiteral("TAILLE"),
                              BackupCatalog::sizeText(QFileInfo(item.path).size()));
        SAUVEGARDES->setValue(row, QStringLiteral("PLACE"), item.place);
        SAUVEGARDES->setValue(row, QStringLiteral("VERIFIEE"), BackupCatalog::verificationText(item));
        SAUVEGARDES->setValue(row, QStringLiteral("OCCASION"), item.entry.occasion);
        SAUVEGARDES->setValue(row, QStringLiteral("CHEMIN"), item.path);
        if (item.path == selected)
            current = row;
    }
    SAUVEGARDES->setCurrentRow(current);
    updateButtons();
    emit listed();
}

const BackupCatalog::Item* TF_Sauvegardes::selectedItem() const {
    const int row = SAUVEGARDES->currentRow();
    // A dataset row and items_ share the same index. Any row outside items_ gives null, as does no
    // row at all.
    return row >= 0 && row < items_.size() ? &items_.at(row) : nullptr;
}

void TF_Sauvegardes::updateButtons() {
    const bool idle = !desk_.runner().isRunning();
    const bool server = desk_.isServer() && !desk_.folderLabel().isEmpty();
    cxButtonSauvegarder->setEnabled(idle && server);
    // Verify and Restore need at least one listed backup, and every command needs an idle runner
    // and the server with an open folder.
    cxButtonVerifier->setEnabled(idle && server && !items_.isEmpty());
    cxButtonRestaurer->setEnabled(idle && server && !items_.isEmpty());
}

void TF_Sauvegardes::say(const QString& text, bool problem) {
    kit::dialogs().message(
        this, problem ? kit::DialogService::Icon::Warning : kit::DialogService::Icon::Information,
        windowTitle(), text);
}

void TF_Sauvegardes::backUpNow() {
    QString reason;
    if (!desk_.canBackUp(&reason)) {
        say(reason, true);
        return;
    }
    if (desk_.backUp(BackupRequest::manualOccasion()))
        waiting_ = Waiting::Backup;
    updateButtons();
}

void TF_Sauvegardes::verifyNow() {
    const BackupCatalog::Item* item = selectedItem();
    // With nothing selected, the first listed backup is verified.
    if (!item && !items_.isEmpty())
        item = &items_.first();
    QString reason;
    if (!item || !desk_.canBackUp(&reason)) {
        say(item ? reason : tr("Aucune sauvegarde à vérifier."), true);
        return;
    }
    BackupRequest verify = desk_.request(BackupRequest::Kind::Verify);
    verify.backupFile = item->path;
    // A verification goes straight to the runner, and waiting_ is set only if the runner accepted
    // the request, so a refused start leaves no pending answer.
    if (desk_.runner().start(verify))
        waiting_ = Waiting::Verify;
    updateButtons();
}

void TF_Sauvegardes::restoreChosen() {
    const BackupCatalog::Item* item = selectedItem();
    if (!item) {
        say(tr("Choisissez d'abord dans la liste la sauvegarde à restaurer."), true);
        return;
    }
    QString reason;
    if (!desk_.canBackUp(&reason)) {
        say(reason, true);
        return;
    }
    QStringList others;
    // If the query for other workstations fails, the restore stops; run has already shown the
    // error.
    if (!kit::ErrorDisplay::run([&] { others = Workstations::others(desk_.data().connection()); }, this))
        return;
    if (!others.isEmpty()) {
        say(tr("La restauration est refusée tant que d'autres postes travaillent sur le dossier %1 : "
               "%2.\nDemandez-"
               "leur de quitter le programme, puis recommencez.")
                .arg(desk_.folderLabel(), others.join(QStringLiteral(", "))),
            true);
        return;
    }
    kit::DialogService::InputOptions options;
    options.upperCase = true;
    options.maxLength = 40;
    // The proposed name is the folder label without its last extension, uppercased, followed by
    // the backup's time in the form _yyyyMMdd_HHmm; for example, ATELIER.TRV gives ATELIER and
    // then that time.
    const QString base = QFileInfo(desk_.folderLabel()).completeBaseName().toUpper();
    const std::optional<QString> answer = kit::dialogs().input(
        this, tr("Restaurer…"),
        tr("La sauvegarde du %1 sera restaurée comme un nouveau dossier de travail ; le dossier "
           "ouvert n'est pas touché.\nNom du nouveau dossier :")
            .arg(shown(item->entry.taken)),
        base + item->entry.taken.toString(QStringLiteral("_yyyyMMdd_HHmm")), options);
    if (!answer)
        return;
    // The answer is trimmed and uppercased before the pattern is applied. Because the pattern
    // needs at least one character, an empty name is refused too.
    const QString name = answer->trimmed().toUpper();
    static const QRegularExpression allowed(QStringLiteral("^[A-Z0-9_-]+$"));
    if (!allowed.match(name).hasMatch()) {
        say(tr("Le nom d'un dossier ne prend que des lettres sans accent, des chiffres, « _ » et « - »."),
            true);
        return;
    }
    const QString label = name + QStringLiteral(".TRV");
    // The new label gets the .TRV suffix and must not already exist in the site's data folder.
    if (QFileInfo::exists(QDir(QDir(desk_.siteRoot()).filePath(QStringLiteral("data"))).filePath(label))) {
        say(tr("Le dossier de travail %1 existe déjà : choisissez un autre nom.").arg(label), true);
        return;
    }
    // These are kept for restoreAfterBackup, which runs only when the desk's finished signal
    // arrives for the backup started next.
    restoreFile_ = item->path;
    restoreLabel_ = label;
    // First a fresh verified backup of the open folder: whatever the restore is for, today's
    // work stays within reach.
    if (desk_.backUp(BackupRequest::beforeRestoreOccasion()))
        waiting_ = Waiting::BackupBeforeRestore;
    updateButtons();
}

void TF_Sauvegardes::restoreAfterBackup(const BackupResult& backup) {
    // Anything short of a verified backup cancels the restore, and the backup's own message is
    // added below the explanation.
    if (!backup.isVerified()) {
        waiting_ = Waiting::Nothing;
        say(tr("La sauvegarde du dossier ouvert, faite avant toute restauration, n'a pas réussi : rien n'a "
               "été "
               "restauré.\n\n%1")
                .arg(backup.message),
            true);
        return;
    }
    BackupRequest restore = desk_.request(BackupRequest::Kind::Restore);
    restore.backupFile = restoreFile_;
    restore.newLabel = restoreLabel_;
    // waiting_ becomes Restore only when the runner accepted the request; otherwise the sequence
    // ends here without a message.
    waiting_ = desk_.runner().start(restore) ? Waiting::Restore : Waiting::Nothing;
}

void TF_Sauvegardes::onFinished(const BackupResult& result) {
    // waiting_ is copied and cleared before the dispatch, so restoreAfterBackup can set it again.
    // Every finish, scheduled backups included, refreshes the buttons and the list.
    const Waiting waited = waiting_;
    waiting_ = Waiting::Nothing;
    updateButtons();
    reload();
    switch (waited) {
    case Waiting::Nothing:
        return;
    case Waiting::BackupBeforeRestore:
        restoreAfterBackup(result);
        // The buttons are updated again because restoreAfterBackup may just have started the
        // runner.
        updateButtons();
        return;
    case Waiting::Backup:
        if (result.outcome == BackupResult::Outcome::Stopped)
            return;
        say(result.message.isEmpty() ? tr("La sauvegarde %1 a été faite et vérifiée.").arg(result.file)
                                     : result.message,
            !result.message.isEmpty());
        return;
    case Waiting::Verify: {
        if (result.outcome == BackupResult::Outcome::Stopped)
            return;
        if (!result.isVerified()) {
            say(result.message, true);
            return;
        }
        qint64 rows = 0;
        // The total is the sum of the row counts of every table read during the verification.
        for (const qint64 count : result.verification.rowCounts)
            rows += count;
        say(tr("La sauvegarde %1 a été vérifiée : restaurée sans erreur, %2 tables lues, %3 lignes en tout.")
                .arg(result.file)
                .arg(result.verification.rowCounts.size())
                .arg(QLocale().toString(rows)),
            false);
        return;
    }
    case Waiting::Restore: {
        if (result.outcome == BackupResult::Outcome::Stopped)
            return;
        if (!result.isVerified()) {
            say(result.message, true);
            return;
        }
        const auto answer = kit::dialogs().message(
            this, kit::DialogService::Icon::Question, windowTitle(),
            tr("Le dossier %1 a été restauré depuis la sauvegarde %2 (%3 bons de réparation).\n\nVoulez-vous "
               "l'ouvrir maintenant ?")
                .arg(result.restoredLabel, result.file)
                .arg(result.verification.rowCounts.value(QStringLiteral("REPARATION"))),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        // The dialog closes only if an openFolder_ callback is set and reports that it opened the
        // restored folder.
        if (answer == QMessageBox::Yes && openFolder_ && openFolder_(result.restoredLabel))
            accept();
        return;
    }
    }
}

void TF_Sauvegardes::reject() {
    // Fermer, Escape and the close button all come through here. Plain backups and verifications
    // may be left running, but the two restore steps keep the window open.
    if (waiting_ == Waiting::BackupBeforeRestore || waiting_ == Waiting::Restore) {
        say(tr("Une restauration est en cours : attendez sa fin, ou arrêtez-la."), true);
        return;
    }
    QDialog::reject();
}

} // namespace backups
