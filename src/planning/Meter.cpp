/*
 * Maps a vehicle's kind to its meter unit and that unit to the code stored with readings, and
 * turns meter values into text and back in the user's locale. readMeterText reads typed text with
 * kit::readNumber and yields a MeterText that is blank, valid or refused with a French reason; it
 * uses formatMeter to show the upper limit.
 */
#include "planning/Meter.h"

#include "kit/NumberFormat.h"

#include <QObject>
#include <cmath>

namespace planning {

MeterUnit unitOfKind(const QString& kind) {
    // Trimmed and compared case-insensitively, so " machine " still counts hours.
    const QString trimmed = kind.trimmed();
    if (trimmed.compare(QStringLiteral("L'Engin"), Qt::CaseInsensitive) == 0 ||
        trimmed.compare(QStringLiteral("Machine"), Qt::CaseInsensitive) == 0)
        return MeterUnit::Hours;
    return MeterUnit::Kilometres;
}

QString unitCode(MeterUnit unit) {
    return unit == MeterUnit::Hours ? QStringLiteral("h") : QStringLiteral("km");
}

// Any other stored code gives no unit; the caller decides what that means.
std::optional<MeterUnit> unitFromCode(const QString& code) {
    if (code == QLatin1String("km"))
        return MeterUnit::Kilometres;
    if (code == QLatin1String("h"))
        return MeterUnit::Hours;
    return std::nullopt;
}

QString formatMeterNumber(double value, const QLocale& locale) {
    // A value within 1e-9 of a whole number is written with no decimals, so 12345.0000000001 shows
    // as 12 345 in a French locale.
    const bool whole = std::abs(value - std::round(value)) < 1e-9;
    return locale.toString(value, 'f', whole ? 0 : kit::decimalsToShow(value, 1));
}

QString formatMeter(double value, MeterUnit unit, const QLocale& locale) {
    // A no-break space (U+00A0) keeps the number and its unit on one line.
    return formatMeterNumber(value, locale) + QChar(0x00A0) + unitCode(unit);
}

MeterText readMeterText(const QString& typed, MeterUnit unit, const QLocale& locale) {
    const kit::TypedNumber number = kit::readNumber(typed, locale);
    const QString unitName = unit == MeterUnit::Hours ? QObject::tr("heures") : QObject::tr("kilomètres");
    switch (number.status) {
    case kit::TypedNumber::Status::Blank:
        return {};
    case kit::TypedNumber::Status::Malformed:
        return {MeterText::Status::Refused, 0,
                QObject::tr("Le compteur « %1 » n'est pas un nombre : tapez les %2 affichés au compteur, "
                            "sans lettres.")
                    .arg(typed.trimmed(), unitName)};
    case kit::TypedNumber::Status::TooManyDigits:
        return {MeterText::Status::Refused, 0,
                QObject::tr("Le compteur « %1 » a trop de chiffres pour être enregistré tel quel.")
                    .arg(typed.trimmed())};
    case kit::TypedNumber::Status::Valid:
        break;
    }
    // A parsed number must still fall between 0 and maxMeter; both limits are refused with a
    // message, the upper one showing maxMeter in the box's unit.
    if (number.value < 0)
        return {MeterText::Status::Refused, 0, QObject::tr("Le compteur ne peut pas être négatif.")};
    if (number.value > maxMeter)
        return {MeterText::Status::Refused, 0,
                QObject::tr("Le compteur ne peut pas dépasser %1.").arg(formatMeter(maxMeter, unit, locale))};
    return {MeterText::Status::Valid, number.value, {}};
}

} // namespace planning
