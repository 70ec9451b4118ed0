#pragma once

#include <QString>

// The one user name that receives every entry of the main window and user management.
// Compared exactly: the same letters in another case name an ordinary user.
inline const QString& administratorName() {
    static const QString name = QStringLiteral("ADMIN");
    return name;
}

inline bool isAdministrator(const QString& userName) {
    return userName == administratorName();
}
