/*
 * Compares a masked entry with deletionPassword; a cancelled box yields no value and so counts as
 * wrong.
 */
#include "core/DeletionPassword.h"

#include "kit/DialogService.h"

bool askDeletionPassword(QWidget* parent, const QString& title) {
    kit::DialogService::InputOptions options;
    options.masked = true;
    const std::optional<QString> typed =
        kit::dialogs().input(parent, title, QStringLiteral("Mot de Passe"), QString(), options);
    return typed && *typed == deletionPassword;
}
