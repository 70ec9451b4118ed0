/*
 * One DialogService is live at a time. It is created on first use as the widget service and can be
 * swapped through install. WidgetDialogService builds each box on the stack, runs it modally with
 * exec, and returns what was pressed or typed. UnattendedDialogs answers without showing anything.
 * The base ask reduces captioned buttons to their standard buttons and calls message, so a service
 * that overrides only message still answers every question.
 */
#include "kit/DialogService.h"

#include "kit/CapitalsValidator.h"
#include "kit/TextRule.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit {

namespace {

std::unique_ptr<DialogService>& current() {
    // Created on first use. install swaps this pointer, so every later instance() call returns
    // whatever was installed last.
    static std::unique_ptr<DialogService> service = std::make_unique<WidgetDialogService>();
    return service;
}

QMessageBox::Icon toQt(DialogService::Icon icon) {
    switch (icon) {
    case DialogService::Icon::Information:
        return QMessageBox::Information;
    case DialogService::Icon::Warning:
        return QMessageBox::Warning;
    case DialogService::Icon::Critical:
        return QMessageBox::Critical;
    case DialogService::Icon::Question:
        return QMessageBox::Question;
    case DialogService::Icon::None:
        break;
    }
    // None, or any value outside the enum, gives no icon.
    return QMessageBox::NoIcon;
}

} // namespace

DialogService& DialogService::instance() {
    return *current();
}

std::unique_ptr<DialogService> DialogService::install(std::unique_ptr<DialogService> service) {
    // The caller gets ownership of the previous service back, and must keep it alive while
    // references from an earlier instance() call are still in use.
    std::swap(current(), service);
    return service;
}

QMessageBox::StandardButton WidgetDialogService::message(QWidget* parent, Icon icon, const QString& title,
                                                         const QString& text,
                                                         QMessageBox::StandardButtons buttons,
                                                         QMessageBox::StandardButton defaultButton) {
    QMessageBox box(toQt(icon), title, text, buttons, parent);
    // With NoButton, Qt chooses the default itself.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    // A box without a parent is kept above other windows so that it is not lost behind them.
    box.setWindowFlag(Qt::WindowStaysOnTopHint, parent == nullptr);
    return QMessageBox::StandardButton(box.exec());
}

QMessageBox::StandardButton
DialogService::ask(QWidget* parent, Icon icon, const QString& title, const QString& text,
                   const QList<QPair<QMessageBox::StandardButton, QString>>& buttons,
                   QMessageBox::StandardButton defaultButton) {
    QMessageBox::StandardButtons standard;
    // The captions are dropped: Save "Enregistrer quand même" and Cancel "Corriger" become a
    // message with Save | Cancel.
    for (const auto& [button, caption] : buttons)
        standard |= button;
    return message(parent, icon, title, text, standard, defaultButton);
}

QMessageBox::StandardButton
WidgetDialogService::ask(QWidget* parent, Icon icon, const QString& title, const QString& text,
                         const QList<QPair<QMessageBox::StandardButton, QString>>& buttons,
                         QMessageBox::StandardButton defaultButton) {
    QMessageBox box(toQt(icon), title, text, QMessageBox::NoButton, parent);
    // Each standard button keeps its role and only takes the new caption, so exec still returns
    // that standard button.
    for (const auto& [button, caption] : buttons)
        box.addButton(button)->setText(caption);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, parent == nullptr);
    return QMessageBox::StandardButton(box.exec());
}

std::optional<QString> WidgetDialogService::input(QWidget* parent, const QString& title,
                                                  const QString& prompt, const QString& initial,
                                                  const InputOptions& options) {
    QDialog dialog(parent);
    dialog.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(prompt, &dialog);
    auto* edit = new QLineEdit(initial, &dialog);
    edit->setObjectName(QStringLiteral("inputEdit"));
    // The buddy lets the label's mnemonic move focus to the box.
    label->setBuddy(edit);
    if (options.masked) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setLocale(QLocale(QLocale::French, QLocale::France));
    }
    if (options.upperCase)
        edit->setValidator(new CapitalsValidator(edit));
    // Zero or a negative length leaves the box without a limit.
    if (options.maxLength > 0)
        limitCharacters(edit, options.maxLength);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    dialog.setMinimumWidth(300);
    // Cancel, Escape or closing the window gives no value; an accepted empty box gives an empty
    // string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return edit->text();
}

QString WidgetDialogService::chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    // Qt returns an empty path when the chooser is cancelled; the same holds for openFile and
    // saveFile.
    return QFileDialog::getExistingDirectory(parent, title, startFolder);
}

QString WidgetDialogService::openFile(QWidget* parent, const QString& title, const QString& folder,
                                      const QString& filter) {
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

QString WidgetDialogService::saveFile(QWidget* parent, const QString& title, const QString& path,
                                      const QString& filter) {
    // The caller writes over an existing file without a second question.
    return QFileDialog::getSaveFileName(parent, title, path, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

bool WidgetDialogService::choosePrinter(QWidget* parent, QPrinter& printer) {
    QPrintDialog dialog(&printer, parent);
    // The dialog writes the chosen settings into the printer passed in.
    return dialog.exec() == QDialog::Accepted;
}

QMessageBox::StandardButton UnattendedDialogs::message(QWidget*, Icon, const QString& title,
                                                       const QString& text,
                                                       QMessageBox::StandardButtons buttons,
                                                       QMessageBox::StandardButton defaultButton) {
    // A null sink is allowed; the message is then dropped.
    if (sink_)
        sink_(title, text);
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    // Ok | Cancel with no default gives Cancel; a lone Ok gives Ok.
    return buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
}

std::optional<QString> UnattendedDialogs::input(QWidget*, const QString&, const QString&, const QString&,
                                                const InputOptions&) {
    // Every input and chooser acts as if cancelled: no text, empty paths, and false for the
    // printer.
    return std::nullopt;
}

QString UnattendedDialogs::chooseFolder(QWidget*, const QString&, const QString&) {
    return {};
}

QString UnattendedDialogs::openFile(QWidget*, const QString&, const QString&, const QString&) {
    return {};
}

QString UnattendedDialogs::saveFile(QWidget*, const QString&, const QString&, const QString&) {
    return {};
}

bool UnattendedDialogs::choosePrinter(QWidget*, QPrinter&) {
    return false;
}

} // namespace kit
