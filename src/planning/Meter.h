#pragma once

#include <QLocale>
#include <QString>
#include <optional>

namespace planning {

// What a vehicle's meter counts: kilometres on the road, hours on machines.
enum class MeterUnit { Kilometres, Hours };

// The unit of a vehicle's kind (TYPE_VEHICULE): "L'Engin" and "Machine" count hours, every
// other kind (a text typed by hand included) kilometres.
MeterUnit unitOfKind(const QString& kind);
// How RELEVE_COMPTEUR.UNITE_RELEVE stores it: "km" or "h".
QString unitCode(MeterUnit unit);
std::optional<MeterUnit> unitFromCode(const QString& code);

// The greatest value a meter column holds.
inline constexpr double maxMeter = 99'999'999;

// A value with its unit as the user reads it: "12 345 km", "1 234,5 h".
QString formatMeter(double value, MeterUnit unit, const QLocale& locale = QLocale());
// The number alone, thousands grouped, decimals only when it has some.
QString formatMeterNumber(double value, const QLocale& locale = QLocale());

// A meter typed in a box, read the way the locale writes numbers.
struct MeterText {
    enum class Status { Blank, Valid, Refused };
    Status status = Status::Blank;
    double value = 0;
    QString problem; // why it is refused, in French
};
MeterText readMeterText(const QString& typed, MeterUnit unit, const QLocale& locale = QLocale());

} // namespace planning
