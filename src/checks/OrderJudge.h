#pragma once

#include "checks/Finding.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantHash>
#include <optional>

namespace checks {

// One thing wrong with an order, before it is tied to a record.
struct Problem {
    QString problem; // what is wrong
    QString figures; // the figures, as the user reads them
    QString facts;   // the same figures as stored, whatever the locale
};

// The judgments that need nothing but the order's own columns (named as in REPARATION) and,
// for the amount, the sums of its lines. The full run and the check of an order being saved
// use the same ones.
namespace judge {

// Rule 1: the order's amount against its lines' sums before and with tax; an amount matching
// either, within a cent, is right. An amount never typed (0 or none) is not judged: the entry
// screen leaves it to the modification dialog.
std::optional<Problem> amount(const QVariant& orderAmount, double linesBeforeTax, double linesWithTax);
// Rule 5: dates out of order, in the future (after `today`) or before 1990.
QList<Problem> dates(const QVariantHash& order, const QDate& today);
// Rule 8: the maintenance type against the provider.
QList<Problem> maintenanceType(const QVariantHash& order);
// Rule 10: "En lettre" against the amount; blank words are not judged.
std::optional<Problem> words(const QVariantHash& order);
// Rule 4 for one line: quantity or price not above zero, or a price above `factor` times the
// part's median (when there is one).
std::optional<Problem> line(double quantity, double unitPrice, std::optional<double> median, double factor);

} // namespace judge

// A finding of the rule on the order (a row named as REPARATION's columns).
Finding orderFinding(int rule, const QVariantHash& order, const Problem& problem);

// The order as the user knows it: "Bon 00123 du 12/03/2024 — 123-45-16".
QString orderCaption(const QVariantHash& order);
// Money as the program shows it: "1 234,50".
QString money(double amount);
QString day(const QVariant& date);

} // namespace checks
