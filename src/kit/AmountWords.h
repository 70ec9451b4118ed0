#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace kit {

// An amount in French words as invoices write it, dinars and centimes:
// 4925000 cents -> "Quarante-neuf mille deux cent cinquante dinars",
// 120 cents -> "Un dinar et vingt centimes". Negative amounts are written without their sign.
QString amountInWords(qint64 cents);

// Reads such words back into cents, the way people type them: with or without hyphens, in
// capitals or not, accents or not, "vingts" and "cents" with or without their plural, "et un",
// "dinars" and "centimes" (or neither: the words are then dinars), and a lead-in before the
// first number word ("Arrêtée la présente facture à la somme de ..."). Nothing when the text
// holds no number, or a word that is neither a number nor one of the usual words around one.
std::optional<qint64> readAmountInWords(const QString& text);

} // namespace kit
