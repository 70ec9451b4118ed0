#pragma once

#include <QString>

namespace kit {

// The form of a text used to compare it while searching: letters folded to one case and
// stripped of their accents, so that "vehicule" finds "Véhicule" and "ÉLECTRICITÉ".
QString foldForSearch(const QString& text);

} // namespace kit
