#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>

class QProgressBar;
class QTimer;
class TDataModule1;

// The archive window of a server's quit: copies the working folder's file into the
// ARCHIVE_SERVICE folders (local, flash disk, hard disk) and then ends the program. It runs by
// itself; when an archive could not be written it says which, in one message, and still ends.
// It archives the working folder of the data module it is given, under that folder's label.
class TFsave_donne : public QDialog {
    Q_OBJECT
public:
    TFsave_donne(TDataModule1& data, const QString& folderLabel, QWidget* parent = nullptr);

    // Off: showing does not start the archive (a picture of the window).
    void setRunOnShow(bool on) { runOnShow_ = on; }
    // The archive itself (first tick of Timer1); returns the archive files written.
    QStringList archive();
    QStringList written() const { return written_; }
    // The archives not written, each with the reason.
    QStringList failed() const { return failed_; }

    QProgressBar* Bar1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish();
    QString engineCopy(const QString& folder, const QString& label, QString* problem);
    void report(const QStringList& notes);

    TDataModule1& data_;
    QString folderLabel_;
    bool runOnShow_ = true;
    QStringList written_;
    QStringList failed_;
};
