#pragma once

#include <QDialog>

class QLineEdit;
class TDataModule1;
class QPushButton;
class QToolButton;

// The archive parameters: the hard-disk and flash-disk destinations of the archive, kept in
// the global option store of the data module it is given.
class TOptions : public QDialog {
    Q_OBJECT
public:
    explicit TOptions(TDataModule1& data, QWidget* parent = nullptr);

    static QString hardDiskOption() { return QStringLiteral("Archivage sur disk dur"); }
    static QString flashDiskOption() { return QStringLiteral("Archivage sur Falsh disk"); }

    void load();
    void save(); // "Enregistrer"
    // The ellipsis of a box: a folder chosen in the dialog replaces the box's text.
    void choosePath(QLineEdit* box);

    QLineEdit* cxButtonEdit1 = nullptr; // hard disk
    QLineEdit* cxButtonEdit2 = nullptr; // flash disk
    QPushButton* cxButton1 = nullptr;
    QPushButton* cxButton5 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* makePathBox(const QString& name, const QString& caption, class QGridLayout* grid, int row);
    TDataModule1& data_;
    bool loaded_ = false;
};
