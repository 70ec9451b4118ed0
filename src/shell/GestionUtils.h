#pragma once

#include "core/UserOptionStore.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace da {
class Connection;
class Dataset;
} // namespace da
namespace kit {
class Grid;
}

// User management: creates and deletes users, changes the selected user's password and sets
// the module rights (columns of UTILISATEUR) and operation permissions (per-user option
// store) of the selected user. The administrator can be neither deleted nor restricted.
class TGUtils : public QDialog {
    Q_OBJECT
public:
    explicit TGUtils(da::Connection& connection, QWidget* parent = nullptr);

    da::Dataset* users() const { return UniTable1; }
    int wrongPasswordCount() const { return wrongPasswords_; }

    // The module-right columns with their captions, in the order of the rights panel.
    struct ModuleRight {
        QString column;
        QString caption;
    };
    static const QList<ModuleRight>& moduleRights();

private slots:
    void addUser();
    void deleteUser();
    void startPasswordChange();
    void checkOldPassword();
    void confirmNewPassword();
    void cancelPasswordChange();
    void saveParameters();

private:
    void buildLayout();
    QWidget* buildPasswordPanel();
    QWidget* buildUserPanel();
    QWidget* buildRightsPanel();
    QPushButton* makeButton(const QString& name, const QString& caption);
    QLineEdit* makePasswordBox(const QString& name, bool newPassword);

    void openUsers();
    void showSelectedUser();
    QString selectedUserKey() const;
    QString selectedText(const QString& column) const;
    // The module-right columns whose box differs from the row of the user shown in the boxes.
    QVariantHash changedRights() const;
    // Writes the given columns and the changed rights to the row of the user shown.
    bool postShownUser(QVariantHash values);

    da::Connection& connection_;
    da::Dataset* UniTable1;
    UserOptionStore options_;
    kit::Grid* cxGrid2 = nullptr;
    QPushButton* cxButton1 = nullptr;
    QPushButton* cxButton2 = nullptr;
    QPushButton* cxButton3 = nullptr;
    QPushButton* cxButton4 = nullptr;
    QPushButton* cxButton5 = nullptr;
    QPushButton* cxButton6 = nullptr;
    QPushButton* cxButton7 = nullptr;
    QLineEdit* MaskEdit1 = nullptr;
    QLineEdit* MaskEdit2 = nullptr;
    QLineEdit* MaskEdit3 = nullptr;
    QList<QCheckBox*> rightBoxes_;      // in the order of moduleRights()
    QList<QCheckBox*> permissionBoxes_; // cxCheckBox1..3
    QVariant shownKey_;                 // CLE_USER of the user shown in the boxes
    int wrongPasswords_ = 0;
};
