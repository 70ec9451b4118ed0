#pragma once

#include "planning/Meter.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

class QWidget;

namespace planning {

// One reading of a vehicle's meter as the checks and the due list see it.
struct ReadingPoint {
    QVariant id; // ID_RELEVE; null for a reading not written yet
    QDate date;
    double value = 0;
    bool replacement = false; // the first value of a new meter
};

// What a reading looks like next to the vehicle's other readings. Neither is refused: the user
// confirms, and the reading is written marked (RELEVE_COMPTEUR.ANOMALIE).
enum class Anomaly {
    None,
    Lower,       // lower than the reading before it (or higher than the one after it)
    Implausible, // more use per day than plausible since the reading before it
};

// The code stored for a confirmed anomaly: "BAISSE", "USAGE", or empty.
QString anomalyCode(Anomaly anomaly);
// What the grid says of a stored code.
QString anomalyText(const QString& code);

struct ReadingVerdict {
    Anomaly anomaly = Anomaly::None;
    QString question; // the confirmation asked, in French; empty when there is nothing to ask
};

// Checks a reading against the vehicle's other readings (any order; the reading itself, by
// its id, is left out). A replaced meter starts a new series and is never an anomaly.
// `plausiblePerDay` is the most use a day may show (km or hours).
ReadingVerdict checkReading(const QVector<ReadingPoint>& others, const ReadingPoint& reading, MeterUnit unit,
                            double plausiblePerDay, const QLocale& locale = QLocale());

// Asks the verdict's question in the window, if it has one. The code of the anomaly to store
// with the reading (empty for none), or nothing when the user declines: the focus then goes
// back to the meter's box.
std::optional<QString> confirmReading(const ReadingVerdict& verdict, QWidget* window, QWidget* box);

} // namespace planning
