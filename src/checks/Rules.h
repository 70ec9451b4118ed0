#pragma once

#include <QList>
#include <QString>

namespace checks {

// One check run over the orders and the records they point at: its number (what the user and
// the accepted findings call it), a French title and a one-line explanation.
struct Rule {
    int code = 0;
    QString title;
    QString explanation;
    bool atSave = false; // also run on an order being saved
};

// Every rule, in the order of their numbers.
const QList<Rule>& rules();
// The rule of that number; an empty rule for an unknown one.
const Rule& ruleOf(int code);

namespace rule {
inline constexpr int amount = 1;
inline constexpr int duplicate = 2;
inline constexpr int noLines = 3;
inline constexpr int linePrice = 4;
inline constexpr int dates = 5;
inline constexpr int staleCopy = 6;
inline constexpr int subdivision = 7;
inline constexpr int maintenanceType = 8;
inline constexpr int meter = 9;
inline constexpr int words = 10;
} // namespace rule

} // namespace checks
