#pragma once

#include "kit/EntryController.h"
#include "kit/FieldBinder.h"
#include "reference/ScreenDescription.h"

#include <QDialog>
#include <QHash>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace da {
class Connection;
class Dataset;
} // namespace da

namespace kit {
class EnterChain;
class Grid;
class LookupCombo;
} // namespace kit

namespace reference {

class SharedPlace;

// The screen that keeps one reference table: a list of the rows, an entry panel above it,
// "Nouveau", "Modifier"/"Valider", "Annuler"/"Fermer" at the top and the password-protected
// delete button at the bottom. Writes go through the table's _INS, _UPD and _DEL procedures.
// Each reference screen is this screen with its own description.
class RecordMaintenanceScreen : public QDialog {
    Q_OBJECT
public:
    enum class Mode {
        Browsing,  // the list is usable, the entry panel disabled
        Entering,  // a new record: the list is locked
        Modifying, // the selected record: the list stays usable
    };

    RecordMaintenanceScreen(da::Connection& connection, ScreenDescription description,
                            QWidget* parent = nullptr);
    ~RecordMaintenanceScreen() override;

    const ScreenDescription& description() const { return description_; }
    Mode mode() const;
    // 0 while a new record is entered, 1 while the selected one is modified; kept afterwards.
    int test() const { return test_; }

    kit::Grid* grid() const { return grid_; }
    da::Dataset* list() const { return list_; }
    QWidget* field(const QString& column) const { return fields_.box(column); }
    kit::LookupCombo* lookup(const QString& column) const { return lookups_.value(column); }
    da::Dataset* lookupList(const QString& column) const { return lookupLists_.value(column); }
    QString fieldText(const QString& column) const { return fields_.text(column); }
    void setFieldText(const QString& column, const QString& text) { fields_.setText(column, text); }
    QString hiddenId() const;
    // "Importer…" is offered to users whose rights open this screen; a caller that opens it for
    // another purpose withdraws it from users without them.
    void setImportAllowed(bool allowed);

public slots:
    void newRecord();
    void modifyRecord();
    void saveRecord();
    void cancelEntry();
    void deleteRecord();
    // Imports a spreadsheet into the table, then shows the new rows in the list.
    void importRecords();

protected:
    da::Connection& connection() const { return connection_; }
    // Puts a widget of the screen's own beside an entry box.
    void placeBeside(const QString& column, QWidget* widget);
    // A button of the screen's own in the bottom bar, after the delete button.
    QPushButton* addBottomButton(const QString& caption, const QString& objectName);
    void keyPressEvent(QKeyEvent* event) override;

    // How many records of other tables use the record about to be deleted.
    struct Use {
        int count = 0;
        QString one;  // "1 véhicule"
        QString many; // "%1 véhicules"
    };
    // The records that use the one of that key, told in the deletion question before the user
    // confirms; the screen counts them on its connection. None by default.
    virtual QList<Use> usesOf(const QVariant& key) const;
    // Removes, in the transaction that deletes the record, the rows of the program's own
    // tables that belong to it alone. None by default.
    virtual void removeDependents(const QVariant& key) const;
    // The description's usedBy sentence with the uses that count ("3 véhicules et 1 chauffeur");
    // empty when nothing uses the record.
    static QString usesSentence(const QString& usedBy, const QList<Use>& uses);

private:
    void buildButtonBar(QLayout* into);
    void buildEntryPanel(QLayout* into);
    QWidget* createBox(const EntryField& field);
    void buildList(QLayout* into);
    void buildBottomBar(QLayout* into);
    void openData();

    void showSelectedRow();
    void showState(kit::EntryController::State state, kit::EntryController::State previous);
    void prepareNew();
    void endEntry();
    bool checkRequiredLookups();
    bool write();
    void showSavedRow(const QVariant& key);

    ScreenDescription description_;
    da::Connection& connection_;
    da::Dataset* list_ = nullptr;
    QHash<QString, da::Dataset*> lookupLists_;
    kit::FieldBinder fields_;
    kit::EntryController* entry_ = nullptr;
    QHash<QString, kit::LookupCombo*> lookups_;
    QHash<QString, QHBoxLayout*> cells_;
    QFrame* entryPanel_ = nullptr;
    kit::Grid* grid_ = nullptr;
    kit::EnterChain* enterChain_ = nullptr;
    QLineEdit* editId_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QPushButton* modifyButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    SharedPlace* modifyOrSave_ = nullptr;
    SharedPlace* cancelOrClose_ = nullptr;
    QHBoxLayout* bottomLayout_ = nullptr;
    int test_ = 0;
    QVariant savedKey_;
};

} // namespace reference
