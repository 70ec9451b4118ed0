#pragma once

#include "dataaccess/Connection.h"

#include <QString>

// The per-user option store: one text value per (user key, option name) in
// OPTION_LOCALS_UTILISATEUR. The user key travels as text, as the main window holds it.
// Reads go to the database each time, so a value written here is seen at once.
class UserOptionStore {
public:
    explicit UserOptionStore(const da::Connection& connection) : connection_(connection) {}

    // The stored value; empty text when the row is missing, its value null or the key not a number.
    QString read(const QString& userKey, const QString& option) const;
    // Updates the row of that user and option, or inserts it when missing (committed at once).
    void write(const QString& userKey, const QString& option, const QString& value) const;

    // The operation permissions granted by the exact text "True".
    static inline const QString allowAdd = QStringLiteral("AUTORISER AJOUT");
    static inline const QString allowModify = QStringLiteral("AUTORISER LA MODIFICATION");
    static inline const QString allowDelete = QStringLiteral("AUTORISER LA SUPPRESSION");
    bool isGranted(const QString& userKey, const QString& option) const {
        return read(userKey, option) == QLatin1String("True");
    }

private:
    const da::Connection& connection_;
};
