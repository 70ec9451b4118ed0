#pragma once

#include <QString>

class QWidget;

// The deletion password: one fixed character, the same for every deletion prompt of the
// program (reference records, part lines). Told to the users in README.md.
inline const QString deletionPassword = QStringLiteral("0");

// Asks for the deletion password in a masked input box with the prompt "Mot de Passe";
// true only when the box was confirmed with the right text. A wrong or cancelled entry
// says nothing: the caller simply does not delete.
bool askDeletionPassword(QWidget* parent, const QString& title);
