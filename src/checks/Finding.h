#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace checks {

// What a rule found on one record.
struct Finding {
    int rule = 0;
    QString table;   // the record's table: REPARATION, REPARATION_PIECES, VEHICULE, ...
    QVariant key;    // its key in that table
    QVariant order;  // the order it concerns (ID_REPARATION), null for a reference record
    QString record;  // the record as the user knows it: "Bon 00123 du 12/03/2024 — 123-45-16"
    QString problem; // what is wrong, in French
    QString figures; // the figures behind it, as the user reads them
    // The figures as stored, whatever the locale: a finding whose facts change is a new one.
    QString facts;

    // Set when the finding was accepted.
    QString acceptedBy;
    QDateTime acceptedOn;
    QString reason;

    bool isAccepted() const { return !acceptedBy.isEmpty() || acceptedOn.isValid(); }
    // What an acceptance remembers of the finding: its rule, record and facts, hashed.
    QString fingerprint() const;
};

} // namespace checks
