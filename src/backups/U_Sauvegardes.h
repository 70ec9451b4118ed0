#pragma once

#include "backups/BackupCatalog.h"
#include "backups/BackupWork.h"

#include <QDialog>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
namespace da {
class Dataset;
}
namespace kit {
class Grid;
}

namespace backups {

class BackupDesk;
class BackupProgressBox;

// "Sauvegardes" (administrators): the backups of the open working folder in every place, with
// their date, size, place and check; "Sauvegarder maintenant", "Vérifier maintenant" and
// "Restaurer…", which first makes a fresh verified backup of the open folder and then restores
// the chosen one as a new working folder, never over the open one; and the settings. Every run
// goes to the desk's runner: the window keeps answering and shows the progress, with "Arrêter".
class TF_Sauvegardes : public QDialog {
    Q_OBJECT
public:
    explicit TF_Sauvegardes(BackupDesk& desk, QWidget* parent = nullptr);

    // Opens a working folder of data/ by its label (the shell's way); true when it is open.
    using FolderOpener = std::function<bool(const QString& label)>;
    void setFolderOpener(FolderOpener opener) { openFolder_ = std::move(opener); }

    // Reads the list again, off the window's thread; listed() follows.
    void reload();
    // Shows a list already read (BackupCatalog::scan).
    void showItems(const QList<BackupCatalog::Item>& items);
    const QList<BackupCatalog::Item>& items() const { return items_; }
    // The item of the grid's current row; null when none.
    const BackupCatalog::Item* selectedItem() const;

    void backUpNow();
    void verifyNow();
    void restoreChosen();
    void saveSettings();
    void addPlace();
    void removePlace();
    void chooseScratchFolder();

    kit::Grid* cxGrid1 = nullptr;
    da::Dataset* SAUVEGARDES = nullptr;
    BackupProgressBox* progress = nullptr;
    QPushButton* cxButtonSauvegarder = nullptr;
    QPushButton* cxButtonVerifier = nullptr;
    QPushButton* cxButtonRestaurer = nullptr;
    QPushButton* cxButtonFermer = nullptr;
    QGroupBox* groupeParametres = nullptr;
    QSpinBox* cxSpinIntervalle = nullptr;
    QSpinBox* cxSpinJours = nullptr;
    QSpinBox* cxSpinSemaines = nullptr;
    QSpinBox* cxSpinMois = nullptr;
    QListWidget* cxListePlaces = nullptr;
    QPushButton* cxButtonAjouterPlace = nullptr;
    QPushButton* cxButtonRetirerPlace = nullptr;
    QLineEdit* cxEditVerification = nullptr;
    QPushButton* cxButtonChoisirVerification = nullptr;
    QPushButton* cxButtonVerificationParDefaut = nullptr;
    QPushButton* cxButtonEnregistrer = nullptr;
    QLabel* LabelPoste = nullptr;

signals:
    void listed();

protected:
    void reject() override;

private:
    QWidget* buildList();
    QWidget* buildSettings();
    void loadSettings();
    void updateButtons();
    void onFinished(const BackupResult& result);
    void restoreAfterBackup(const BackupResult& backup);
    void say(const QString& text, bool problem);
    // A path longer than the folder's option row can hold is refused, with a message.
    bool fitsItsRow(const QString& path);

    BackupDesk& desk_;
    FolderOpener openFolder_;
    QList<BackupCatalog::Item> items_;
    // A run this window asked for, and what to do when it ends.
    enum class Waiting { Nothing, Backup, Verify, BackupBeforeRestore, Restore };
    Waiting waiting_ = Waiting::Nothing;
    QString restoreFile_;
    QString restoreLabel_;
    quint64 scans_ = 0;
};

} // namespace backups
