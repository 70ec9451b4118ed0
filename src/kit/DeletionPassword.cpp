/*
 * Asks for the password in a masked input box; the result is true only when the typed text equals
 * deletionPassword, and false on cancel.
 */
#include "kit/DeletionPassword.h"

#include "kit/DialogService.h"

namespace kit {

bool askDeletionPassword(QWidget* parent, const QString& title) {
    DialogService::InputOptions options;
    options.masked = true;
    const std::optional<QString> typed =
        dialogs().input(parent, title, QStringLiteral("Mot de Passe"), QString(), options);
    return typed && *typed == deletionPassword;
}

} // namespace kit
