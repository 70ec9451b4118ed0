#pragma once

#include "kit/EntryController.h"
#include "kit/FieldBinder.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QWidget;

namespace da {
class Dataset;
}
namespace kit {
class Grid;
}

// The body's bank accounts (row source BANQUE_SEL, written through BANQUE_IU and BANQUE_DEL).
class TF_banque : public QDialog {
    Q_OBJECT
public:
    explicit TF_banque(da::Connection& connection, QWidget* parent = nullptr);

    bool isEntering() const { return entry_->isEntering(); }
    kit::EntryController* entry() const { return entry_; }
    da::Dataset* dataset() const { return BANQUE_SEL; }

private slots:
    void removeSelected();

private:
    void buildLayout();
    QWidget* buildButtonBar();
    QWidget* buildEntryPanel();
    QWidget* buildBottomBar();
    void showState(kit::EntryController::State state, kit::EntryController::State previous);
    bool writeEntry();
    void reread();

    da::Connection& connection_;
    da::Dataset* BANQUE_SEL;
    kit::FieldBinder fields_;
    kit::EntryController* entry_ = nullptr;
    QWidget* entryPanel_ = nullptr;
    kit::Grid* list_ = nullptr;
    QLineEdit* bankBox_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* modifyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
};
