#pragma once

#include "reference/BoundFields.h"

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
    enum class EntryMode { New, Modify };

    explicit TF_entreprise(da::Connection& connection, QWidget* parent = nullptr);

    bool isEntering() const { return entering_; }
    EntryMode entryMode() const { return entryMode_; }
    bool defaultFlag() const { return defaultFlag_; }
    da::Dataset* dataset() const { return ENTREPRISE; }

private slots:
    void startNew();
    void startModify();
    void save();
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
    void beginEntry(EntryMode mode);
    void endEntry();
    void updateButtons();
    bool writeEntry(int& savedKey);
    void clearOtherDefaults(int savedKey);

    da::Connection& connection_;
    da::Dataset* ENTREPRISE;
    BoundFields fields_;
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

    bool entering_ = false;
    EntryMode entryMode_ = EntryMode::Modify;
    int editedKey_ = 0;
    // Whether "Utiliser par defaut" was last turned on by the user: a save then makes the
    // saved identity the only default one.
    bool defaultFlag_ = false;
};
