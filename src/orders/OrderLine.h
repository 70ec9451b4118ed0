#pragma once

#include <QString>
#include <QVariant>
#include <QVariantHash>

namespace orders {

// One part line of a repair order (a REPARATION_PIECES row) as data: what the user gives and
// the two amounts that follow from it. The amounts are worked out here and nowhere else, in
// floating point and in the order written below, and stored as they come out.
struct OrderLine {
    QVariant id;          // ID_RP; null for a line not written yet
    QVariant order;       // ID_REPARATION
    QVariant part;        // ID_PIECES: the catalogue part, 0 for a designation typed by hand
    QString label;        // LIB_PIECES
    double unitPrice = 0; // PRIX_U_PIECES
    double quantity = 0;  // QTE_PIECES
    int rate = 0;         // TVA_PIECES, in percent
    QString unit;         // UNITE_PIECES
    QString observation;  // OBSERVATION_PIECES
    QString repairedBy;   // TYPE_REP: "Interne" or "Externe"

    // MONTANT_HT_PIECES: unit price × quantity.
    double amountBeforeTax() const;
    // MONTANT_TTC_PIECES: (rate × unit price / 100 + unit price) × quantity.
    double amountWithTax() const;

    // The parameters of REPARATION_PIECES_INS and REPARATION_PIECES_UPD, the amounts included;
    // blank texts go as empty texts, never as nulls.
    QVariantHash parameters() const;
    // A line from parameters named as above (the values of an entry); the amounts given are
    // not read, they follow from the rest.
    static OrderLine fromParameters(const QVariantHash& values);
};

} // namespace orders
