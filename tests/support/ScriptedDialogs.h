#pragma once

#include "kit/DialogService.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>

// A dialog service for tests: answers come from a script queued beforehand, every dialog
// shown is recorded. A dialog with no scripted answer gets its default (the default button,
// else the first of Ok/Yes; a cancelled input box; an empty path) so nothing ever blocks.
class ScriptedDialogs : public kit::DialogService {
public:
    struct Shown {
        QString kind; // "message", "input", "folder", "open", "save", "printer"
        Icon icon = Icon::None;
        QString title;
        QString text;
        QMessageBox::StandardButtons buttons;
        InputOptions options;
    };

    // Installs a fresh scripted service for the lifetime of the returned pointer's owner.
    static ScriptedDialogs* install();

    void answer(QMessageBox::StandardButton button) { answers_.append(QVariant::fromValue(int(button))); }
    void answerInput(const QString& text) { answers_.append(text); }
    void cancelInput() { answers_.append(QVariant()); }
    void answerPath(const QString& path) { answers_.append(path); }
    void answerPrinter(bool accept) { answers_.append(accept); }
    // Runs while each message box is up, before it is answered: what happens elsewhere while
    // the user reads it.
    void whileMessageShown(std::function<void(const Shown&)> action) { whileShown_ = std::move(action); }

    const QList<Shown>& shown() const { return shown_; }
    QStringList messages() const; // texts of the message boxes shown, in order
    QString lastMessage() const;
    int pendingAnswers() const { return int(answers_.size()); }
    void clear() {
        shown_.clear();
        answers_.clear();
        whileShown_ = {};
    }

    QMessageBox::StandardButton message(QWidget* parent, Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    std::optional<QString> input(QWidget* parent, const QString& title, const QString& prompt,
                                 const QString& initial, const InputOptions& options) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override;
    QString openFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& path,
                     const QString& filter) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;

private:
    QString nextPath();
    QList<QVariant> answers_;
    QList<Shown> shown_;
    std::function<void(const Shown&)> whileShown_;
};
