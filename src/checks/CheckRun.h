#pragma once

#include "checks/CheckSettings.h"
#include "checks/Finding.h"

#include <QDate>
#include <QList>
#include <QVariant>
#include <functional>
#include <optional>

namespace da {
class Connection;
}

namespace checks {

// What a run looks at: the orders of a period (their order date, both ends included; an
// invalid date leaves that end open) and of one subdivision (null: all), and the rules chosen
// (empty: all).
struct CheckScope {
    QDate from;
    QDate to;
    QVariant subdivision;
    QList<int> rules;
    QDate today = QDate::currentDate();

    bool wants(int rule) const { return rules.isEmpty() || rules.contains(rule); }
};

// Runs the rules over a working folder. Each rule is one or a few set-based statements whose
// rows are judged here; no statement runs per order. `step` is told before each rule starts,
// with the number of rules done and to do, and stops the run when it returns false.
class CheckRun {
public:
    using Step = std::function<bool(int done, int total)>;

    CheckRun(const da::Connection& connection, CheckSettings settings)
        : connection_(connection), settings_(settings) {}

    // Every finding of the scope, in the order of the rules; nothing when stopped.
    std::optional<QList<Finding>> run(const CheckScope& scope, const Step& step = {}) const;
    // The findings of one rule.
    QList<Finding> runRule(int rule, const CheckScope& scope) const;

private:
    QList<Finding> amounts(const CheckScope& scope) const;
    QList<Finding> duplicates(const CheckScope& scope) const;
    QList<Finding> withoutLines(const CheckScope& scope) const;
    QList<Finding> linePrices(const CheckScope& scope) const;
    QList<Finding> dates(const CheckScope& scope) const;
    QList<Finding> staleCopies(const CheckScope& scope) const;
    QList<Finding> subdivisions(const CheckScope& scope) const;
    QList<Finding> maintenanceTypes(const CheckScope& scope) const;
    QList<Finding> meters(const CheckScope& scope) const;
    QList<Finding> words(const CheckScope& scope) const;

    const da::Connection& connection_;
    CheckSettings settings_;
};

// The median of the prices of each catalogue part (ID_PIECES > 0) on the orders dated in the
// year that ends on `end`; `parts` restricts it to those parts (empty: every part).
QHash<int, double> medianPrices(const da::Connection& connection, const QDate& end,
                                const QList<int>& parts = {});

} // namespace checks
