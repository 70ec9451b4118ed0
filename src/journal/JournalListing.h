#pragma once

#include "dataaccess/ColumnStore.h"
#include "journal/JournalValues.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantHash>
#include <functional>
#include <optional>

namespace da {
class Connection;
}

namespace journal {

// Which entries the journal window lists. Empty texts and null dates filter nothing.
struct JournalFilter {
    QDate from;
    QDate to;            // included
    QString user;        // the user's name, exactly
    QString workstation; // a part of the workstation's name or address
    QString table;       // the table written (NOM_TABLE)
    // The record whose history is shown: its own rows and those that belong to it (an order's
    // lines, a user's permissions).
    QString recordTable;
    QString recordKey;
    std::optional<Action> action;

    bool operator==(const JournalFilter&) const = default;
};

// The entries of the journal as the window lists them, newest first: a change one row per
// column changed, with its values before and after; a row added or removed one row with its
// values side by side; an entry without any column one row.
class JournalListing {
public:
    struct Rows {
        QStringList fields;
        da::ColumnStore store;
        int entries = 0;
    };

    // The fields of a row, in order.
    static QStringList fields();
    // The statement that reads the entries of a filter, and its parameters.
    static QString sql(const JournalFilter& filter, QVariantHash& params);
    // Reads the entries. `step` is told the entries read so far and may stop the reading by
    // returning false (nullopt is then returned). Database errors throw da::DbError.
    static std::optional<Rows> read(const da::Connection& connection, const JournalFilter& filter,
                                    const std::function<bool(int entries)>& step = {});

    // How the window names a workstation: the host name and the address the engine gave.
    static QString workstationText(const QString& host, const QString& address);
    // "Bons de réparation n° 12", for the record a filter shows.
    static QString recordCaption(const QString& recordTable, const QString& recordKey);
};

} // namespace journal
