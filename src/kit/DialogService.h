#pragma once

#include <QList>
#include <QMessageBox>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace kit {

// Every message box, question, input box and file or folder chooser of the program goes
// through this service, so that tests can answer them from a script.
class DialogService {
public:
    enum class Icon { None, Information, Warning, Critical, Question };
    struct InputOptions {
        bool masked = false;    // show each typed character as '*'
        bool upperCase = false; // letters turned to capitals while typed
        int maxLength = 0;      // 0: no limit
    };

    virtual ~DialogService() = default;

    virtual QMessageBox::StandardButton
    message(QWidget* parent, Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) = 0;
    // A question whose buttons carry captions of their own ("Enregistrer quand même",
    // "Corriger"), each standing for a standard button, which is returned. The service answers
    // it as the message with those standard buttons unless it shows the captions itself.
    virtual QMessageBox::StandardButton ask(QWidget* parent, Icon icon, const QString& title,
                                            const QString& text,
                                            const QList<QPair<QMessageBox::StandardButton, QString>>& buttons,
                                            QMessageBox::StandardButton defaultButton);

    // The typed text, or nothing when the box was cancelled.
    virtual std::optional<QString> input(QWidget* parent, const QString& title, const QString& prompt,
                                         const QString& initial, const InputOptions& options) = 0;
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) = 0;
    virtual QString openFile(QWidget* parent, const QString& title, const QString& folder,
                             const QString& filter) = 0;
    virtual QString saveFile(QWidget* parent, const QString& title, const QString& path,
                             const QString& filter) = 0;
    // Lets the user choose and set up a printer; false when cancelled.
    virtual bool choosePrinter(QWidget* parent, QPrinter& printer) = 0;

    static DialogService& instance();
    // Replaces the service (tests install a scripted one); returns the previous one.
    static std::unique_ptr<DialogService> install(std::unique_ptr<DialogService> service);
};

inline DialogService& dialogs() {
    return DialogService::instance();
}

// The service of the running program: real Qt dialogs, in French.
class WidgetDialogService : public DialogService {
public:
    QMessageBox::StandardButton message(QWidget* parent, Icon icon, const QString& title, const QString& text,
                                        QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QMessageBox::StandardButton ask(QWidget* parent, Icon icon, const QString& title, const QString& text,
                                    const QList<QPair<QMessageBox::StandardButton, QString>>& buttons,
                                    QMessageBox::StandardButton defaultButton) override;
    std::optional<QString> input(QWidget* parent, const QString& title, const QString& prompt,
                                 const QString& initial, const InputOptions& options) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) override;
    QString openFile(QWidget* parent, const QString& title, const QString& folder,
                     const QString& filter) override;
    QString saveFile(QWidget* parent, const QString& title, const QString& path,
                     const QString& filter) override;
    bool choosePrinter(QWidget* parent, QPrinter& printer) override;
};

// Nobody is there to answer (snapshots, benches): every message is handed to the sink and gets
// its default button (else Cancel when offered, else Ok); inputs and choosers are cancelled.
class UnattendedDialogs : public DialogService {
public:
    using Sink = std::function<void(const QString& title, const QString& text)>;
    explicit UnattendedDialogs(Sink sink) : sink_(std::move(sink)) {}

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
    Sink sink_;
};

} // namespace kit
