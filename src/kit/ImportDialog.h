#pragma once

#include "kit/Import.h"

#include <QDialog>
#include <QSet>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace kit {

class ImportPreviewModel;

// A choice the caller offers beside the mapping, such as creating the missing names a lookup
// does not know.
struct ImportOption {
    QString key;
    QString caption;
    bool checked = false;
};

// What an import fills, as the dialog sees it: the fields, the checks and the writes.
class ImportTarget {
public:
    virtual ~ImportTarget() = default;

    virtual QList<ImportField> fields() const = 0;
    // The field two rows must not share (in the file nor with what is stored); empty for none.
    virtual QString keyField() const { return {}; }
    virtual QList<ImportOption> options() const { return {}; }
    // Reads once, before a dry run, what the checks compare rows with (stored keys, lookup
    // lists), the options being those ticked. Throws da::DbError.
    virtual void prepare(const QSet<QString>& options) = 0;
    // The row checked as its screen would check it when typed; the reason to refuse it, or "".
    virtual QString check(ImportRow& row) const = 0;
    // Whether a record with that key is already stored (read by prepare()).
    virtual bool isStored(const QString& key) const = 0;
    // Writes the rows of one import on the connection the dialog was given; a fresh one for
    // each import.
    virtual ImportWriter writer() = 0;
};

// Imports a spreadsheet into one table: the user chooses the file (and the sheet), checks the
// matching of its columns to the fields, runs a dry run that shows each row's verdict (all of
// them, or only the refused ones), then imports the accepted rows in one transaction. Reading,
// checking and writing show their progress with "Annuler" once they last. Nothing is written
// before "Importer", nothing at all when the import is cancelled or a row is refused. The
// options ticked are offered ticked again the next time the dialog of that title opens.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(const da::Connection& connection, std::unique_ptr<ImportTarget> target, const QString& title,
                 QWidget* parent = nullptr);
    ~ImportDialog() override;

    // Rows written by the imports done in this dialog.
    int importedCount() const { return imported_; }
    ImportPreviewModel* preview() const { return preview_; }
    ImportTarget& target() const { return *target_; }

public slots:
    void chooseFile();
    // Reads that file (its first sheet, or the one named) and matches its headers.
    bool loadFile(const QString& path, const QString& sheet = {});
    // The dry run: every row checked, nothing written.
    void verify();
    void runImport();
    void saveRejected();

private:
    void buildMapping();
    void mappingChanged(int field, int index);
    void sheetChanged(int index);
    void invalidate();
    void updateButtons();
    void fitPreviewColumns();
    QSet<QString> chosenOptions() const;
    QString summary(int imported) const;

    const da::Connection& connection_;
    std::unique_ptr<ImportTarget> target_;
    QList<ImportField> fields_;
    QString path_;
    sheets::Table table_;
    ColumnMapping mapping_;
    bool checked_ = false;
    bool busy_ = false;
    int imported_ = 0;

    QLineEdit* fileEdit_ = nullptr;
    QLabel* sheetLabel_ = nullptr;
    QComboBox* sheetBox_ = nullptr;
    QGridLayout* mappingLayout_ = nullptr;
    QList<QComboBox*> mappingBoxes_;
    QList<QCheckBox*> optionBoxes_;
    QCheckBox* rejectedOnlyBox_ = nullptr;
    QTableView* previewView_ = nullptr;
    ImportPreviewModel* preview_ = nullptr;
    QLabel* countsLabel_ = nullptr;
    QPushButton* checkButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

} // namespace kit
