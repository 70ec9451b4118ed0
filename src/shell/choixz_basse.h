#pragma once

#include <QDialog>

class QAction;
class QPushButton;
class QTreeWidget;

// The working-folder window: lists the working folders (data/*.TRV), chooses one, creates a
// new one from the template database, duplicates one, and writes the client path file.
class TF_choixz_base : public QDialog {
    Q_OBJECT
public:
    explicit TF_choixz_base(QWidget* parent = nullptr);

    // The file name chosen by "Ouvrir" (with its extension); empty when none was chosen.
    QString chosenFile() const { return chosen_; }
    QString dataFolder() const;
    QString selectedFile() const;
    void refreshList();

    void openSelected();    // "Ouvrir", double-click and Enter in the list
    void createFolder();    // "Créer un Nouveau Dossier"
    void duplicateFolder(); // "Dupliquer le Dossier Choisi"
    void writeClientPath(); // "créer le chemin de poste client"

    QTreeWidget* ElShellList1 = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* cxButton2 = nullptr;
    QPushButton* cxButton3 = nullptr;
    QPushButton* SpeedButton8 = nullptr;
    QAction* createAction = nullptr;
    QAction* duplicateAction = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Asks for a name and copies the source under it; the message names an existing target.
    void copyUnderNewName(const QString& source, const QString& existsMessage);
    void error(const QString& text);

    QString chosen_;
};
