#pragma once

#include <QLocale>
#include <QString>

namespace kit {

// The program reads and shows amounts, quantities and dates in French whatever the desktop's
// regional settings: a fresh Debian runs under C.UTF-8, where "1 234,56" would be refused and
// documents would print 1,342,860.75. The environment variable REPARATION_LOCALE may name
// another locale ("ar_DZ", "en_US"), or "system" for the desktop's own.
inline constexpr char kLocaleVariable[] = "REPARATION_LOCALE";

// The locale a setting names: French (France) when it is empty or names no locale Qt knows.
QLocale programLocale(const QString& setting);

// Makes the locale REPARATION_LOCALE chooses the default of every QLocale() of the program, and
// returns it. Called once at start, before any window is made.
QLocale applyProgramLocale();

} // namespace kit
