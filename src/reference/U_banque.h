#pragma once

#include "reference/BoundFields.h"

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
    enum class EntryMode { New, Modify };

    explicit TF_banque(da::Connection& connection, QWidget* parent = nullptr);

    bool isEntering() const { return entering_; }
    EntryMode entryMode() const { return entryMode_; }
    da::Dataset* dataset() const { return BANQUE_SEL; }

private slots:
    void startNew();
    void startModify();
    void save();
    void cancelEntry();
    void removeSelected();

private:
    void buildLayout();
    QWidget* buildButtonBar();
    QWidget* buildEntryPanel();
    QWidget* buildBottomBar();
    void beginEntry(EntryMode mode);
    void showBrowsing();
    void reread();

    da::Connection& connection_;
    da::Dataset* BANQUE_SEL;
    BoundFields fields_;
    QWidget* entryPanel_ = nullptr;
    kit::Grid* list_ = nullptr;
    QLineEdit* bankBox_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* modifyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;

    bool entering_ = false;
    EntryMode entryMode_ = EntryMode::New;
};
