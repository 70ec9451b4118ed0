#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TDataModule1;
namespace da {
class Dataset;
}
namespace kit {
class TextBox;
}

// The login window: user name and password checked against UTILISATEUR of the open working
// folder; on a server it is also where the working folder is chosen. A successful login fills
// the user fields of the main window and enables the entries the user's rights allow.
class TPassw : public QDialog {
    Q_OBJECT
public:
    // FirstLogin: opened at start-up; leaving it without a login ends the program.
    // FolderChange: opened from the main window to change folder (and user).
    enum class Mode { FirstLogin, FolderChange };

    explicit TPassw(TDataModule1& data, Mode mode = Mode::FirstLogin, QWidget* parent = nullptr);

    Mode mode() const { return mode_; }
    bool loggedIn() const { return loggedIn_; }
    int failedAttempts() const { return failedAttempts_; }
    da::Dataset* users() const { return UTILISATEUR; }

    // Showing runs prepare() once the window is up; off for pictures of the window.
    void setPrepareOnShow(bool on) { prepareOnShow_ = on; }
    // Stops the start-up timer, on a server lets the working folder be chosen first, then
    // loads the user list (or says that no working folder is open).
    void prepare();
    void loadUsers();
    // "Changer le dossier de Travail": the working-folder window, then the chosen folder opened
    // and the user list reloaded. False when no folder was chosen (nothing changed).
    bool chooseWorkingFolder();
    // "Entrer".
    void enter();
    // Remote maintenance: the outside remote-desktop program, started by its name.
    static void startRemoteMaintenance();

    QLabel* Label3 = nullptr;  // organisation name (first login)
    QLabel* Label7 = nullptr;  // workstation role, hidden
    QLabel* Label9 = nullptr;  // file name of the folder chosen here
    QLabel* Label10 = nullptr; // working-folder label of the main window (folder change)
    QComboBox* cxTextEdit1 = nullptr;
    kit::TextBox* cxTextEdit2 = nullptr;
    QPushButton* cButton1 = nullptr;
    QPushButton* SpeedButton8 = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* cxButton3 = nullptr;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeaderBand();
    QWidget* buildFolderBand();
    QWidget* buildBody();
    bool isServer() const;
    bool offerWorkingFolder();
    void succeed();
    void fail();

    TDataModule1& data_;
    Mode mode_;
    da::Dataset* UTILISATEUR;
    int failedAttempts_ = 0;
    bool loggedIn_ = false;
    bool prepareOnShow_ = true;
    bool prepared_ = false;
};
