/*
 * Stores the planning options as text rows of OPTION_PREVISION, one row per user key and option
 * name, through the shown connection. Only `read` and `write` hold SQL; the public methods turn
 * the stored text into a number or a flag and fall back to a default when the text does not fit.
 * The use a day may plausibly show is kept once for the whole folder, under key 0, with one option
 * for each meter unit. The start-up notice flag is kept for each user under that user's key.
 */
#include "planning/PlanningSettings.h"

#include "dataaccess/Connection.h"

namespace planning {

namespace {

// The folder's own settings are kept under user key 0.
constexpr int folderKey = 0;

// Only `MeterUnit::Hours` selects the hours option; every other unit reads and writes the
// kilometres option.
QString perDayOption(MeterUnit unit) {
    return unit == MeterUnit::Hours ? QStringLiteral("USAGE PLAUSIBLE HEURES PAR JOUR")
                                    : QStringLiteral("USAGE PLAUSIBLE KM PAR JOUR");
}

const QString noticeOption = QStringLiteral("AVIS ENTRETIENS AU DEMARRAGE");

} // namespace

// Gives the stored PARAM as text for one user key and option. The callers below decide what an
// unset or unreadable value means.
QString PlanningSettings::read(int userKey, const QString& option) const {
    return connection_
        .scalar(
            QStringLiteral("select PARAM from OPTION_PREVISION where CLE_USER = :CLE_USER and OPTI = :OPTI"),
            {{QStringLiteral("CLE_USER"), userKey}, {QStringLiteral("OPTI"), option}})
        .toString();
}

// The `update or insert ... matching (CLE_USER, OPTI)` statement updates the row for that key and
// option if one exists and inserts it otherwise, so repeated saves never add duplicates.
void PlanningSettings::write(int userKey, const QString& option, const QString& value) const {
    connection_.execute(QStringLiteral("update or insert into OPTION_PREVISION (CLE_USER, OPTI, PARAM) "
                                       "values (:CLE_USER, :OPTI, :PARAM) matching (CLE_USER, OPTI)"),
                        {{QStringLiteral("CLE_USER"), userKey},
                         {QStringLiteral("OPTI"), option},
                         {QStringLiteral("PARAM"), value}});
}

double PlanningSettings::plausiblePerDay(MeterUnit unit) const {
    bool number = false;
    const double value = read(folderKey, perDayOption(unit)).toDouble(&number);
    // Only text that parses as a number greater than zero is used. For example, "300" gives 300,
    // while "0", "-5", "abc" or an unset option all give the default for the unit.
    if (number && value > 0)
        return value;
    return unit == MeterUnit::Hours ? defaultHoursPerDay : defaultKilometresPerDay;
}

void PlanningSettings::setPlausiblePerDay(MeterUnit unit, double value) const {
    write(folderKey, perDayOption(unit), QString::number(value, 'g', 15));
}

bool PlanningSettings::noticeShown(int userKey) const {
    // Only the exact text "False" hides the notice. An unset option, "True" or any other text
    // leaves it shown.
    return read(userKey, noticeOption) != QLatin1String("False");
}

void PlanningSettings::setNoticeShown(int userKey, bool shown) const {
    write(userKey, noticeOption, shown ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace planning
