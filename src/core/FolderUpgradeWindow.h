#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// What the upgrade of a working folder is doing, shown while it runs: checking, waiting for
// another workstation's upgrade, the backup, the steps. "Annuler", Escape or closing the window
// ask the upgrade to stop; the window stays until the upgrade has ended.
class FolderUpgradeWindow : public QDialog {
    Q_OBJECT
public:
    FolderUpgradeWindow(const QString& label, QWidget* parent = nullptr);

    static QString title();

    // Called when the user asks to stop.
    std::function<void()> onCancel;

    // The upgrade is about to take the lock on the folder's version: if that lasts, another
    // workstation is upgrading the folder.
    void claiming();
    void claimed(int from, int to);
    void backingUp();
    void applying(int done, int total);

    QLabel* Message = nullptr;
    QProgressBar* Bar1 = nullptr;
    QPushButton* Annuler = nullptr;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void say(const QString& text);
    void requestCancel();

    QString label_;
    QTimer waiting_;
    int from_ = 0;
    int to_ = 0;
    bool cancelling_ = false;
};
