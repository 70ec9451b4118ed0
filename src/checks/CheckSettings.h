#pragma once

namespace da {
class Connection;
}

namespace checks {

// The settings of the checks, for the whole folder (OPTION_STOCK).
struct CheckSettings {
    // An order without lines is reported once it is older than this.
    int daysWithoutLines = 30;
    // A line's price is reported above this many times its part's median price of the year.
    double priceFactor = 5;
    // The most use a day may plausibly show (the readings' own settings).
    double kilometresPerDay = 1500;
    double hoursPerDay = 24;

    static CheckSettings read(const da::Connection& connection);
    // The checks' own two (the readings keep theirs).
    void write(const da::Connection& connection) const;
};

} // namespace checks
