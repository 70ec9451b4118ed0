/*
 * Reads and writes the checks' numeric settings in OPTION_STOCK, one row per option keyed by OPTI
 * with the value as text in PARAM. read starts from the struct's defaults, replaces the two check
 * options when a usable number is stored, and takes the daily meter limits from the planning
 * settings. write stores only the two check options.
 */
#include "checks/CheckSettings.h"

#include "dataaccess/Connection.h"
#include "planning/PlanningSettings.h"

namespace checks {

namespace {

const QString daysOption = QStringLiteral("CONTROLE JOURS BON SANS LIGNE");
const QString factorOption = QStringLiteral("CONTROLE FACTEUR PRIX");

// A missing row, a non-numeric PARAM, zero or a negative value all give the fallback: "abc" or "0"
// for the days option leaves 30.
double readNumber(const da::Connection& connection, const QString& option, double fallback) {
    bool number = false;
    const double value = connection
                             .scalar(QStringLiteral("select PARAM from OPTION_STOCK where OPTI = :OPTI"),
                                     {{QStringLiteral("OPTI"), option}})
                             .toString()
                             .toDouble(&number);
    // The value must be positive, so a stored setting can never turn a check off.
    return number && value > 0 ? value : fallback;
}

// The statement inserts the row or updates the existing one matched on OPTI, so a repeated write
// never creates a duplicate option.
void writeNumber(const da::Connection& connection, const QString& option, double value) {
    connection.execute(
        QStringLiteral("update or insert into OPTION_STOCK (OPTI, PARAM) values (:OPTI, :PARAM) "
                       "matching (OPTI)"),
        {{QStringLiteral("OPTI"), option}, {QStringLiteral("PARAM"), QString::number(value, 'g', 15)}});
}

} // namespace

CheckSettings CheckSettings::read(const da::Connection& connection) {
    CheckSettings settings;
    // The int() cast truncates, so a stored "45.7" becomes 45 days.
    settings.daysWithoutLines = int(readNumber(connection, daysOption, settings.daysWithoutLines));
    settings.priceFactor = readNumber(connection, factorOption, settings.priceFactor);
    const planning::PlanningSettings readings(connection);
    // These two limits are never written back by write, so they stay whatever the planning side
    // stores.
    settings.kilometresPerDay = readings.plausiblePerDay(planning::MeterUnit::Kilometres);
    settings.hoursPerDay = readings.plausiblePerDay(planning::MeterUnit::Hours);
    return settings;
}

void CheckSettings::write(const da::Connection& connection) const {
    writeNumber(connection, daysOption, daysWithoutLines);
    writeNumber(connection, factorOption, priceFactor);
}

} // namespace checks
