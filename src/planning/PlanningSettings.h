#pragma once

#include "planning/Meter.h"

#include <QString>

namespace da {
class Connection;
}

namespace planning {

// The settings of readings and of the due list (OPTION_PREVISION): the most use a day may
// plausibly show, for the whole folder, and whether the start-up notice is shown, for each user.
class PlanningSettings {
public:
    explicit PlanningSettings(const da::Connection& connection) : connection_(connection) {}

    // 1,500 km and 24 h a day unless set otherwise.
    double plausiblePerDay(MeterUnit unit) const;
    void setPlausiblePerDay(MeterUnit unit, double value) const;

    // Shown unless the user turned it off.
    bool noticeShown(int userKey) const;
    void setNoticeShown(int userKey, bool shown) const;

    static inline constexpr double defaultKilometresPerDay = 1500;
    static inline constexpr double defaultHoursPerDay = 24;

private:
    QString read(int userKey, const QString& option) const;
    void write(int userKey, const QString& option, const QString& value) const;

    const da::Connection& connection_;
};

} // namespace planning
