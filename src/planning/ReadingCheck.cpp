/*
 * Compares a meter reading with the vehicle's other readings and, when it looks wrong, builds a
 * French question. `confirmReading` then asks that question and turns the answer into the anomaly
 * code stored with the reading. `checkReading` sorts the other readings by date and then id, finds
 * the reading's neighbours and tests in order: lower than the reading before it, higher than a
 * later reading, then more use per day than plausible. The first test that fails decides the
 * verdict.
 */
#include "planning/ReadingCheck.h"

#include "kit/DialogService.h"

#include <QObject>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace planning {

namespace {

// Readings on the same date are ordered by numeric id. A null id converts to 0 and so sorts first
// on its date.
bool before(const ReadingPoint& a, const ReadingPoint& b) {
    if (a.date != b.date)
        return a.date < b.date;
    return a.id.toLongLong() < b.id.toLongLong();
}

QString dated(const ReadingPoint& point, MeterUnit unit, const QLocale& locale) {
    return QObject::tr("du %1 (%2)")
        .arg(locale.toString(point.date, QStringLiteral("dd/MM/yyyy")),
             formatMeter(point.value, unit, locale));
}

QString markedQuestion() {
    return QObject::tr("Enregistrer quand même ce relevé ? Il sera marqué « à vérifier ».");
}

} // namespace

// `None`, and any value outside the listed cases, gives an empty code.
QString anomalyCode(Anomaly anomaly) {
    switch (anomaly) {
    case Anomaly::Lower:
        return QStringLiteral("BAISSE");
    case Anomaly::Implausible:
        return QStringLiteral("USAGE");
    case Anomaly::None:
        break;
    }
    return {};
}

QString anomalyText(const QString& code) {
    if (code == QLatin1String("BAISSE"))
        return QObject::tr("à vérifier : en baisse");
    if (code == QLatin1String("USAGE"))
        return QObject::tr("à vérifier : usage élevé");
    return {};
}

ReadingVerdict checkReading(const QVector<ReadingPoint>& others, const ReadingPoint& reading, MeterUnit unit,
                            double plausiblePerDay, const QLocale& locale) {
    // A reading that starts a new meter, or has no valid date, is never checked.
    if (reading.replacement || !reading.date.isValid())
        return {};
    QVector<ReadingPoint> series;
    // When a stored reading is being edited, its own row is left out. A new reading has a null id
    // and keeps every point.
    for (const ReadingPoint& point : others)
        if (reading.id.isNull() || point.id != reading.id)
            series << point;
    std::sort(series.begin(), series.end(), before);

    const ReadingPoint* previous = nullptr;
    const ReadingPoint* next = nullptr;
    // `previous` ends on the last point dated on or before the reading, so other readings of the
    // same day count as before it. `next` is the first point dated after the reading.
    for (const ReadingPoint& point : std::as_const(series)) {
        if (point.date <= reading.date)
            previous = &point;
        else if (!next)
            next = &point;
    }
    const QString typed = formatMeter(reading.value, unit, locale);
    if (previous && reading.value < previous->value)
        return {Anomaly::Lower,
                QObject::tr("Le compteur saisi (%1) est inférieur au relevé %2.\n"
                            "Si le compteur a été remplacé, cochez « Compteur remplacé ».\n\n%3")
                    .arg(typed, dated(*previous, unit, locale), markedQuestion())};
    // A later reading that starts a new meter may be lower and is not compared.
    if (next && !next->replacement && next->value < reading.value)
        return {Anomaly::Lower,
                QObject::tr("Le compteur saisi (%1) est supérieur au relevé %2 qui le suit.\n\n%3")
                    .arg(typed, dated(*next, unit, locale), markedQuestion())};
    if (previous && plausiblePerDay > 0) {
        // Same-day readings count as one day. For example, 10,000 km on 1 March and 14,000 km on 3
        // March give 2 days, so 2,000 km a day, which is more than 1,500 and gives `Implausible`.
        const qint64 days = std::max<qint64>(1, previous->date.daysTo(reading.date));
        const double perDay = (reading.value - previous->value) / double(days);
        if (perDay > plausiblePerDay)
            return {Anomaly::Implausible,
                    QObject::tr("Le compteur saisi (%1) donne %2 par jour depuis le relevé %3, plus que "
                                "les %4 par jour jugés plausibles.\n\n%5")
                        .arg(typed, formatMeter(std::round(perDay), unit, locale),
                             dated(*previous, unit, locale), formatMeter(plausiblePerDay, unit, locale),
                             markedQuestion())};
    }
    return {};
}

// Returns an empty code when there is nothing to ask. Otherwise "No" is the default button; any
// answer but "Yes" returns nothing and puts the focus back on the meter box, and "Yes" returns the
// anomaly code to store.
std::optional<QString> confirmReading(const ReadingVerdict& verdict, QWidget* window, QWidget* box) {
    if (verdict.anomaly == Anomaly::None)
        return QString();
    if (kit::dialogs().message(window, kit::DialogService::Icon::Question, window->windowTitle(),
                               verdict.question, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) != QMessageBox::Yes) {
        box->setFocus(Qt::OtherFocusReason);
        return std::nullopt;
    }
    return anomalyCode(verdict.anomaly);
}

} // namespace planning
