#pragma once

#include "kit/EntryController.h"
#include "kit/FieldBinder.h"

#include <QDialog>

class LogoBox;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace da {
class Dataset;
}
namespace kit {
class DateBox;
class Grid;
} // namespace kit

// The body's identities (ENTREPRISE): name, contacts, identifiers, signatories and logo that
// the printed documents show in their heading; the one marked "Utiliser par defaut" is used.
// Fields edit the list's current row. An entry is held in the fields until it is saved, so
// a refused or declined save leaves the table as it was.
class TF_entreprise : public QDialog {
    Q_OBJECT
public:
    explicit TF_entreprise(da::Connection& connection, QWidget* parent = nullptr);

    bool isEntering() const { return entry_->isEntering(); }
    kit::EntryController* entry() const { return entry_; }
    bool defaultFlag() const { return defaultFlag_; }
    da::Dataset* dataset() const { return ENTREPRISE; }

private slots:
    void removeCurrent();
    void openBankAccounts();

private:
    void buildLayout();
    QWidget* buildGeneralTab();
    QWidget* buildCommercialTab();
    QWidget* buildButtonBar();
    QLineEdit* addTextField(const QString& column, bool capitals);
    void setUpEnterOrder();

    void showCurrentRow();
    void showState(kit::EntryController::State state, kit::EntryController::State previous);
    void updateButtons();
    bool confirmSave();
    bool writeEntry();
    void showSavedEntry();
    void clearOtherDefaults(int savedKey);

    da::Connection& connection_;
    da::Dataset* ENTREPRISE;
    kit::FieldBinder fields_;
    kit::EntryController* entry_ = nullptr;
    QTabWidget* pages_ = nullptr;
    kit::Grid* list_ = nullptr;
    kit::DateBox* registerDate_ = nullptr;
    QCheckBox* defaultBox_ = nullptr;
    LogoBox* logo_ = nullptr;
    QPlainTextEdit* subtitle_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* modifyButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* backButton_ = nullptr;
    QPushButton* bankButton_ = nullptr;

    int editedKey_ = 0;
    int savedKey_ = 0;
    bool makeDefault_ = false;
    // Whether "Utiliser par defaut" was last turned on by the user: a save then makes the
    // saved identity the only default one.
    bool defaultFlag_ = false;
};
